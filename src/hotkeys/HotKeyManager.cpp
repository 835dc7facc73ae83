#include "hotkeys/HotKeyManager.h"

#include "base/Localization.h"
#include "base/Logging.h"

namespace {

KeyboardLayout& fixedNamesOnly() {
    static NullKeyboardLayout layout;
    return layout;
}

}  // namespace

HotKeyManager::HotKeyManager(SettingsStore& store, std::unique_ptr<HotKeyRegistrar> registrar,
                             QObject* parent)
    : HotKeyManager(store, std::move(registrar), fixedNamesOnly(), parent) {}

HotKeyManager::HotKeyManager(SettingsStore& store, std::unique_ptr<HotKeyRegistrar> registrar,
                             KeyboardLayout& layout, QObject* parent)
    : QObject(parent), m_store(store), m_registrar(std::move(registrar)), m_layout(layout) {
    connect(m_registrar.get(), &HotKeyRegistrar::hotKeyPressed, this,
            &HotKeyManager::onHotKeyPressed);
    load();
}

HotKeyManager::~HotKeyManager() {
    for (const auto& [id, action] : m_idToAction) {
        m_registrar->unregisterHotKey(id);
    }
}

void HotKeyManager::load() {
    setBindings(HotKeyStore::load(m_store));
    reregisterAll();
}

void HotKeyManager::setBindings(HotKeyBindings bindings) {
    m_bindings = std::move(bindings);
    emit bindingsChanged();
}

void HotKeyManager::setBinding(HotKeyAction action, std::optional<HotKeyBinding> binding) {
    HotKeyBindings edited = m_bindings;
    if (binding) {
        edited[action] = *binding;
    } else {
        edited.erase(action);
    }
    setBindings(std::move(edited));
}

void HotKeyManager::save() {
    HotKeyStore::save(m_store, m_bindings);
}

void HotKeyManager::reregisterAll() {
    for (const auto& [id, action] : m_idToAction) {
        m_registrar->unregisterHotKey(id);
    }
    m_idToAction.clear();
    m_conflicts.clear();
    emit conflictsChanged();

    quint32 id = 1;
    for (HotKeyAction action : HotKeyActions::allCases) {
        const auto found = m_bindings.find(action);
        if (found == m_bindings.end()) {
            continue;
        }
        const HotKeyBinding& binding = found->second;
        // Kept and shown, but a bare key would take that key away from every program.
        if (!binding.hasAnyModifier()) {
            continue;
        }
        const auto outcome =
            m_registrar->registerHotKey(id, binding.keyCode, binding.carbonModifiers);
        if (outcome == HotKeyRegistrar::Outcome::registered) {
            m_idToAction[id] = action;
            m_reported.erase(action);
            ++id;
        } else {
            m_conflicts.insert(action);
            emit conflictsChanged();
            reportRefusal(action, binding, outcome);
        }
    }
}

void HotKeyManager::reportRefusal(HotKeyAction action, const HotKeyBinding& binding,
                                  HotKeyRegistrar::Outcome outcome) {
    const auto reported = m_reported.find(action);
    if (reported != m_reported.end() && reported->second == std::pair(binding, outcome)) {
        return;
    }
    m_reported[action] = {binding, outcome};
    const char* why = "";
    switch (outcome) {
        case HotKeyRegistrar::Outcome::registered:
            return;
        case HotKeyRegistrar::Outcome::taken:
            why = "is taken by another program";
            break;
        case HotKeyRegistrar::Outcome::cutOff:
            why = "is cut off by another program's grab of one of its modifiers";
            break;
        case HotKeyRegistrar::Outcome::unavailable:
            why = "cannot be registered on this display";
            break;
    }
    qCWarning(logHotKeys).noquote()
        << QStringLiteral(
               "shortcut \"%1\" (%2) %3 and does not work; choose another one on the "
               "panel's %4 page")
               .arg(title(action), binding.display(m_layout), QLatin1String(why),
                    AppLanguage::text("快捷键", "Shortcuts"));
}

void HotKeyManager::resetAll() {
    setBindings(HotKeyStore::defaults());
    save();
    reregisterAll();
}

std::optional<HotKeyAction> HotKeyManager::conflictOwner(const HotKeyBinding& binding,
                                                         HotKeyAction excluding) const {
    for (const auto& [action, existing] : m_bindings) {
        if (action != excluding && existing == binding) {
            return action;
        }
    }
    return std::nullopt;
}

void HotKeyManager::onHotKeyPressed(quint32 id) {
    const auto found = m_idToAction.find(id);
    if (found == m_idToAction.end() || !onAction) {
        return;
    }
    // A copy: the handler may replace itself.
    const auto handler = onAction;
    handler(found->second);
}
