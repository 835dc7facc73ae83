#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include "app/AppDelegate.h"
#include "model/ThemeStore.h"
#include "platform/shell/TrayPanelWindow.h"
#include "settings/PanelWidgets.h"
#include "settings/SettingsView.h"
#include "support/FakeAppServices.h"
#include "support/FakeClock.h"
#include "support/FakeHttpFetcher.h"
#include "support/LogCapture.h"
#include "support/TempConfig.h"

namespace {

// An application that names its process on its windows; each has its own display client.
WindowOwner process(qint64 pid) {
    return WindowOwner{pid, static_cast<quint64>(pid) << 21};
}

// Observations run on the next turn of the event loop, as they do in the application.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

class DelegateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Nothing in here may reach the user's own store through a shared instance.
        qputenv("CLACKWAVE_CONFIG_DIR", config.path().toUtf8());
    }

    // The stored values a launch starts from, as a previous run would have saved them.
    void store(const char* key, const QVariant& value) { config.store().set(key, value); }

    AppDelegate& launch() {
        delegate = std::make_unique<AppDelegate>(services, config.store(), catalogue, clock);
        delegate->startUp();
        settle();
        return *delegate;
    }

    // A later launch with key capture running and no panel at start, so a test sees only what
    // it does itself.
    AppDelegate& launchQuietly() {
        store(AppSettings::didShowIntroKey, true);
        store(AppSettings::showPanelOnLaunchKey, false);
        return launch();
    }

    FakeScheduler& scheduler() { return services.schedulerFake; }
    FakeStatusItem& status() { return *services.statusFake; }
    FakeOverlay& overlay() { return *services.overlayFake; }
    int panelsOpened() const { return static_cast<int>(services.panels.size()); }
    FakePanel* lastPanel() const { return services.panels.back().data(); }

    TempConfig config;
    FakeHttpFetcher fetcher;
    ThemeStore catalogue{config.store(), fetcher};
    FakeClock clock;
    FakeAppServices services;
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(DelegateTest, LaunchRunsItsStepsInOrder) {
    launchQuietly();
    const QStringList expected = {
        "startThemeCatalogue", "makeStatusItem",          "makeOverlayWindow",
        "overlay.showOverlay", "makeKeyboardMonitor",     "startKeyTap",
        "stopSound",           "checkForUpdatesOnLaunch", "setHotKeyHandler"};
    QStringList seen = services.log;
    seen.removeDuplicates();
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(overlay().isShown());
    EXPECT_EQ(status().symbol, "waveform");
    EXPECT_EQ(status().title(), " 0");
}

TEST_F(DelegateTest, KeyCaptureWithoutPermissionPolls) {
    services.listenAccess = false;
    launchQuietly();
    EXPECT_TRUE(services.log.contains("startPermissionPolling"));
    EXPECT_FALSE(services.log.contains("startKeyTap"));
}

TEST_F(DelegateTest, EndOfLaunchOpensThePanelByTheRules) {
    struct Case {
        bool introShown;
        bool listenAccess;
        bool showPanelOnLaunch;
        std::optional<double> panelAt;
    };
    const std::vector<Case> cases = {
        {false, true, false, 2.4},  // first launch, whatever the rest
        {false, false, false, 2.4},
        {true, false, false, 0.5},  // capture missing wins over the
                                    // switch
        {true, false, true, 0.5},
        {true, true, true, 0.6},
        {true, true, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.introShown << c.listenAccess << c.showPanelOnLaunch);
        TempConfig fresh;
        FakeAppServices fakes;
        fakes.listenAccess = c.listenAccess;
        fresh.store().set(AppSettings::didShowIntroKey, c.introShown);
        fresh.store().set(AppSettings::showPanelOnLaunchKey, c.showPanelOnLaunch);
        ThemeStore freshCatalogue(fresh.store(), fetcher);
        AppDelegate app(fakes, fresh.store(), freshCatalogue, clock);
        app.startUp();
        settle();
        if (!c.panelAt) {
            fakes.schedulerFake.advance(5);
            EXPECT_TRUE(fakes.panels.empty());
            continue;
        }
        fakes.schedulerFake.advance(*c.panelAt - 0.01);
        EXPECT_TRUE(fakes.panels.empty());
        fakes.schedulerFake.advance(0.02);
        ASSERT_EQ(fakes.panels.size(), 1u);
        EXPECT_TRUE(fakes.panels.front()->isShown());
    }
}

TEST_F(DelegateTest, FirstLaunchStoresTheIntroAsShownThenSweepsTwelvePresses) {
    launch();
    EXPECT_TRUE(config.reopen()->boolValue(AppSettings::didShowIntroKey));
    std::vector<double> delays = scheduler().pendingDelays();
    std::sort(delays.begin(), delays.end());
    ASSERT_EQ(delays.size(), 14u);  // twelve presses, the panel, the full-screen test
    EXPECT_NEAR(delays.front(), 0.25, 1e-9);
    EXPECT_NEAR(delays[delays.size() - 2], 1.68, 1e-9);
    EXPECT_NEAR(delays.back(), 2.4, 1e-9);

    const std::size_t before = delegate->equalizerModel().events().size();
    scheduler().advance(1.7);
    EXPECT_EQ(delegate->equalizerModel().events().size(), before + 12);
    EXPECT_EQ(delegate->stats().today(), 0);  // simulated presses are never counted
    EXPECT_TRUE(services.played.empty());
}

TEST_F(DelegateTest, PauseHidesTheOverlayStopsTheSoundAndDimsTheIcon) {
    store(AppSettings::soundStyleKey, rawValue(SoundStyle::bubble));
    launchQuietly();
    const int stopsBefore = services.stops;
    delegate->togglePause();
    EXPECT_TRUE(config.reopen()->boolValue(AppSettings::isPausedKey));
    settle();
    EXPECT_FALSE(overlay().isShown());
    EXPECT_EQ(services.stops, stopsBefore + 1);
    EXPECT_EQ(status().symbol, "waveform.slash");
    EXPECT_TRUE(status().appearsDisabled);

    delegate->togglePause();
    settle();
    EXPECT_TRUE(overlay().isShown());
    EXPECT_EQ(status().symbol, "waveform");
    EXPECT_FALSE(status().appearsDisabled);
}

TEST_F(DelegateTest, ChoosingSilenceStopsTheEngineWithoutPausing) {
    store(AppSettings::soundStyleKey, rawValue(SoundStyle::bell));
    launchQuietly();
    const int stopsBefore = services.stops;
    delegate->settings().setSoundStyle(SoundStyle::off);
    settle();
    EXPECT_EQ(services.stops, stopsBefore + 1);
    EXPECT_TRUE(overlay().isShown());
}

TEST_F(DelegateTest, OverlayStaysHiddenOverFullScreenUntilTheTestSaysOtherwise) {
    store(AppSettings::hideInFullScreenKey, true);
    launchQuietly();
    services.frontFake.front = process(77);
    services.frontFake.windows = QList<DesktopWindow>{{process(77), 0, QRect(0, 0, 1440, 900)}};
    services.frontFake.activate();
    scheduler().advance(0.39);
    EXPECT_TRUE(overlay().isShown());
    scheduler().advance(0.02);
    EXPECT_TRUE(delegate->frontIsFullScreen());
    EXPECT_FALSE(overlay().isShown());

    delegate->togglePause();
    settle();
    delegate->togglePause();
    settle();
    EXPECT_FALSE(overlay().isShown());

    services.frontFake.front = process(78);
    services.frontFake.activate();
    scheduler().advance(0.5);
    EXPECT_TRUE(overlay().isShown());
}

TEST_F(DelegateTest, OverlayComesBackWhenTheFrontWindowLeavesFullScreenWithoutAFocusChange) {
    store(AppSettings::hideInFullScreenKey, true);
    launchQuietly();
    services.frontFake.front = process(77);
    services.frontFake.windows = QList<DesktopWindow>{{process(77), 0, QRect(0, 0, 1440, 900)}};
    services.frontFake.activate();
    scheduler().advance(0.5);
    ASSERT_FALSE(overlay().isShown());

    // Same front application, its window now smaller; no other window took the focus.
    services.frontFake.windows = QList<DesktopWindow>{{process(77), 0, QRect(100, 100, 800, 600)}};
    services.frontFake.changeFrontWindow();
    scheduler().advance(0.39);
    EXPECT_FALSE(overlay().isShown());
    scheduler().advance(0.02);
    EXPECT_TRUE(overlay().isShown());
}

TEST_F(DelegateTest, FullScreenNeedsANormalWindowOfTheFrontAppCoveringTheScreen) {
    launchQuietly();
    using Windows = QList<DesktopWindow>;
    const QRect covering(0, 0, 1440, 900);
    struct Case {
        const char* name;
        std::optional<WindowOwner> front;
        std::optional<Windows> windows;
        bool fullScreen;
    };
    // Our own windows come from client 0x200000 of process 4242.
    services.frontFake.client = 0x200000;
    const WindowOwner game{std::nullopt, 0x600000};
    const std::vector<Case> cases = {
        {"covering normal window", process(77), Windows{{process(77), 0, covering}}, true},
        {"larger than the screen", process(77), Windows{{process(77), 0, QRect(-5, -5, 1500, 950)}},
         true},
        {"no front app", std::nullopt, Windows{{process(77), 0, covering}}, false},
        {"front app is ourselves", process(4242), Windows{{process(4242), 0, covering}}, false},
        {"window of another app", process(77), Windows{{process(12), 0, covering}}, false},
        {"only on another layer", process(77), Windows{{process(77), 1, covering}}, false},
        {"too narrow", process(77), Windows{{process(77), 0, QRect(0, 0, 1439, 900)}}, false},
        {"layer missing", process(77), Windows{{process(77), std::nullopt, covering}}, false},
        {"bounds missing", process(77), Windows{{process(77), 0, std::nullopt}}, false},
        {"list unreadable", process(77), std::nullopt, false},
        // Windows that name no process are told apart by the client that made them.
        {"covering window naming no process", game, Windows{{game, 0, covering}}, true},
        {"another client's window naming no process", game,
         Windows{{WindowOwner{std::nullopt, 0x800000}, 0, covering}}, false},
        {"our own window naming no process", WindowOwner{std::nullopt, 0x200000},
         Windows{{WindowOwner{std::nullopt, 0x200000}, 0, covering}}, false},
        {"second window counts", process(77),
         Windows{{process(77), 0, QRect(0, 0, 10, 10)}, {process(77), 0, covering}}, true},
    };
    for (const Case& c : cases) {
        services.frontFake.front = c.front;
        services.frontFake.windows = c.windows;
        EXPECT_EQ(delegate->detectFrontFullScreen(), c.fullScreen) << c.name;
    }
}

TEST_F(DelegateTest, TheChosenSoundIsMadeAheadOfItsFirstKey) {
    store(AppSettings::soundStyleKey, rawValue(SoundStyle::wood));
    launchQuietly();
    EXPECT_EQ(services.prepared, std::vector<SoundStyle>{SoundStyle::wood}) << "at launch";

    services.prepared.clear();
    delegate->settings().setSoundStyle(SoundStyle::bell);
    QCoreApplication::processEvents();
    EXPECT_EQ(services.prepared, std::vector<SoundStyle>{SoundStyle::bell}) << "when chosen";

    services.prepared.clear();
    delegate->togglePause();
    QCoreApplication::processEvents();
    delegate->settings().setSoundStyle(SoundStyle::off);
    QCoreApplication::processEvents();
    EXPECT_TRUE(services.prepared.empty()) << "not while paused or silent";
}

TEST_F(DelegateTest, CycleSoundWrapsToSilenceWhichIsSavedButNotPlayed) {
    store(AppSettings::soundStyleKey, rawValue(SoundStyle::chirp));
    store(AppSettings::soundVolumeKey, 0.8);
    launchQuietly();
    delegate->cycleSound();
    EXPECT_EQ(delegate->settings().soundStyle(), SoundStyle::off);
    EXPECT_EQ(config.reopen()->string(AppSettings::soundStyleKey), rawValue(SoundStyle::off));
    EXPECT_TRUE(services.played.empty());

    delegate->cycleSound();
    EXPECT_EQ(delegate->settings().soundStyle(), SoundStyle::click);
    EXPECT_EQ(config.reopen()->string(AppSettings::soundStyleKey), rawValue(SoundStyle::click));
    ASSERT_EQ(services.played.size(), 1u);
    EXPECT_EQ(services.played[0].sound, SoundStyle::click);
    EXPECT_DOUBLE_EQ(services.played[0].position, 0.5);
    EXPECT_DOUBLE_EQ(services.played[0].volume, 0.8);
}

TEST_F(DelegateTest, CycleStyleWrapsSavesAndPreviewsSixPresses) {
    store(AppSettings::animationStyleKey, rawValue(AnimationStyle::catpaw));
    launchQuietly();
    scheduler().advance(1);  // the launch's own full-screen test
    const std::size_t before = delegate->equalizerModel().events().size();
    delegate->cycleStyle();
    EXPECT_EQ(delegate->settings().animationStyle(), AnimationStyle::equalizer);
    EXPECT_EQ(config.reopen()->string(AppSettings::animationStyleKey),
              rawValue(AnimationStyle::equalizer));
    std::vector<double> delays = scheduler().pendingDelays();
    std::sort(delays.begin(), delays.end());
    ASSERT_EQ(delays.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(delays[i], 0.06 * i, 1e-9);
    }
    ASSERT_EQ(services.draws.size(), 6u);
    for (const auto& [low, high] : services.draws) {
        EXPECT_EQ(low, 0.3);
        EXPECT_EQ(high, 0.7);
    }
    scheduler().advance(0.31);
    EXPECT_EQ(delegate->equalizerModel().events().size(), before + 6);
    EXPECT_EQ(delegate->stats().today(), 0);

    delegate->cycleStyle();
    EXPECT_EQ(delegate->settings().animationStyle(), AnimationStyle::ripple);
}

TEST_F(DelegateTest, TogglePanelShortcutOpensAClosedPanelAndClosesAShownOne) {
    launchQuietly();
    ASSERT_TRUE(services.hotKeyHandler);
    services.hotKeyHandler(HotKeyAction::togglePanel);
    ASSERT_EQ(panelsOpened(), 1);
    EXPECT_TRUE(lastPanel()->isShown());
    services.hotKeyHandler(HotKeyAction::togglePanel);
    EXPECT_EQ(delegate->settingsPanel(), nullptr);
    settle();
    services.hotKeyHandler(HotKeyAction::togglePanel);
    EXPECT_EQ(panelsOpened(), 2);

    services.hotKeyHandler(HotKeyAction::nextStyle);
    EXPECT_EQ(delegate->settings().animationStyle(), AnimationStyle::ripple);
    services.hotKeyHandler(HotKeyAction::nextSound);
    EXPECT_EQ(delegate->settings().soundStyle(), SoundStyle::click);
}

TEST_F(DelegateTest, PanelIsBuiltAfreshAndReleasedOnClose) {
    launchQuietly();
    delegate->showSettingsPanel();
    QPointer<FakePanel> first = lastPanel();
    QPointer<QWidget> firstContent = first->watchedContent;
    EXPECT_EQ(first->contents.settings, &delegate->settings());
    EXPECT_EQ(first->contents.stats, &delegate->stats());
    EXPECT_EQ(first->contents.keyboardMonitor, delegate->keyboardMonitor());
    EXPECT_EQ(first->contents.presets.size(), 4);
    EXPECT_EQ(first->anchor, QRect(1400, 0, 24, 24));

    // Opening while shown closes the old one first.
    delegate->showSettingsPanel();
    EXPECT_TRUE(firstContent.isNull());
    EXPECT_EQ(panelsOpened(), 2);
    EXPECT_TRUE(lastPanel()->isShown());
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}

TEST_F(DelegateTest, PanelWithoutATrayUsesTheFallbackAnchor) {
    // Nothing known of the desktop's panels either: no dock, a work area as large as the screen.
    services.screensFake.list = {DesktopScreen{1, QRect(0, 0, 1440, 900), QRect(0, 0, 1440, 900)}};
    services.trayAvailable = false;
    launchQuietly();
    delegate->showSettingsPanel();
    ASSERT_EQ(panelsOpened(), 1);
    EXPECT_EQ(lastPanel()->anchor, QRect(0, 900, 0, 0));
}

// With no click to go by (at start, by the shortcut) or a click point that lies on no panel of
// the desktop, the panel stands at the tray end of the desktop's panel.
TEST_F(DelegateTest, PanelWithoutAClickPointStandsAtTheTrayEndOfTheDock) {
    struct Case {
        const char* name;
        std::optional<QRect> button;
        QList<DesktopDock> docks;
        QRect anchor;
    };
    // A bar 30 high along the bottom, the work area above it.
    services.screensFake.list = {DesktopScreen{1, QRect(0, 0, 1440, 900), QRect(0, 0, 1440, 870)}};
    const DesktopDock bottomBar{QRect(0, 870, 1440, 30), true};
    const std::vector<Case> cases = {
        {"no click yet", std::nullopt, {bottomBar}, QRect(1439, 884, 1, 1)},
        {"a click point inside the icon", QRect(10, 13, 1, 1), {bottomBar}, QRect(1439, 884, 1, 1)},
        {"a click point on the bar", QRect(1300, 880, 1, 1), {bottomBar}, QRect(1300, 880, 1, 1)},
        {"an icon's own geometry is trusted",
         QRect(10, 13, 24, 24),
         {bottomBar},
         QRect(10, 13, 24, 24)},
        {"no dock window: the strip below the work area", std::nullopt, {}, QRect(1439, 884, 1, 1)},
    };
    launchQuietly();
    for (const Case& c : cases) {
        services.frontFake.dockList = c.docks;
        status().geometry = c.button;
        delegate->showSettingsPanel();
        EXPECT_EQ(lastPanel()->anchor, c.anchor) << c.name;
        settle();
    }
}

TEST_F(DelegateTest, NoKeyboardMonitorMeansNoPanel) {
    // Without a monitor the panel is never built; a delegate before launch has none.
    AppDelegate app(services, config.store(), catalogue, clock);
    app.showSettingsPanel();
    EXPECT_EQ(panelsOpened(), 0);
}

TEST(PanelSize, FollowsTheMainScreensVisibleHeight) {
    struct Case {
        std::optional<QRect> visible;
        QSize size;
    };
    const std::vector<Case> cases = {
        {QRect(0, 0, 1440, 900), QSize(480, 640)}, {QRect(0, 0, 1440, 700), QSize(480, 540)},
        {QRect(0, 0, 1440, 560), QSize(480, 460)}, {QRect(0, 0, 1440, 620), QSize(480, 460)},
        {std::nullopt, QSize(480, 640)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppDelegate::settingsPanelSize(c.visible), c.size);
    }
}

TEST(KeyboardPresets, FourRowsWithPlainInchMarks) {
    const QList<KeyboardPreset> presets = AppDelegate::keyboardPresets();
    ASSERT_EQ(presets.size(), 4);
    const QStringList labels = {"14\"", "16\"", "15\"", "13\""};
    const QStringList subs = {"85%", "82%", "82%", "81%"};
    const std::vector<double> widths = {0.85, 0.82, 0.82, 0.81};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(presets[i].label, labels[i]);
        EXPECT_EQ(presets[i].sub, subs[i]);
        EXPECT_EQ(presets[i].width, widths[i]);
        EXPECT_EQ(presets[i].offset, 0.0);
    }
}

TEST_F(DelegateTest, UpdateIsAnnouncedOncePerVersion) {
    launchQuietly();
    services.offerUpdate(QStringLiteral("2.0.0"));
    settle();
    EXPECT_EQ(status().symbol, "waveform.badge");
    EXPECT_EQ(panelsOpened(), 1);
    EXPECT_EQ(config.reopen()->string(AppDelegate::kPromptedUpdateKey), "2.0.0");

    lastPanel()->closePanel();
    services.offerUpdate(QStringLiteral("2.0.0"));
    settle();
    EXPECT_EQ(panelsOpened(), 1);

    // A newer one while the panel is shown is remembered only.
    delegate->showSettingsPanel();
    services.offerUpdate(QStringLiteral("2.1.0"));
    settle();
    EXPECT_EQ(panelsOpened(), 2);
    EXPECT_EQ(config.reopen()->string(AppDelegate::kPromptedUpdateKey), "2.1.0");

    delegate->togglePause();
    settle();
    EXPECT_EQ(status().symbol, "waveform.slash.badge");
    services.offerUpdate(std::nullopt);
    settle();
    EXPECT_EQ(status().symbol, "waveform.slash");
}

TEST_F(DelegateTest, RememberedVersionFromAnEarlierRunOpensNothing) {
    store(AppDelegate::kPromptedUpdateKey, QStringLiteral("2.0.0"));
    launchQuietly();
    services.offerUpdate(QStringLiteral("2.0.0"));
    settle();
    EXPECT_EQ(panelsOpened(), 0);
    EXPECT_EQ(status().symbol, "waveform.badge");
}

TEST_F(DelegateTest, CountChangesRewriteTheTitleAndHopUnlessPausedOrReduced) {
    launchQuietly();
    delegate->stats().recordKeystroke();
    settle();
    EXPECT_EQ(status().title(), " 1");
    EXPECT_EQ(status().hops, 1);
    EXPECT_DOUBLE_EQ(status().lastHopSeconds, 0.16);
    EXPECT_TRUE(delegate->isBouncing());

    // A hop is not restarted while one runs.
    delegate->stats().recordKeystroke();
    settle();
    EXPECT_EQ(status().title(), " 2");
    EXPECT_EQ(status().hops, 1);
    scheduler().advance(0.2);
    EXPECT_FALSE(delegate->isBouncing());

    services.reduceMotionOn = true;
    delegate->stats().recordKeystroke();
    settle();
    EXPECT_EQ(status().hops, 1);
    services.reduceMotionOn = false;

    delegate->settings().setIsPaused(true);
    settle();
    delegate->stats().recordKeystroke();
    settle();
    EXPECT_EQ(status().title(), " 4");
    EXPECT_EQ(status().hops, 1);

    delegate->settings().setShowStatsInMenuBar(false);
    settle();
    EXPECT_EQ(status().title(), "");
}

TEST_F(DelegateTest, TitleIsWrittenOnlyWhenItsTextChanges) {
    launchQuietly();
    const int writes = status().titleWrites;
    delegate->updateStatusTitle();
    delegate->updateStatusIcon();
    EXPECT_EQ(status().titleWrites, writes);
}

TEST_F(DelegateTest, MenuIsBuiltFromTheMomentOfTheClick) {
    launchQuietly();
    services.monitorRunning = true;
    status().rightClick();
    const QList<StatusMenuEntry> menu = status().menu;
    QStringList texts;
    for (const StatusMenuEntry& entry : menu) {
        texts << (entry.separator ? QStringLiteral("---") : entry.text);
    }
    const QStringList expected = {"🎹 Test Animation",
                                  "✅ Keyboard Access: Allowed",
                                  "---",
                                  "⏸ Pause Animation",
                                  "Launch at Login",
                                  "---",
                                  "💬 Copy a recommendation for a friend",
                                  "📤 Share Today's Typing…",
                                  "---",
                                  "Quit Clackwave"};
    EXPECT_EQ(texts, expected);
    EXPECT_FALSE(menu[1].action);
    EXPECT_FALSE(menu[4].checked);
    EXPECT_EQ(menu[9].shortcut, "q");
    EXPECT_EQ(panelsOpened(), 0);  // a right click never opens the panel

    menu[4].action();  // launch at login
    menu[3].action();  // pause
    settle();
    services.monitorRunning = false;
    status().rightClick();
    const QList<StatusMenuEntry>& later = status().menu;
    EXPECT_EQ(later[1].text, "❌ Keyboard Access: Not Allowed (Click to Allow)");
    EXPECT_EQ(later[3].text, "▶️ Resume Animation");
    EXPECT_TRUE(later[4].checked);
    later[1].action();
    EXPECT_TRUE(services.log.contains("requestKeyboardAccess"));
    later[9].action();
    EXPECT_TRUE(services.log.contains("quit"));
}

TEST_F(DelegateTest, ARightClickOnTheStatusItemOverTheOpenPanelShowsTheMenu) {
    launchQuietly();
    status().leftClick();
    ASSERT_EQ(panelsOpened(), 1);
    EXPECT_EQ(lastPanel()->statusItemArea, *status().geometry);
    lastPanel()->rightClickStatusItem();
    ASSERT_FALSE(status().menu.isEmpty());
    EXPECT_TRUE(lastPanel()->isShown());  // the right click itself leaves the panel alone

    status().menu[7].action();  // share
    EXPECT_EQ(delegate->settingsPanel(), nullptr);
    EXPECT_EQ(services.log.last(), "showShareWindow");
}

TEST_F(DelegateTest, MenuActionsCopyShareAndTest) {
    launchQuietly();
    scheduler().advance(1);
    status().rightClick();
    const QList<StatusMenuEntry> menu = status().menu;
    menu[6].action();
    EXPECT_FALSE(services.clipboard.isEmpty());

    delegate->showSettingsPanel();
    menu[7].action();
    EXPECT_EQ(delegate->settingsPanel(), nullptr);  // the panel closes before sharing
    EXPECT_EQ(services.log.last(), "showShareWindow");

    const std::size_t before = delegate->equalizerModel().events().size();
    menu[0].action();
    EXPECT_EQ(services.draws.size(), 8u);
    EXPECT_EQ(services.draws.front(), std::make_pair(0.2, 0.8));
    scheduler().advance(0.57);
    EXPECT_EQ(delegate->equalizerModel().events().size(), before + 8);
    EXPECT_EQ(delegate->stats().today(), 0);
}

TEST_F(DelegateTest, ShareFromTheStatisticsCardClosesThePanelAndOpensTheShareWindow) {
    // A real popup holding a real panel: the click closes (and lets go of) the very view
    // whose button is still being clicked.
    services.realPanel = [](const PanelContents& contents, QSize size) {
        SettingsView::Inputs inputs{.settings = *contents.settings,
                                    .stats = contents.stats,
                                    .onShare = contents.onShare,
                                    .presets = contents.presets};
        return std::make_unique<TrayPanelWindow>(std::make_unique<SettingsView>(std::move(inputs)),
                                                 size);
    };
    launchQuietly();
    delegate->showSettingsPanel();
    ASSERT_NE(delegate->settingsPanel(), nullptr);
    auto* share = delegate->settingsPanel()->content()->findChild<PanelButton*>("shareButton");
    ASSERT_NE(share, nullptr);
    QPointer<QWidget> view = delegate->settingsPanel()->content();
    QTest::mouseClick(share, Qt::LeftButton);
    EXPECT_EQ(delegate->settingsPanel(), nullptr);
    EXPECT_EQ(services.log.last(), "showShareWindow");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull());
}

TEST_F(DelegateTest, LeftClickTogglesThePanel) {
    launchQuietly();
    status().leftClick();
    ASSERT_EQ(panelsOpened(), 1);
    EXPECT_TRUE(lastPanel()->isShown());
    status().leftClick();
    EXPECT_EQ(delegate->settingsPanel(), nullptr);
}

TEST_F(DelegateTest, ReopenOpensThePanelAndQuitFlushesTheCount) {
    launchQuietly();
    EXPECT_TRUE(delegate->handleSecondLaunch());
    EXPECT_EQ(panelsOpened(), 1);
    delegate->stats().recordKeystroke();
    delegate->shutDown();
    const auto daily = config.reopen()->dictionary(TypingStats::kDailyKey);
    ASSERT_TRUE(daily.has_value());
    EXPECT_EQ(daily->value(TypingStats::dayKey(clock.now())).toLongLong(), 1);
}

TEST_F(DelegateTest, QuitSaysSoWhenTheCountsCannotBeSaved) {
    launchQuietly();
    // Someone made a folder of the settings file's name while the application ran.
    const QString file = config.store().filePath();
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkdir(file));
    delegate->stats().recordKeystroke();
    LogCapture log("clackwave.store");
    delegate->shutDown();
    const auto lines = log.lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().text.startsWith("quitting with settings and counts not saved"));
    EXPECT_TRUE(lines.last().text.contains(file + " is a directory"))
        << lines.last().text.toStdString();
}

TEST_F(DelegateTest, OverlayFramePerEdge) {
    launchQuietly();
    EXPECT_EQ(delegate->overlayFrame(BarPosition::bottom), QRect(0, 830, 1440, 70));
    EXPECT_EQ(delegate->overlayFrame(BarPosition::top), QRect(0, 0, 1440, 94));
    EXPECT_EQ(overlay().frame(), QRect(0, 830, 1440, 70));

    delegate->settings().setBarPosition(BarPosition::top);
    settle();
    EXPECT_EQ(overlay().frame(), QRect(0, 0, 1440, 94));

    services.screensFake.list.clear();
    services.screensFake.changed();
    EXPECT_EQ(overlay().frame(), QRect());
}

TEST_F(DelegateTest, OverlayFollowsThePointerOnlyWithTwoScreens) {
    launchQuietly();
    const DesktopScreen second{2, QRect(1440, 0, 1920, 1080), QRect(1440, 0, 1920, 1080)};
    services.screensFake.pointerAt = QPoint(2000, 500);
    delegate->followActiveScreenTick();
    EXPECT_EQ(overlay().frameChanges, 0);          // one screen: never re-framed
    EXPECT_FALSE(delegate->isFollowingPointer());  // and nothing ticks

    services.screensFake.list.append(second);
    services.screensFake.pointerAt = QPoint(100, 100);
    services.screensFake.changed();
    EXPECT_TRUE(delegate->isFollowingPointer());
    const int framesBefore = overlay().frameChanges;
    delegate->followActiveScreenTick();
    EXPECT_EQ(overlay().frameChanges, framesBefore);  // same screen: nothing
    services.screensFake.pointerAt = QPoint(2000, 500);
    delegate->followActiveScreenTick();
    EXPECT_EQ(overlay().frame(), QRect(1440, 1010, 1920, 70));
    EXPECT_EQ(overlay().frameChanges, framesBefore + 1);

    // A pointer outside every screen picks the main one.
    services.screensFake.pointerAt = QPoint(-50, -50);
    delegate->followActiveScreenTick();
    EXPECT_EQ(overlay().frame(), QRect(0, 830, 1440, 70));

    services.screensFake.list.removeLast();
    services.screensFake.changed();
    EXPECT_FALSE(delegate->isFollowingPointer());
}

TEST_F(DelegateTest, LaunchOnTheSecondScreenKeepsTheOverlayOnTheMainOneUntilSomethingChanges) {
    services.screensFake.list.append(
        DesktopScreen{2, QRect(1440, 0, 1920, 1080), QRect(1440, 0, 1920, 1080)});
    services.screensFake.pointerAt = QPoint(2000, 500);
    launchQuietly();
    EXPECT_EQ(overlay().frame(), QRect(0, 830, 1440, 70));
    delegate->followActiveScreenTick();
    EXPECT_EQ(overlay().frame(), QRect(0, 830, 1440, 70));
    delegate->settings().setBarPosition(BarPosition::top);
    settle();
    EXPECT_EQ(overlay().frame(), QRect(1440, 0, 1920, 70));
}

}  // namespace
