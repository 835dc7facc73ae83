#include "hotkeys/HotKeyStore.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace HotKeyStore {

QByteArray encode(const HotKeyBindings& bindings) {
    QJsonObject object;
    for (const auto& [action, binding] : bindings) {
        object.insert(rawValue(action), binding.toJson());
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<HotKeyBindings> decode(const QByteArray& data) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    HotKeyBindings decoded;
    for (auto entry = object.begin(); entry != object.end(); ++entry) {
        const auto binding = HotKeyBinding::fromJson(entry.value());
        if (!binding) {
            return std::nullopt;
        }
        if (const auto action = hotKeyActionFromRawValue(entry.key())) {
            decoded[*action] = *binding;
        }
    }
    return decoded;
}

HotKeyBindings defaults() {
    HotKeyBindings bindings;
    for (HotKeyAction action : HotKeyActions::allCases) {
        if (const auto binding = defaultBinding(action)) {
            bindings[action] = *binding;
        }
    }
    return bindings;
}

HotKeyBindings load(const SettingsStore& store) {
    HotKeyBindings bindings;
    if (const auto data = store.data(QString::fromLatin1(kStoreKey))) {
        if (auto decoded = decode(*data)) {
            bindings = std::move(*decoded);
        } else {
            // The defaults serve this run; the next save replaces the data, after a copy.
            store.markUnreadable(QString::fromLatin1(kStoreKey));
        }
    }
    for (HotKeyAction action : HotKeyActions::allCases) {
        if (!bindings.contains(action)) {
            if (const auto binding = defaultBinding(action)) {
                bindings[action] = *binding;
            }
        }
    }
    return bindings;
}

void save(SettingsStore& store, const HotKeyBindings& bindings) {
    store.set(QString::fromLatin1(kStoreKey), encode(bindings));
}

}  // namespace HotKeyStore
