#pragma once

#include <QByteArray>
#include <map>
#include <optional>

#include "hotkeys/HotKeyAction.h"
#include "hotkeys/HotKeyBinding.h"
#include "platform/store/SettingsStore.h"

// The shortcuts by action; an action without an entry has no shortcut.
using HotKeyBindings = std::map<HotKeyAction, HotKeyBinding>;

// The stored form of the shortcuts: data under "clackwave.hotkeys" holding one JSON object from
// action raw value to binding object. An action without a shortcut is simply absent.
namespace HotKeyStore {

inline constexpr auto kStoreKey = "clackwave.hotkeys";

QByteArray encode(const HotKeyBindings& bindings);
// All or nothing: any entry that is not a binding, or a document that is not an object, fails
// the whole decode. Entries under keys that name no action are dropped.
std::optional<HotKeyBindings> decode(const QByteArray& data);

// The stored shortcuts, each action without one taking its default. Unreadable data gives the
// defaults and stays where it is.
HotKeyBindings load(const SettingsStore& store);
void save(SettingsStore& store, const HotKeyBindings& bindings);

HotKeyBindings defaults();

}  // namespace HotKeyStore
