#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "hotkeys/HotKeyAction.h"
#include "hotkeys/HotKeyBinding.h"
#include "hotkeys/HotKeyStore.h"
#include "platform/input/HotKeyRegistrar.h"
#include "platform/input/KeyboardLayout.h"
#include "platform/store/SettingsStore.h"

// Owns the three global shortcuts: loads them, registers them with the desktop, remembers
// which ones the desktop refused, stores them after edits and hands a pressed shortcut to
// `onAction` on the main thread. Editing `bindings` changes nothing system-wide until
// reregisterAll().
class HotKeyManager : public QObject {
    Q_OBJECT

  public:
    // Loads the stored shortcuts and registers them. Nothing is written. A refused shortcut is
    // named in the log as the panel shows it, its keys read in `layout`.
    HotKeyManager(SettingsStore& store, std::unique_ptr<HotKeyRegistrar> registrar,
                  KeyboardLayout& layout, QObject* parent = nullptr);
    // Names keys only by their fixed names.
    HotKeyManager(SettingsStore& store, std::unique_ptr<HotKeyRegistrar> registrar,
                  QObject* parent = nullptr);
    ~HotKeyManager() override;

    const HotKeyBindings& bindings() const { return m_bindings; }
    // Both announce every assignment, changed or not.
    void setBindings(HotKeyBindings bindings);
    // Nothing removes the action's shortcut.
    void setBinding(HotKeyAction action, std::optional<HotKeyBinding> binding);

    const std::set<HotKeyAction>& conflicts() const { return m_conflicts; }

    // Called with every pressed shortcut; nothing happens while it is empty.
    std::function<void(HotKeyAction)> onAction;

    void save();
    void reregisterAll();
    void resetAll();
    // Another action (in case order) whose shortcut equals `binding`.
    std::optional<HotKeyAction> conflictOwner(const HotKeyBinding& binding,
                                              HotKeyAction excluding) const;

    // Registration id → action of the shortcuts now registered (ids count from 1).
    const std::map<quint32, HotKeyAction>& registeredIds() const { return m_idToAction; }

  signals:
    void bindingsChanged();
    void conflictsChanged();

  private:
    void load();
    void onHotKeyPressed(quint32 id);
    // One warning per refused shortcut, said again only when its keys or the reason change.
    void reportRefusal(HotKeyAction action, const HotKeyBinding& binding,
                       HotKeyRegistrar::Outcome outcome);

    SettingsStore& m_store;
    std::unique_ptr<HotKeyRegistrar> m_registrar;
    KeyboardLayout& m_layout;
    HotKeyBindings m_bindings;
    std::set<HotKeyAction> m_conflicts;
    std::map<quint32, HotKeyAction> m_idToAction;
    std::map<HotKeyAction, std::pair<HotKeyBinding, HotKeyRegistrar::Outcome>> m_reported;
};
