#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <memory>
#include <set>

#include "base/Localization.h"
#include "hotkeys/HotKeyManager.h"
#include "platform/input/HotKeyRegistrar.h"
#include "platform/input/VirtualKeyCodes.h"
#include "settings/HotKeySettingsPage.h"
#include "settings/PanelWidgets.h"
#include "support/FakeKeyboardLayout.h"
#include "support/TempConfig.h"

namespace {

// Accepts every combination except the ones a test declares taken.
class FakeRegistrar : public HotKeyRegistrar {
  public:
    explicit FakeRegistrar(std::set<std::pair<quint32, quint32>>* taken) : m_taken(taken) {}
    Outcome registerHotKey(quint32, quint32 keyCode, quint32 mask) override {
        return m_taken->count({keyCode, mask}) ? Outcome::taken : Outcome::registered;
    }
    void unregisterHotKey(quint32) override {}

  private:
    std::set<std::pair<quint32, quint32>>* m_taken;
};

constexpr quint32 kOptionCommand = 0x900;
constexpr int kKeyJ = 38;
constexpr int kKeyF5 = 96;

class HotKeyPageTest : public ::testing::Test {
  protected:
    TempConfig config;
    std::set<std::pair<quint32, quint32>> taken;
    FakeKeyboardLayout layout{{{kKeyJ, QStringLiteral("j")}}};
    std::unique_ptr<HotKeyManager> manager;
    std::unique_ptr<HotKeySettingsPage> page;

    void SetUp() override {
        AppLanguage::overrideForTesting(false);
        manager = std::make_unique<HotKeyManager>(config.store(),
                                                  std::make_unique<FakeRegistrar>(&taken));
        page = std::make_unique<HotKeySettingsPage>(*manager, layout);
        page->resize(436, 400);
        page->show();
    }

    // A key press as the desktop delivers it: the X keycode of the virtual key as scan code.
    void press(int virtualKeyCode, Qt::KeyboardModifiers modifiers = {}, int qtKey = 0) {
        const quint32 scanCode = VirtualKeyCodes::toNativeScanCode(virtualKeyCode).value_or(0);
        QKeyEvent event(QEvent::KeyPress, qtKey, modifiers, scanCode, 0, 0);
        QApplication::sendEvent(page.get(), &event);
    }

    QString fieldText(HotKeyAction action) const { return page->keyField(action)->text(); }
    // Letter names come from the layout the page was given.
    QString shown(quint32 keyCode, quint32 mask) {
        return HotKeyBinding{keyCode, mask}.display(layout);
    }
    QString shownDefault(HotKeyAction action) { return defaultBinding(action)->display(layout); }
    std::optional<HotKeyBinding> stored(HotKeyAction action) const {
        const HotKeyBindings loaded = HotKeyStore::load(*config.reopen());
        const auto it = loaded.find(action);
        return it == loaded.end() ? std::nullopt : std::optional<HotKeyBinding>(it->second);
    }
};

TEST_F(HotKeyPageTest, ShowsTheDefaults) {
    for (HotKeyAction action : HotKeyActions::allCases) {
        EXPECT_EQ(fieldText(action), shownDefault(action));
        EXPECT_TRUE(fieldText(action).startsWith("Alt+Super+"));
    }
    // The letter is the one the page's layout prints; keys it prints nothing for have none.
    EXPECT_EQ(fieldText(HotKeyAction::nextStyle), "Alt+Super+J");
    EXPECT_EQ(fieldText(HotKeyAction::togglePanel), "Alt+Super+?");
    EXPECT_FALSE(page->recordingLine()->isVisible());
    EXPECT_FALSE(page->conflictLine()->isVisible());
}

TEST_F(HotKeyPageTest, RecordingACombinationTakenByAnotherActionMovesIt) {
    QTest::mouseClick(page->keyField(HotKeyAction::togglePanel), Qt::LeftButton);
    ASSERT_EQ(page->recording(), HotKeyAction::togglePanel);
    EXPECT_EQ(fieldText(HotKeyAction::togglePanel), "Press keys…");
    EXPECT_EQ(page->recordingLine()->text(), "Press a key combination…");

    press(kKeyJ, Qt::AltModifier | Qt::MetaModifier, Qt::Key_J);
    EXPECT_EQ(page->draft(), (HotKeyBinding{static_cast<quint32>(kKeyJ), kOptionCommand}));
    const QString optionCommandJ = shown(kKeyJ, kOptionCommand);
    EXPECT_EQ(fieldText(HotKeyAction::togglePanel), optionCommandJ);
    EXPECT_EQ(page->recordingLine()->text(),
              "Will be set to " + optionCommandJ + " — press Enter to confirm");

    press(36, {}, Qt::Key_Return);
    EXPECT_FALSE(page->recording().has_value());
    EXPECT_EQ(fieldText(HotKeyAction::togglePanel), optionCommandJ);
    EXPECT_EQ(fieldText(HotKeyAction::nextStyle), "Off");
    EXPECT_FALSE(page->removeButton(HotKeyAction::nextStyle)->isEnabled());
    EXPECT_EQ(stored(HotKeyAction::togglePanel),
              (HotKeyBinding{static_cast<quint32>(kKeyJ), kOptionCommand}));
    // Saved as absent, so the next launch gives the default back.
    const auto raw = config.reopen()->data(HotKeyStore::kStoreKey);
    ASSERT_TRUE(raw.has_value());
    EXPECT_FALSE(raw->contains("nextStyle"));
}

TEST_F(HotKeyPageTest, ModifiersAloneAndSteeringKeysAreNeverRecorded) {
    page->toggleRecording(HotKeyAction::nextSound);
    press(56, Qt::ShiftModifier, Qt::Key_Shift);
    EXPECT_FALSE(page->draft().has_value());
    press(kKeyF5, Qt::ShiftModifier, Qt::Key_F5);
    EXPECT_EQ(page->draft(), (HotKeyBinding{static_cast<quint32>(kKeyF5), 0x200}));
    EXPECT_EQ(fieldText(HotKeyAction::nextSound), "Shift+F5");

    // Return before any key: nothing stored, recording goes on.
    page->toggleRecording(HotKeyAction::nextStyle);
    press(76, Qt::KeypadModifier, Qt::Key_Enter);
    EXPECT_EQ(page->recording(), HotKeyAction::nextStyle);
    EXPECT_EQ(fieldText(HotKeyAction::nextStyle), "Press keys…");

    // Escape, with or without modifiers, cancels.
    press(kKeyJ, Qt::ControlModifier, Qt::Key_J);
    press(53, Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Escape);
    EXPECT_FALSE(page->recording().has_value());
    EXPECT_FALSE(page->draft().has_value());
    EXPECT_EQ(fieldText(HotKeyAction::nextStyle), shownDefault(HotKeyAction::nextStyle));
    EXPECT_FALSE(config.reopen()->contains(HotKeyStore::kStoreKey));
}

TEST_F(HotKeyPageTest, OnlyTheCommandShiftOptionAndControlKeysAreSwallowedAlone) {
    struct Case {
        int keyCode;
        int qtKey;
        bool recorded;
    };
    const std::vector<Case> cases = {
        {54, 0, false},
        {55, 0, false},
        {56, 0, false},
        {57, 0, true},
        {57, Qt::Key_CapsLock, true},
        {58, 0, false},
        {59, 0, false},
        {60, 0, false},
        {61, 0, false},
        {62, 0, false},
    };
    for (const Case& c : cases) {
        page->toggleRecording(HotKeyAction::nextSound);
        ASSERT_EQ(page->recording(), HotKeyAction::nextSound);
        ASSERT_FALSE(page->draft().has_value());
        press(c.keyCode, {}, c.qtKey);
        if (c.recorded) {
            EXPECT_EQ(page->draft(), (HotKeyBinding{static_cast<quint32>(c.keyCode), 0}))
                << c.keyCode;
        } else {
            EXPECT_FALSE(page->draft().has_value()) << c.keyCode;
        }
        page->toggleRecording(HotKeyAction::nextSound);
    }
}

TEST_F(HotKeyPageTest, ClickingFieldsSwitchesOrEndsRecording) {
    page->toggleRecording(HotKeyAction::togglePanel);
    press(kKeyJ, Qt::ControlModifier, Qt::Key_J);
    page->toggleRecording(HotKeyAction::nextSound);
    EXPECT_EQ(page->recording(), HotKeyAction::nextSound);
    EXPECT_FALSE(page->draft().has_value());
    page->toggleRecording(HotKeyAction::nextSound);
    EXPECT_FALSE(page->recording().has_value());
    // Keys reach the panel again once recording ends.
    QApplication::processEvents();
    EXPECT_EQ(page->recorder(), nullptr);
}

TEST_F(HotKeyPageTest, ConflictsShowInOrangeAndResetRestoresDefaults) {
    taken.insert({40, 0x1100});  // Ctrl+Super+K is held by someone else
    page->toggleRecording(HotKeyAction::nextSound);
    press(40, Qt::ControlModifier | Qt::MetaModifier, Qt::Key_K);
    page->commit();
    EXPECT_EQ(fieldText(HotKeyAction::nextSound), shown(40, 0x1100));
    EXPECT_TRUE(fieldText(HotKeyAction::nextSound).startsWith("Ctrl+Super+"));
    EXPECT_TRUE(manager->conflicts().count(HotKeyAction::nextSound));
    EXPECT_TRUE(page->conflictLine()->isVisible());
    EXPECT_EQ(page->keyField(HotKeyAction::nextSound)->look().color.rgb(),
              QColor(255, 159, 10).rgb());

    QTest::mouseClick(page->removeButton(HotKeyAction::togglePanel), Qt::LeftButton);
    EXPECT_EQ(fieldText(HotKeyAction::togglePanel), "Off");

    page->toggleRecording(HotKeyAction::nextStyle);
    QTest::mouseClick(page->resetButton(), Qt::LeftButton);
    EXPECT_FALSE(page->recording().has_value());
    for (HotKeyAction action : HotKeyActions::allCases) {
        EXPECT_EQ(fieldText(action), shownDefault(action));
        EXPECT_TRUE(fieldText(action).startsWith("Alt+Super+"));
    }
    EXPECT_FALSE(page->conflictLine()->isVisible());
    EXPECT_EQ(stored(HotKeyAction::nextSound), defaultBinding(HotKeyAction::nextSound));
}

TEST_F(HotKeyPageTest, ABindingWithoutModifiersIsStoredAndShown) {
    page->toggleRecording(HotKeyAction::togglePanel);
    press(kKeyF5, {}, Qt::Key_F5);
    page->commit();
    EXPECT_EQ(fieldText(HotKeyAction::togglePanel), "F5");
    EXPECT_EQ(stored(HotKeyAction::togglePanel), (HotKeyBinding{static_cast<quint32>(kKeyF5), 0}));
    EXPECT_FALSE(page->conflictLine()->isVisible());
}

TEST(KeyRecorderMask, ModifiersMapToTheStoredBits) {
    EXPECT_EQ(KeyRecorder::storedMask(Qt::MetaModifier), 0x100u);
    EXPECT_EQ(KeyRecorder::storedMask(Qt::AltModifier | Qt::MetaModifier), 0x900u);
    EXPECT_EQ(KeyRecorder::storedMask(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier |
                                      Qt::MetaModifier),
              0x1B00u);
    EXPECT_EQ(KeyRecorder::storedMask(Qt::KeypadModifier), 0u);
}

}  // namespace
