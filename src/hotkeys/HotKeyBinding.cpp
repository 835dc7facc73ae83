#include "hotkeys/HotKeyBinding.h"

#include <QHash>
#include <cmath>
#include <utility>

#include "platform/input/KeyboardLayout.h"

namespace {

const QHash<quint32, QString>& specialKeys() {
    static const QHash<quint32, QString> names = {
        {49, QStringLiteral("Space")},     {36, QStringLiteral("Enter")},
        {48, QStringLiteral("Tab")},       {53, QStringLiteral("Esc")},
        {51, QStringLiteral("Backspace")}, {123, QStringLiteral("Left")},
        {124, QStringLiteral("Right")},    {126, QStringLiteral("Up")},
        {125, QStringLiteral("Down")},     {122, QStringLiteral("F1")},
        {120, QStringLiteral("F2")},       {99, QStringLiteral("F3")},
        {118, QStringLiteral("F4")},       {96, QStringLiteral("F5")},
        {97, QStringLiteral("F6")},        {98, QStringLiteral("F7")},
        {100, QStringLiteral("F8")},       {101, QStringLiteral("F9")},
        {109, QStringLiteral("F10")},      {103, QStringLiteral("F11")},
        {111, QStringLiteral("F12")},      {43, QStringLiteral(",")},
        {47, QStringLiteral(".")},         {44, QStringLiteral("/")},
        {41, QStringLiteral(";")},         {39, QStringLiteral("'")},
        {33, QStringLiteral("[")},         {30, QStringLiteral("]")},
        {42, QStringLiteral("\\")},        {27, QStringLiteral("-")},
        {24, QStringLiteral("=")},         {50, QStringLiteral("`")},
    };
    return names;
}

std::optional<quint32> uint32Field(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    if (!(number >= 0.0) || number > 4294967295.0 || std::floor(number) != number) {
        return std::nullopt;
    }
    return static_cast<quint32>(number);
}

}  // namespace

std::set<ModifierKey> HotKeyBinding::modifiers() const {
    std::set<ModifierKey> present;
    for (ModifierKey key : ModifierKeys::allCases) {
        if ((carbonModifiers & storedMask(key)) != 0) {
            present.insert(key);
        }
    }
    return present;
}

QString HotKeyBinding::display(KeyboardLayout& layout) const {
    // Written the way Linux desktops write shortcuts.
    static const std::pair<quint32, const char*> names[] = {
        {ModifierKeys::kControlMask, "Ctrl+"},
        {ModifierKeys::kAltMask, "Alt+"},
        {ModifierKeys::kShiftMask, "Shift+"},
        {ModifierKeys::kSuperMask, "Super+"},
    };
    QString text;
    for (const auto& [mask, name] : names) {
        if (carbonModifiers & mask) {
            text += QLatin1String(name);
        }
    }
    return text + keyName(keyCode, layout);
}

QString HotKeyBinding::keyName(quint32 keyCode, KeyboardLayout& layout) {
    const auto special = specialKeys().constFind(keyCode);
    if (special != specialKeys().cend()) {
        return special.value();
    }
    if (keyCode <= 0xFFFF) {
        if (const auto character = layout.character(static_cast<int>(keyCode))) {
            if (!character->isEmpty()) {
                return character->toUpper();
            }
        }
    }
    return QStringLiteral("?");
}

QJsonObject HotKeyBinding::toJson() const {
    return QJsonObject{{QStringLiteral("keyCode"), static_cast<qint64>(keyCode)},
                       {QStringLiteral("carbonModifiers"), static_cast<qint64>(carbonModifiers)}};
}

std::optional<HotKeyBinding> HotKeyBinding::fromJson(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    const auto keyCode = uint32Field(object, QStringLiteral("keyCode"));
    const auto modifiers = uint32Field(object, QStringLiteral("carbonModifiers"));
    if (!keyCode || !modifiers) {
        return std::nullopt;
    }
    return HotKeyBinding{*keyCode, *modifiers};
}
