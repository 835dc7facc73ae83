#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "hotkeys/HotKeyAction.h"
#include "hotkeys/HotKeyBinding.h"
#include "hotkeys/HotKeyStore.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "support/FakeKeyboardLayout.h"
#include "support/TempConfig.h"

namespace {

// A US layout for the few keys these tests name, a dead key at 33 and 10 as the ISO key.
FakeKeyboardLayout usLayout() {
    return FakeKeyboardLayout({{0, QStringLiteral("a")},
                               {4, QStringLiteral("h")},
                               {38, QStringLiteral("j")},
                               {40, QStringLiteral("k")},
                               {10, QStringLiteral("§")},
                               {16, QStringLiteral("y")}});
}

TEST(HotKeyActionTest, RawValuesTitlesAndDefaults) {
    struct Row {
        HotKeyAction action;
        const char* raw;
        const char* title;
        quint32 keyCode;
    };
    const std::vector<Row> rows = {
        {HotKeyAction::togglePanel, "togglePanel", "Show panel", 4},
        {HotKeyAction::nextStyle, "nextStyle", "Next animation style", 38},
        {HotKeyAction::nextSound, "nextSound", "Next typing sound", 40},
    };
    ASSERT_EQ(HotKeyActions::allCases.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(HotKeyActions::allCases[i], row.action);
        EXPECT_EQ(rawValue(row.action), QString::fromLatin1(row.raw));
        EXPECT_EQ(hotKeyActionFromRawValue(QString::fromLatin1(row.raw)), row.action);
        EXPECT_EQ(title(row.action), QString::fromLatin1(row.title));
        EXPECT_FALSE(subtitle(row.action).isEmpty());
        EXPECT_EQ(defaultBinding(row.action), (HotKeyBinding{row.keyCode, 0x900}));
    }
    EXPECT_EQ(subtitle(HotKeyAction::togglePanel), QStringLiteral("Opens the panel from any app"));
    for (const char* other : {"", "TogglePanel", "togglepanel", "quit", " nextStyle"}) {
        EXPECT_FALSE(hotKeyActionFromRawValue(QString::fromLatin1(other)).has_value()) << other;
    }
}

TEST(ModifierKeyTest, RawValuesAndMasks) {
    EXPECT_EQ(ModifierKeys::allCases, (std::array{ModifierKey::super, ModifierKey::alt,
                                                  ModifierKey::shift, ModifierKey::control}));
    EXPECT_EQ(storedMask(ModifierKey::super), 0x100u);
    EXPECT_EQ(storedMask(ModifierKey::alt), 0x800u);
    EXPECT_EQ(storedMask(ModifierKey::shift), 0x200u);
    EXPECT_EQ(storedMask(ModifierKey::control), 0x1000u);
    for (ModifierKey key : ModifierKeys::allCases) {
        EXPECT_EQ(modifierKeyFromRawValue(rawValue(key)), key);
    }
    EXPECT_FALSE(modifierKeyFromRawValue(QStringLiteral("fn")).has_value());
}

TEST(HotKeyBindingTest, DisplayShowsModifiersInFixedOrderThenTheKey) {
    FakeKeyboardLayout layout = usLayout();
    struct Case {
        HotKeyBinding binding;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {{4, 0x900}, "Alt+Super+H"},
        {{38, 0x900}, "Alt+Super+J"},
        {{40, 0x900}, "Alt+Super+K"},
        {{49, 0x1B00}, "Ctrl+Alt+Shift+Super+Space"},
        {{96, 0x1200}, "Ctrl+Shift+F5"},
        {{122, 0}, "F1"},
        {{0, 0x1200}, "Ctrl+Shift+A"},
        {{50, 0x100}, "Super+`"},
        {{42, 0}, "\\"},
        {{36, 0x400}, "Enter"},  // an unknown bit shows nothing
        {{51, 0x800}, "Alt+Backspace"},
        {{123, 0x100}, "Super+Left"},
        {{10, 0x800}, "Alt+§"},  // the ISO key: whatever the layout prints, upper-cased
        {{16, 0}, "Y"},
        {{33, 0}, "["},             // named keys never ask the layout
        {{105, 0x100}, "Super+?"},  // F13: no name and nothing from the layout
        {{0xFFFFFFFFu, 0}, "?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.binding.display(layout), QString::fromUtf8(c.expected))
            << c.binding.keyCode << "/" << c.binding.carbonModifiers;
    }
}

TEST(HotKeyBindingTest, WithoutAnXDisplayUnnamedKeysShowAQuestionMark) {
    qunsetenv("DISPLAY");
    X11KeyboardLayout layout;
    EXPECT_EQ((HotKeyBinding{4, 0x900}).display(layout), QStringLiteral("Alt+Super+?"));
    EXPECT_EQ((HotKeyBinding{49, 0x100}).display(layout), QStringLiteral("Super+Space"));
}

TEST(HotKeyBindingTest, ModifiersComeFromTheKnownBitsOnly) {
    using Set = std::set<ModifierKey>;
    EXPECT_EQ((HotKeyBinding{0, 0x400}).modifiers(), Set{});
    EXPECT_EQ((HotKeyBinding{0, 0x900}).modifiers(), (Set{ModifierKey::super, ModifierKey::alt}));
    EXPECT_EQ((HotKeyBinding{0, 0x1B00}).modifiers().size(), 4u);
    EXPECT_FALSE((HotKeyBinding{3, 0}).hasAnyModifier());
    EXPECT_FALSE((HotKeyBinding{3, 0x400}).hasAnyModifier());
    EXPECT_TRUE((HotKeyBinding{3, 0x200}).hasAnyModifier());
}

TEST(HotKeyBindingTest, JsonCoding) {
    const HotKeyBinding binding{38, 4352};
    const QJsonObject object = binding.toJson();
    EXPECT_EQ(object.value(QStringLiteral("keyCode")).toInt(), 38);
    EXPECT_EQ(object.value(QStringLiteral("carbonModifiers")).toInt(), 4352);
    EXPECT_EQ(HotKeyBinding::fromJson(object), binding);

    struct Case {
        const char* json;
        bool decodes;
    };
    const std::vector<Case> cases = {
        {R"({"keyCode": 4, "carbonModifiers": 2304})", true},
        {R"({"carbonModifiers": 2304, "keyCode": 4, "extra": "ignored"})", true},
        {R"({"keyCode": 4294967295, "carbonModifiers": 0})", true},
        {R"({"keyCode": 4})", false},
        {R"({"carbonModifiers": 2304})", false},
        {R"({"keyCode": "4", "carbonModifiers": 2304})", false},
        {R"({"keyCode": 4.5, "carbonModifiers": 2304})", false},
        {R"({"keyCode": -1, "carbonModifiers": 2304})", false},
        {R"({"keyCode": 4294967296, "carbonModifiers": 0})", false},
        {R"({"keyCode": null, "carbonModifiers": 0})", false},
        {R"([4, 2304])", false},
    };
    for (const auto& c : cases) {
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray(c.json));
        const QJsonValue value =
            document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        EXPECT_EQ(HotKeyBinding::fromJson(value).has_value(), c.decodes) << c.json;
    }
}

TEST(HotKeyStoreTest, LoadingFillsDefaultsAndNeverWrites) {
    struct Case {
        const char* name;
        std::optional<QByteArray> stored;
        HotKeyBindings expected;
    };
    const HotKeyBindings defaults = HotKeyStore::defaults();
    HotKeyBindings controlCommandJ = defaults;
    controlCommandJ[HotKeyAction::nextStyle] = {38, 4352};
    HotKeyBindings unmodified = defaults;
    unmodified[HotKeyAction::togglePanel] = {3, 0};

    const std::vector<Case> cases = {
        {"nothing stored", std::nullopt, defaults},
        {"one stored", QByteArray(R"({"nextStyle": {"keyCode": 38, "carbonModifiers": 4352}})"),
         controlCommandJ},
        {"unknown key dropped", QByteArray(R"({"quit": {"keyCode": 1, "carbonModifiers": 256},
                        "nextStyle": {"keyCode": 38, "carbonModifiers": 4352}})"),
         controlCommandJ},
        {"one bad entry spoils all",
         QByteArray(R"({"quit": 3, "nextStyle": {"keyCode": 38, "carbonModifiers": 4352}})"),
         defaults},
        {"not json", QByteArray("{oops"), defaults},
        {"not an object", QByteArray("[]"), defaults},
        {"no modifiers kept",
         QByteArray(R"({"togglePanel": {"keyCode": 3, "carbonModifiers": 0}})"), unmodified},
    };
    for (const auto& c : cases) {
        TempConfig config;
        if (c.stored) {
            config.store().set(QString::fromLatin1(HotKeyStore::kStoreKey), *c.stored);
        }
        EXPECT_EQ(HotKeyStore::load(config.store()), c.expected) << c.name;
        // Loading leaves whatever was there, readable or not.
        EXPECT_EQ(config.store().data(QString::fromLatin1(HotKeyStore::kStoreKey)), c.stored)
            << c.name;
    }
}

TEST(HotKeyStoreTest, SavedShortcutsSurviveARestartAndARemovedOneComesBackAsDefault) {
    TempConfig config;
    HotKeyBindings edited = HotKeyStore::defaults();
    edited[HotKeyAction::togglePanel] = {49, 0x1B00};
    edited.erase(HotKeyAction::nextSound);
    HotKeyStore::save(config.store(), edited);

    const auto stored = config.reopen()->data(QString::fromLatin1(HotKeyStore::kStoreKey));
    ASSERT_TRUE(stored.has_value());
    const QJsonObject object = QJsonDocument::fromJson(*stored).object();
    EXPECT_EQ(object.keys(),
              (QStringList{QStringLiteral("nextStyle"), QStringLiteral("togglePanel")}));
    EXPECT_EQ(HotKeyStore::decode(*stored), edited);

    HotKeyBindings expected = edited;
    expected[HotKeyAction::nextSound] = {40, 0x900};
    EXPECT_EQ(HotKeyStore::load(*config.reopen()), expected);
}

}  // namespace
