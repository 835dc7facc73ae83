#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QSignalSpy>

#include "base/Localization.h"
#include "hotkeys/HotKeyManager.h"
#include "platform/input/PassiveHotKeyRegistrar.h"
#include "support/FakeKeySource.h"
#include "support/FakeKeyboardLayout.h"
#include "support/LogCapture.h"
#include "support/TempConfig.h"

namespace {

using Outcome = HotKeyRegistrar::Outcome;

// Records registrations and refuses the combinations it is told to.
class FakeRegistrar final : public HotKeyRegistrar {
  public:
    struct Registration {
        quint32 keyCode;
        quint32 mask;
        bool operator==(const Registration&) const = default;
    };
    std::set<std::pair<quint32, quint32>> refused;
    // Refused as a window manager's modifier grab refuses them.
    std::set<std::pair<quint32, quint32>> cutOff;
    std::map<quint32, Registration> registered;
    std::vector<quint32> unregistered;

    Outcome registerHotKey(quint32 id, quint32 keyCode, quint32 mask) override {
        if (refused.contains({keyCode, mask})) {
            return Outcome::taken;
        }
        if (cutOff.contains({keyCode, mask})) {
            return Outcome::cutOff;
        }
        registered[id] = {keyCode, mask};
        return Outcome::registered;
    }
    void unregisterHotKey(quint32 id) override {
        registered.erase(id);
        unregistered.push_back(id);
    }
    void press(quint32 id) { emit hotKeyPressed(id); }
};

class HotKeyManagerTest : public ::testing::Test {
  protected:
    std::unique_ptr<HotKeyManager> make(std::set<std::pair<quint32, quint32>> refused = {}) {
        auto registrar = std::make_unique<FakeRegistrar>();
        registrar->refused = std::move(refused);
        fake = registrar.get();
        return std::make_unique<HotKeyManager>(config.store(), std::move(registrar));
    }
    void store(const char* json) {
        config.store().set(QString::fromLatin1(HotKeyStore::kStoreKey), QByteArray(json));
    }
    using Ids = std::map<quint32, HotKeyAction>;

    TempConfig config;
    FakeRegistrar* fake = nullptr;
};

TEST_F(HotKeyManagerTest, NothingStoredRegistersTheDefaultsInCaseOrderAndWritesNothing) {
    auto manager = make();
    EXPECT_EQ(manager->bindings(), HotKeyStore::defaults());
    EXPECT_TRUE(manager->conflicts().empty());
    EXPECT_EQ(manager->registeredIds(), (Ids{{1, HotKeyAction::togglePanel},
                                             {2, HotKeyAction::nextStyle},
                                             {3, HotKeyAction::nextSound}}));
    EXPECT_EQ(fake->registered[1], (FakeRegistrar::Registration{4, 0x900}));
    EXPECT_EQ(fake->registered[3], (FakeRegistrar::Registration{40, 0x900}));
    EXPECT_FALSE(config.store().contains(QString::fromLatin1(HotKeyStore::kStoreKey)));
}

TEST_F(HotKeyManagerTest, StoredShortcutWinsAndTheWholeMaskIsRegistered) {
    store(R"({"nextStyle": {"keyCode": 38, "carbonModifiers": 4352}, "bogus": {"keyCode": 1,
              "carbonModifiers": 256}})");
    auto manager = make();
    EXPECT_EQ(manager->bindings().at(HotKeyAction::nextStyle), (HotKeyBinding{38, 4352}));
    EXPECT_EQ(manager->bindings().size(), 3u);
    EXPECT_EQ(fake->registered[2], (FakeRegistrar::Registration{38, 4352}));

    store(R"({"nextStyle": {"keyCode": 38, "carbonModifiers": 4352.5}})");
    EXPECT_EQ(make()->bindings(), HotKeyStore::defaults());
}

TEST_F(HotKeyManagerTest, ARefusedCombinationIsAConflictAndUsesNoId) {
    auto manager = make({{4, 0x900}});
    EXPECT_EQ(manager->conflicts(), std::set<HotKeyAction>{HotKeyAction::togglePanel});
    EXPECT_EQ(manager->registeredIds(),
              (Ids{{1, HotKeyAction::nextStyle}, {2, HotKeyAction::nextSound}}));
}

// What a user reads on the error output when shortcuts do not work: one line per shortcut,
// naming it as the panel does, saying why and what to do; not again while nothing changed.
TEST_F(HotKeyManagerTest, EachRefusedShortcutIsLoggedOnceByNameAndKeys) {
    AppLanguage::overrideForTesting(false);
    FakeKeyboardLayout layout{
        {{4, QStringLiteral("h")}, {38, QStringLiteral("j")}, {40, QStringLiteral("k")}}};
    const std::pair<quint32, quint32> h{4, 0x900}, j{38, 0x900}, k{40, 0x900};
    struct Case {
        const char* name;
        std::set<std::pair<quint32, quint32>> taken;
        std::set<std::pair<quint32, quint32>> cutOff;
        QStringList expected;  // each line holds all of its words
    };
    const std::vector<Case> cases = {
        {"nothing refused", {}, {}, {}},
        {"all three cut off by a window manager",
         {},
         {h, j, k},
         {"\"Show panel\" (Alt+Super+H) is cut off", "\"Next animation style\" (Alt+Super+J)",
          "\"Next typing sound\" (Alt+Super+K)"}},
        {"one taken", {j}, {}, {"\"Next animation style\" (Alt+Super+J) is taken"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LogCapture log("clackwave.hotkeys");
        auto registrar = std::make_unique<FakeRegistrar>();
        registrar->refused = c.taken;
        registrar->cutOff = c.cutOff;
        HotKeyManager manager(config.store(), std::move(registrar), layout);
        manager.reregisterAll();  // the editor does this after every change
        const QList<LogCapture::Line> lines = log.lines();
        ASSERT_EQ(lines.size(), c.expected.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].type, QtWarningMsg);
            EXPECT_TRUE(lines[i].text.contains(c.expected[i])) << lines[i].text.toStdString();
            EXPECT_TRUE(
                lines[i].text.contains(QStringLiteral("choose another one on the "
                                                      "panel's Shortcuts page")))
                << lines[i].text.toStdString();
        }
    }

    // A new combination that is refused too is said again, once.
    const LogCapture log("clackwave.hotkeys");
    auto registrar = std::make_unique<FakeRegistrar>();
    registrar->refused = {h, {4, 0x1900}};
    HotKeyManager manager(config.store(), std::move(registrar), layout);
    manager.setBinding(HotKeyAction::togglePanel, HotKeyBinding{4, 0x1900});
    manager.reregisterAll();
    manager.reregisterAll();
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_TRUE(log.lines()[1].text.contains(QStringLiteral("(Ctrl+Alt+Super+H) is taken")));
}

TEST_F(HotKeyManagerTest, ABindingWithoutModifiersIsKeptButNeverRegistered) {
    store(R"({"togglePanel": {"keyCode": 3, "carbonModifiers": 0},
              "nextSound": {"keyCode": 3, "carbonModifiers": 1024}})");
    auto manager = make();
    EXPECT_EQ(manager->bindings().at(HotKeyAction::togglePanel), (HotKeyBinding{3, 0}));
    EXPECT_TRUE(manager->conflicts().empty());
    EXPECT_EQ(manager->registeredIds(), (Ids{{1, HotKeyAction::nextStyle}}));
}

TEST_F(HotKeyManagerTest, PressesReachOnActionOnlyForRegisteredIds) {
    auto manager = make({{4, 0x900}});
    std::vector<HotKeyAction> fired;
    fake->press(1);  // no handler yet: nothing
    manager->onAction = [&](HotKeyAction action) { fired.push_back(action); };
    fake->press(1);
    fake->press(2);
    fake->press(3);  // never handed out
    fake->press(0);
    EXPECT_EQ(fired, (std::vector{HotKeyAction::nextStyle, HotKeyAction::nextSound}));
}

TEST_F(HotKeyManagerTest, EditingChangesNothingUntilReregisteredAndSaveStoresTheEdit) {
    auto manager = make();
    QSignalSpy bindingsSpy(manager.get(), &HotKeyManager::bindingsChanged);
    QSignalSpy conflictsSpy(manager.get(), &HotKeyManager::conflictsChanged);

    manager->setBinding(HotKeyAction::togglePanel, HotKeyBinding{49, 0x1B00});
    manager->setBinding(HotKeyAction::nextSound, std::nullopt);
    manager->setBindings(manager->bindings());  // an unchanged assignment is still announced
    EXPECT_EQ(bindingsSpy.count(), 3);
    EXPECT_EQ(fake->registered[1], (FakeRegistrar::Registration{4, 0x900}));

    fake->refused = {{49, 0x1B00}};
    manager->reregisterAll();
    EXPECT_EQ(fake->unregistered, (std::vector<quint32>{1, 2, 3}));
    EXPECT_EQ(manager->conflicts(), std::set<HotKeyAction>{HotKeyAction::togglePanel});
    EXPECT_EQ(manager->registeredIds(), (Ids{{1, HotKeyAction::nextStyle}}));
    EXPECT_EQ(conflictsSpy.count(), 2);  // emptied, then one refusal

    EXPECT_FALSE(config.store().contains(QString::fromLatin1(HotKeyStore::kStoreKey)));
    manager->save();
    const auto stored = config.reopen()->data(QString::fromLatin1(HotKeyStore::kStoreKey));
    ASSERT_TRUE(stored.has_value());
    const QJsonObject object = QJsonDocument::fromJson(*stored).object();
    EXPECT_FALSE(object.contains(QStringLiteral("nextSound")));
    EXPECT_EQ(object.value(QStringLiteral("togglePanel"))
                  .toObject()
                  .value(QStringLiteral("carbonModifiers"))
                  .toInt(),
              0x1B00);

    // The removed shortcut comes back as its default at the next launch.
    fake = nullptr;
    auto registrar = std::make_unique<FakeRegistrar>();
    HotKeyManager next(*config.reopen(), std::move(registrar));
    EXPECT_EQ(next.bindings().at(HotKeyAction::nextSound), (HotKeyBinding{40, 0x900}));
    EXPECT_EQ(next.bindings().at(HotKeyAction::togglePanel), (HotKeyBinding{49, 0x1B00}));
}

TEST_F(HotKeyManagerTest, ResetAllStoresAndRegistersTheDefaults) {
    store(R"({"togglePanel": {"keyCode": 0, "carbonModifiers": 256}})");
    auto manager = make();
    manager->resetAll();
    EXPECT_EQ(manager->bindings(), HotKeyStore::defaults());
    EXPECT_EQ(
        HotKeyStore::decode(*config.store().data(QString::fromLatin1(HotKeyStore::kStoreKey))),
        HotKeyStore::defaults());
    EXPECT_EQ(fake->registered[1], (FakeRegistrar::Registration{4, 0x900}));
    EXPECT_EQ(manager->registeredIds().size(), 3u);
}

TEST_F(HotKeyManagerTest, ConflictOwnerFindsAnotherActionWithTheSameCombination) {
    auto manager = make();
    const HotKeyBinding optionCommandJ{38, 0x900};
    EXPECT_EQ(manager->conflictOwner(optionCommandJ, HotKeyAction::togglePanel),
              HotKeyAction::nextStyle);
    EXPECT_EQ(manager->conflictOwner(optionCommandJ, HotKeyAction::nextStyle), std::nullopt);
    EXPECT_EQ(manager->conflictOwner({38, 0x100}, HotKeyAction::togglePanel), std::nullopt);
}

// Shortcuts heard in a listened-to key stream (Wayland sessions).
class PassiveRegistrarTest : public ::testing::Test {
  protected:
    PassiveRegistrarTest() {
        auto owned = std::make_unique<FakeKeySource>();
        source = owned.get();
        source->access = true;
        registrar = std::make_unique<PassiveHotKeyRegistrar>(std::move(owned));
        QObject::connect(registrar.get(), &HotKeyRegistrar::hotKeyPressed,
                         [this](quint32 id) { fired.push_back(id); });
    }
    FakeKeySource* source = nullptr;
    std::unique_ptr<PassiveHotKeyRegistrar> registrar;
    std::vector<quint32> fired;
};

TEST_F(PassiveRegistrarTest, ExactModifierSetAndKeyFireOncePerPress) {
    EXPECT_FALSE(source->isStarted());  // nothing to listen for yet
    ASSERT_EQ(registrar->registerHotKey(1, 4, 0x900), Outcome::registered);    // option+command H
    ASSERT_EQ(registrar->registerHotKey(2, 38, 0x1100), Outcome::registered);  // control+command J
    EXPECT_TRUE(source->isStarted());

    source->press(58);  // left option
    source->press(54);  // right command
    source->press(4);
    source->repeat(4);  // held: no second fire
    source->release(4);
    source->press(4);  // pressed again while the modifiers stay down
    source->release(4);
    source->press(38);  // option+command J is nobody's
    source->release(38);
    source->release(54);
    source->release(58);
    source->press(4);  // bare H
    source->release(4);
    EXPECT_EQ(fired, (std::vector<quint32>{1, 1}));

    fired.clear();
    source->press(59);
    source->press(56);  // shift as well: not the combination
    source->press(55);
    source->press(38);
    source->release(38);
    source->release(56);
    source->press(38);
    EXPECT_EQ(fired, (std::vector<quint32>{2}));
    EXPECT_EQ(registrar->heldModifiers(), 0x1100u);

    // A stream that broke off forgets what was held.
    source->interrupt();
    EXPECT_EQ(registrar->heldModifiers(), 0u);
    EXPECT_TRUE(source->isStarted());
}

TEST_F(PassiveRegistrarTest, WaitsForAccessAndStopsListeningWhenNothingIsRegistered) {
    source->access = false;
    EXPECT_EQ(registrar->registerHotKey(1, 4, 0x900), Outcome::registered);  // never refused
    EXPECT_FALSE(source->isStarted());
    auto* retry = registrar->findChild<QTimer*>();
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->isActive());
    EXPECT_EQ(retry->interval(), PassiveHotKeyRegistrar::kRetryIntervalMs);

    source->access = true;
    QMetaObject::invokeMethod(retry, "timeout");
    EXPECT_TRUE(source->isStarted());
    EXPECT_FALSE(retry->isActive());

    registrar->unregisterHotKey(1);
    EXPECT_FALSE(source->isStarted());
}

TEST_F(HotKeyManagerTest, WorksOverThePassiveRegistrar) {
    auto owned = std::make_unique<FakeKeySource>();
    FakeKeySource* source = owned.get();
    source->access = true;
    HotKeyManager manager(config.store(),
                          std::make_unique<PassiveHotKeyRegistrar>(std::move(owned)));
    EXPECT_TRUE(manager.conflicts().empty());
    std::vector<HotKeyAction> fired;
    manager.onAction = [&](HotKeyAction action) { fired.push_back(action); };
    source->press(58);
    source->press(55);
    source->press(40);
    EXPECT_EQ(fired, std::vector{HotKeyAction::nextSound});
}

}  // namespace
