#include "hotkeys/HotKeyManager.h"

HotKeyManager::HotKeyManager(SettingsStore& store, std::unique_ptr<HotKeyRegistrar> registrar,
                             QObject* parent)
    : QObject(parent), m_store(store), m_registrar(std::move(registrar)) {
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
        if (m_registrar->registerHotKey(id, binding.keyCode, binding.carbonModifiers)) {
            m_idToAction[id] = action;
            ++id;
        } else {
            m_conflicts.insert(action);
            emit conflictsChanged();
        }
    }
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
