#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <memory>
#include <tuple>

#include "BuildConfig.h"
#include "base/Localization.h"
#include "hotkeys/HotKeyManager.h"
#include "model/AppSettings.h"
#include "model/ThemeStore.h"
#include "model/TypingStats.h"
#include "platform/input/HotKeyRegistrar.h"
#include "platform/input/KeyboardLayout.h"
#include "settings/GeneralSection.h"
#include "settings/HotKeySettingsPage.h"
#include "settings/KeyboardAlignSection.h"
#include "settings/KeyboardFocusRing.h"
#include "settings/LookPage.h"
#include "settings/PanelStyle.h"
#include "settings/SelectionCards.h"
#include "settings/SettingsPage.h"
#include "settings/SettingsView.h"
#include "settings/ShareSection.h"
#include "settings/SliderRow.h"
#include "settings/SoundPage.h"
#include "settings/StatsCard.h"
#include "settings/ToggleSwitch.h"
#include "settings/WeekChart.h"
#include "share/ShareCardView.h"
#include "support/FakeClock.h"
#include "support/FakeHttpFetcher.h"
#include "support/TempConfig.h"

namespace {

// Takes every shortcut and never reports a press.
class SilentRegistrar : public HotKeyRegistrar {
  public:
    Outcome registerHotKey(quint32, quint32, quint32) override { return Outcome::registered; }
    void unregisterHotKey(quint32) override {}
};

// A panel over a private store, with every outside service replaced by a recorder. Delayed work
// waits in a list until the test runs it.
class PanelTest : public ::testing::Test {
  protected:
    struct Delayed {
        double seconds;
        QPointer<QObject> context;
        std::function<void()> work;
    };

    TempConfig config;
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(15, 0))};
    FakeHttpFetcher fetcher;
    std::unique_ptr<ThemeStore> themes;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<TypingStats> stats;
    std::unique_ptr<HotKeyManager> hotKeys;
    NullKeyboardLayout layout;
    std::vector<std::tuple<SoundStyle, double, double>> played;
    std::vector<Delayed> delayed;
    QStringList copied;
    int quits = 0;
    bool loginItem = false;
    bool loginRefused = false;

    void SetUp() override {
        AppLanguage::overrideForTesting(false);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        makeModels();
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    void makeModels() {
        themes = std::make_unique<ThemeStore>(config.store(), fetcher);
        settings = std::make_unique<AppSettings>(config.store(), *themes);
        stats = std::make_unique<TypingStats>(config.store(), clock);
        hotKeys =
            std::make_unique<HotKeyManager>(config.store(), std::make_unique<SilentRegistrar>());
    }

    PanelServices services() {
        PanelServices s;
        s.playSound = [this](SoundStyle style, double position, double volume) {
            played.emplace_back(style, position, volume);
        };
        s.isLaunchAtLoginEnabled = [this] { return loginItem; };
        s.setLaunchAtLogin = [this](bool on) {
            if (!loginRefused) {
                loginItem = on;
            }
        };
        s.copyText = [this](const QString& text) { copied.append(text); };
        s.openUrl = [](const QUrl&) {};
        s.quit = [this] { ++quits; };
        s.after = [this](double seconds, QObject* context, std::function<void()> work) {
            delayed.push_back({seconds, context, std::move(work)});
        };
        s.makeHotKeysPage = [this](QWidget* parent) -> QWidget* {
            return new HotKeySettingsPage(*hotKeys, layout, parent);
        };
        return s;
    }

    std::unique_ptr<SettingsView> makeView(bool running = true, bool withStats = true) {
        SettingsView::Inputs inputs{.settings = *settings,
                                    .keyCaptureRunning = running,
                                    .stats = withStats ? stats.get() : nullptr,
                                    .onShare = [] {},
                                    .themeStore = themes.get(),
                                    .presets = SettingsView::defaultPresets(),
                                    .services = services()};
        auto view = std::make_unique<SettingsView>(std::move(inputs));
        view->resize(480, 640);
        view->show();
        return view;
    }

    void runDelayed() {
        auto pending = std::move(delayed);
        delayed.clear();
        for (Delayed& d : pending) {
            if (d.context) {
                d.work();
            }
        }
    }

    // What the next launch would read.
    QVariant stored(const char* key) const { return config.reopen()->object(key); }

    template <typename T>
    static T* find(QWidget* root, const QString& name) {
        T* found = root->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    static QStringList texts(QWidget* root) {
        QStringList result;
        for (QLabel* label : root->findChildren<QLabel*>()) {
            result.append(label->text());
        }
        for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
            result.append(button->text());
        }
        return result;
    }

    // A drag on a slider from one fraction of its width to another, in steps.
    static void drag(PanelSlider* slider, double from, double to,
                     const std::function<void()>& midway) {
        const int y = slider->height() / 2;
        auto at = [&](double f) { return QPoint(static_cast<int>(slider->positionOf(f)), y); };
        QTest::mousePress(slider, Qt::LeftButton, {}, at(from));
        for (int i = 1; i <= 4; ++i) {
            QTest::mouseMove(slider, at(from + (to - from) * i / 4.0));
        }
        midway();
        QTest::mouseRelease(slider, Qt::LeftButton, {}, at(to));
    }
};

TEST_F(PanelTest, TabsByRawValueExactlyAndFromTheEnvironment) {
    struct Case {
        const char* value;  // null: unset
        SettingsView::Tab expected;
    };
    const std::vector<Case> cases = {
        {nullptr, SettingsView::Tab::look},     {"hotkeys", SettingsView::Tab::hotkeys},
        {"sound", SettingsView::Tab::sound},    {"settings", SettingsView::Tab::settings},
        {"look", SettingsView::Tab::look},      {"Hotkeys", SettingsView::Tab::look},
        {" sound", SettingsView::Tab::look},    {"", SettingsView::Tab::look},
        {"shortcuts", SettingsView::Tab::look},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value) {
            qputenv("CLACKWAVE_TAB", c.value);
        } else {
            qunsetenv("CLACKWAVE_TAB");
        }
        // Each opening builds a new panel, which applies the variable again.
        for (int opening = 0; opening < 2; ++opening) {
            auto view = makeView();
            EXPECT_EQ(view->tab(), c.expected);
        }
    }

    qputenv("CLACKWAVE_TAB", "hotkeys");
    auto view = makeView();
    view->setTab(SettingsView::Tab::sound);
    view->hide();
    view->show();
    EXPECT_EQ(view->tab(), SettingsView::Tab::sound);
    qunsetenv("CLACKWAVE_TAB");
}

TEST_F(PanelTest, ScrollHeightFollowsTheVisibleScreenHeight) {
    struct Case {
        std::optional<double> visible;
        int maximum;
    };
    const std::vector<Case> cases = {{900, 490}, {700, 390},  {600, 310},
                                     {620, 310}, {2000, 490}, {std::nullopt, 490}};
    for (const Case& c : cases) {
        EXPECT_EQ(SettingsView::maxScrollHeight(c.visible), c.maximum)
            << (c.visible ? *c.visible : -1);
    }
}

TEST_F(PanelTest, EveryPageBuildsInBothLanguages) {
    struct Case {
        bool chinese;
        SettingsView::Tab tab;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {false,
         SettingsView::Tab::look,
         {"Typing Stats", "Position", "Animation Style", "Theme", "Intensity", "Height", "Glow",
          "Subtle", "Bold", "Off", "Strong", "Per Min", "Best Day"}},
        {true,
         SettingsView::Tab::look,
         {"打字统计", "显示位置", "动画风格", "视觉主题", "动画强度", "波形高度", "光晕强度",
          "今日按键", "连续天数"}},
        {false, SettingsView::Tab::sound, {"Typing Sounds"}},
        {true, SettingsView::Tab::sound, {"打字音效"}},
        {false,
         SettingsView::Tab::settings,
         {"Keyboard Alignment", "Keyboard Width", "Horizontal Offset", "Laptop Presets", "Reset",
          "Tell a friend", "Copy a recommendation", "General", "Launch at Login",
          "Show this panel on launch", "Can't find the icon? Press Alt+Super+H"}},
        {true,
         SettingsView::Tab::settings,
         {"键盘对齐", "键盘宽度", "水平偏移", "尺寸快速预设", "重置默认值", "推荐给朋友",
          "复制一段推荐文案", "通用", "登录时启动", "打开时显示本面板"}},
        {false, SettingsView::Tab::hotkeys, {"Global shortcuts", "Show panel", "Reset all"}},
        {true,
         SettingsView::Tab::hotkeys,
         {"在任何应用里都能用的快捷键", "唤出面板", "全部恢复默认"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SettingsView::rawValue(c.tab).toStdString() + (c.chinese ? " zh" : " en"));
        AppLanguage::overrideForTesting(c.chinese);
        auto view = makeView(false);
        view->setTab(c.tab);
        const QStringList shown = texts(view.get());
        for (const QString& text : c.expected) {
            EXPECT_TRUE(shown.contains(text)) << text.toStdString();
        }
        EXPECT_TRUE(
            shown.contains(c.chinese ? "需要「键盘访问」权限" : "Keyboard Access Required"));
        EXPECT_TRUE(shown.contains(c.chinese ? "退出 Clackwave" : "Quit Clackwave"));
    }
}

// Words of another platform that a Linux user should never meet in the panel.
const QStringList kForeignWords = {"Mac",       "macOS",
                                   "⌘",         "⌥",
                                   "⌃",         "⇧",
                                   "⏎",         "System Settings",
                                   "App Store", "Input Monitoring",
                                   "menu bar",  "Menu Bar",
                                   "菜单栏",    "输入监控",
                                   "系统设置"};

TEST_F(PanelTest, NoPageSpeaksOfAnotherPlatform) {
    for (bool chinese : {false, true}) {
        AppLanguage::overrideForTesting(chinese);
        for (bool paused : {false, true}) {
            settings->setIsPaused(paused);
            auto view = makeView(false);
            for (SettingsView::Tab tab : SettingsView::allTabs) {
                view->setTab(tab);
                QStringList shown = texts(view.get());
                for (QWidget* widget : view->findChildren<QWidget*>()) {
                    shown.append(widget->toolTip());
                }
                for (SelectionCard* card : view->findChildren<SelectionCard*>()) {
                    shown.append(card->caption());
                }
                for (const QString& text : shown) {
                    for (const QString& word : kForeignWords) {
                        EXPECT_FALSE(text.contains(word))
                            << (chinese ? "zh " : "en ")
                            << SettingsView::rawValue(tab).toStdString() << ": "
                            << text.toStdString();
                    }
                }
            }
        }
    }
}

TEST_F(PanelTest, PauseSwitchSavesAndTheHeaderFollowsThePauseState) {
    auto view = makeView();
    auto* toggle = find<ToggleSwitch>(view.get(), "pauseSwitch");
    auto* status = find<QLabel>(view.get(), "statusLine");
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(status->text(), "Keyboard visualizer for your desktop");
    EXPECT_EQ(toggle->toolTip(), "Pause animation");

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(settings->isPaused());
    EXPECT_EQ(stored(AppSettings::isPausedKey), QVariant(true));
    EXPECT_EQ(status->text(), "Paused");
    EXPECT_EQ(status->palette().color(QPalette::WindowText), PanelStyle::orange());
    EXPECT_EQ(toggle->toolTip(), "Resume animation");

    // Paused elsewhere (status menu, shortcut): the header follows.
    settings->setIsPaused(false);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(status->text(), "Keyboard visualizer for your desktop");
}

TEST_F(PanelTest, BannerFollowsKeyCaptureAndAllowAsksForPermission) {
    auto view = makeView(false);
    auto* banner = find<QWidget>(view.get(), "permissionBanner");
    EXPECT_TRUE(banner->isVisible());
    int requests = 0;
    QObject::connect(view.get(), &SettingsView::permissionRequested, [&] { ++requests; });
    QTest::mouseClick(find<QAbstractButton>(view.get(), "allowButton"), Qt::LeftButton);
    EXPECT_EQ(requests, 1);
    view->setKeyCaptureRunning(true);
    EXPECT_FALSE(banner->isVisible());
    view->setKeyCaptureRunning(false);
    EXPECT_TRUE(banner->isVisible());

    QTest::mouseClick(find<QAbstractButton>(view.get(), "quitButton"), Qt::LeftButton);
    EXPECT_EQ(quits, 1);
}

TEST_F(PanelTest, TheBannerTakesItsRoomFromThePageNotFromHeaderAndFooter) {
    for (bool chinese : {false, true}) {
        AppLanguage::overrideForTesting(chinese);
        auto view = makeView(false);
        // On a screen 900 or more high the page may grow to 490 in the 640-high panel.
        find<QScrollArea>(view.get(), "pageScroll")
            ->setMaximumHeight(SettingsView::maxScrollHeight(900));
        view->setFixedSize(480, 640);
        QCoreApplication::processEvents();
        ASSERT_TRUE(find<QWidget>(view.get(), "permissionBanner")->isVisible());
        for (const char* name : {"panelHeader", "tabBar", "panelFooter"}) {
            auto* part = find<QWidget>(view.get(), name);
            EXPECT_EQ(part->height(), part->sizeHint().height()) << name << " zh=" << chinese;
        }
        auto* banner = find<QWidget>(view.get(), "permissionBanner");
        EXPECT_GE(banner->height(), banner->heightForWidth(480)) << chinese;
    }
}

TEST_F(PanelTest, PageMarginsStayEqualWithTheScrollBarShown) {
    struct Case {
        SettingsView::Tab tab;
        const char* widest;  // a piece that spans the page's whole width
    };
    for (const Case& c : std::vector<Case>{{SettingsView::Tab::look, "statsCard"},
                                           {SettingsView::Tab::settings, "keyboardAlignSection"}}) {
        auto view = makeView();
        view->setFixedSize(480, 640);
        view->setTab(c.tab);
        QCoreApplication::processEvents();
        ASSERT_TRUE(find<QScrollArea>(view.get(), "pageScroll")->verticalScrollBar()->isVisible())
            << c.widest;
        auto* piece = find<QWidget>(view.get(), c.widest);
        const QRect frame(piece->mapTo(view.get(), QPoint(0, 0)), piece->size());
        EXPECT_EQ(frame.left(), 22) << c.widest;
        EXPECT_EQ(view->width() - frame.right() - 1, 22) << c.widest;
    }
}

TEST_F(PanelTest, EveryLabelDrawsInTheColourItWasGiven) {
    auto view = makeView();
    for (SettingsView::Tab tab : SettingsView::allTabs) {
        view->setTab(tab);
        QCoreApplication::processEvents();
        for (QLabel* label : view->currentPage()->findChildren<QLabel*>()) {
            EXPECT_EQ(label->palette().color(label->foregroundRole()),
                      label->palette().color(QPalette::WindowText))
                << SettingsView::rawValue(tab).toStdString() << ": " << label->text().toStdString();
        }
    }
    view->setTab(SettingsView::Tab::settings);
    QLabel* subtitle = nullptr;
    for (QLabel* label : view->currentPage()->findChildren<QLabel*>()) {
        if (label->text() == "Includes the link, ready to send") {
            subtitle = label;
        }
    }
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->palette().color(subtitle->foregroundRole()), PanelStyle::tertiary());
}

TEST_F(PanelTest, ToolTipsAreDarkLikeThePanel) {
    auto view = makeView();
    auto* pause = find<QWidget>(view.get(), "pauseSwitch");
    QToolTip::showText(pause->mapToGlobal(pause->rect().center()), pause->toolTip(), pause);
    QWidget* tip = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QLabel") && widget->isVisible() &&
            widget->objectName() == "qtooltip_label") {
            tip = widget;
        }
    }
    ASSERT_NE(tip, nullptr);
    const QImage shot = tip->grab().toImage();
    const QColor corner = shot.pixelColor(2, shot.height() / 2);
    EXPECT_LT(corner.lightness(), 80) << corner.name().toStdString();
    QToolTip::hideText();
    // The tips' look stays with the tips: the scrolled page around the cards is as dark as ever.
    auto* viewport = find<QScrollArea>(view.get(), "pageScroll")->viewport();
    const QImage page = viewport->grab().toImage();
    EXPECT_LT(page.pixelColor(page.width() - 12, page.height() - 4).lightness(), 40);
}

TEST_F(PanelTest, LookPageCardsWriteAndSaveEveryTap) {
    auto view = makeView();
    auto* page = qobject_cast<LookPage*>(view->currentPage());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->positionCards().size(), 2);
    ASSERT_EQ(page->styleCards().size(), 9);
    ASSERT_EQ(page->themeCards().size(), 8);

    QTest::mouseClick(page->positionCards()[0], Qt::LeftButton);
    EXPECT_EQ(stored(AppSettings::barPositionKey), QVariant("top"));
    EXPECT_TRUE(page->positionCards()[0]->isSelected());
    EXPECT_FALSE(page->positionCards()[1]->isSelected());

    QTest::mouseClick(page->styleCards()[3], Qt::LeftButton);
    EXPECT_EQ(settings->animationStyle(), AnimationStyle::groove);
    EXPECT_EQ(stored(AppSettings::animationStyleKey), QVariant(rawValue(AnimationStyle::groove)));
    EXPECT_TRUE(page->styleCards()[3]->isSelected());
    for (StyleCard* card : page->styleCards()) {
        EXPECT_EQ(card->hasHotBadge(), card->style() == AnimationStyle::groove);
    }

    QTest::mouseClick(page->themeCards()[2], Qt::LeftButton);
    EXPECT_EQ(settings->theme(), Theme::builtIn()[2]);
    EXPECT_EQ(stored(AppSettings::themeKey), QVariant(Theme::builtIn()[2].id));
    EXPECT_TRUE(page->themeCards()[2]->isSelected());

    // The selected card saves again (the file is written whole).
    config.store().remove(AppSettings::barPositionKey);
    QTest::mouseClick(page->positionCards()[0], Qt::LeftButton);
    EXPECT_EQ(stored(AppSettings::barPositionKey), QVariant("top"));
}

TEST_F(PanelTest, ChoosingAThemeRecoloursEveryStylePreview) {
    std::vector<std::pair<AnimationStyle, QString>> drawn;
    SettingsView::Inputs inputs{.settings = *settings,
                                .keyCaptureRunning = true,
                                .stats = nullptr,
                                .onShare = {},
                                .themeStore = themes.get(),
                                .presets = {},
                                .services = services()};
    inputs.services.paintStyleSwatch = [&](QPainter&, const QRectF& rect, AnimationStyle style,
                                           const Theme& theme) {
        EXPECT_NEAR(rect.height(), 44, 0.5);
        drawn.emplace_back(style, theme.id);
    };
    SettingsView view(std::move(inputs));
    view.resize(480, 640);
    auto* page = qobject_cast<LookPage*>(view.currentPage());
    page->resize(480, page->sizeHint().height());

    QTest::mouseClick(page->themeCards()[4], Qt::LeftButton);
    drawn.clear();
    page->grab();
    ASSERT_EQ(drawn.size(), 9u);
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].first, AnimationStyles::allCases[i]);
        EXPECT_EQ(drawn[i].second, Theme::builtIn()[4].id);
    }
}

TEST_F(PanelTest, CatalogueThemesFollowTheBuiltInOnes) {
    config.store().set(ThemeStore::cacheKey,
                       QVariantMap{{"version", QVariant::fromValue<qint64>(3)},
                                   {"themes", QVariantList{QVariantMap{{"id", "lava"},
                                                                       {"name", "Lava"},
                                                                       {"hueBase", 10.0},
                                                                       {"hueSpan", 30.0},
                                                                       {"sat", 0.9},
                                                                       {"glow", 1.2}}}}});
    makeModels();
    auto view = makeView();
    auto* page = qobject_cast<LookPage*>(view->currentPage());
    ASSERT_EQ(page->themeCards().size(), 9);
    EXPECT_EQ(page->themeCards().last()->theme().id, "lava");
    EXPECT_EQ(page->themeCards().first()->theme(), Theme::builtIn().first());
}

TEST_F(PanelTest, SlidersSaveWhenADragStartsAndEndsOnly) {
    auto view = makeView();
    auto* page = qobject_cast<LookPage*>(view->currentPage());
    SliderRow* height = page->heightRow();
    settings->setHeightScale(0.5);
    settings->save();
    EXPECT_EQ(height->valueText(), "50%");

    drag(height->slider(), 0.5, 0.8, [&] {
        // Mid-drag: the setting moves, the file does not.
        EXPECT_NEAR(settings->heightScale(), 0.8, 1e-9);
        EXPECT_NEAR(stored(AppSettings::heightScaleKey).toDouble(), 0.5, 1e-9);
        EXPECT_NEAR(height->slider()->currentTint().hueF(), 0.52, 0.01);
    });
    EXPECT_NEAR(stored(AppSettings::heightScaleKey).toDouble(), 0.8, 1e-9);
    EXPECT_EQ(height->valueText(), "80%");

    // The floor of each slider.
    drag(height->slider(), 0.8, 0.0, [] {});
    EXPECT_NEAR(settings->heightScale(), 0.15, 1e-9);
    EXPECT_EQ(height->valueText(), "15%");
    drag(page->glowRow()->slider(), 0.7, 0.0, [] {});
    EXPECT_EQ(settings->glowIntensity(), 0.0);
    EXPECT_EQ(page->glowRow()->valueText(), "0%");
}

TEST_F(PanelTest, SliderTintRunsFromRedToBlue) {
    EXPECT_NEAR(SliderRow::hueTint(0.5).hueF(), 0.325, 0.005);
    EXPECT_NEAR(SliderRow::hueTint(0.8).hueF(), 0.52, 0.005);
    EXPECT_NEAR(SliderRow::hueTint(0.0).hueF(), 0.0, 0.005);
    EXPECT_NEAR(SliderRow::hueTint(1.0).hueF(), 0.65, 0.005);
}

TEST_F(PanelTest, SoundChipsSaveAndPreviewLeftToRight) {
    auto view = makeView();
    view->setTab(SettingsView::Tab::sound);
    auto* page = qobject_cast<SoundPage*>(view->currentPage());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->chips().size(), 15);
    EXPECT_FALSE(page->volumeRow()->isVisible());  // no sound by default

    struct Case {
        SoundStyle style;
        std::vector<double> positions;
    };
    const std::vector<Case> cases = {
        {SoundStyle::click, {0.5}},
        {SoundStyle::mechanical, {0.5}},
        {SoundStyle::scale, {0.15, 0.4, 0.65, 0.9}},
        {SoundStyle::chirp, {0.15, 0.4, 0.65, 0.9}},
        {SoundStyle::off, {0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.style).toStdString());
        played.clear();
        QTest::mouseClick(page->chips()[static_cast<int>(c.style)], Qt::LeftButton);
        EXPECT_EQ(stored(AppSettings::soundStyleKey), QVariant(rawValue(c.style)));
        EXPECT_TRUE(page->chips()[static_cast<int>(c.style)]->property("selected").toBool());
        ASSERT_EQ(delayed.size(), c.positions.size());
        for (size_t i = 0; i < delayed.size(); ++i) {
            EXPECT_NEAR(delayed[i].seconds, 0.12 * static_cast<double>(i), 1e-9);
        }
        // The volume is read when a note sounds, not when it was scheduled.
        settings->setSoundVolume(0.3);
        runDelayed();
        ASSERT_EQ(played.size(), c.positions.size());
        for (size_t i = 0; i < played.size(); ++i) {
            EXPECT_EQ(std::get<0>(played[i]), c.style);
            EXPECT_DOUBLE_EQ(std::get<1>(played[i]), c.positions[i]);
            EXPECT_DOUBLE_EQ(std::get<2>(played[i]), 0.3);
        }
        EXPECT_EQ(page->volumeRow()->isVisible(), c.style != SoundStyle::off);
    }
}

TEST_F(PanelTest, VolumeDragPlaysAndSavesAtStartAndEnd) {
    settings->setSoundStyle(SoundStyle::bell);
    settings->setSoundVolume(0.5);
    auto view = makeView();
    view->setTab(SettingsView::Tab::sound);
    auto* page = qobject_cast<SoundPage*>(view->currentPage());
    ASSERT_TRUE(page->volumeRow()->isVisible());
    drag(page->volumeRow()->slider(), 0.5, 0.9, [&] { EXPECT_EQ(played.size(), 1u); });
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0], std::make_tuple(SoundStyle::bell, 0.5, 0.5));
    EXPECT_EQ(std::get<0>(played[1]), SoundStyle::bell);
    EXPECT_NEAR(std::get<2>(played[1]), 0.9, 1e-9);
    EXPECT_NEAR(stored(AppSettings::soundVolumeKey).toDouble(), 0.9, 1e-9);
    drag(page->volumeRow()->slider(), 0.9, 0.0, [] {});
    EXPECT_NEAR(settings->soundVolume(), 0.05, 1e-9);
}

TEST_F(PanelTest, AlignmentTexts) {
    struct Case {
        double value;
        const char* width;
        const char* offset;
    };
    const std::vector<Case> cases = {
        {0.0, "0%", "Center"},  {0.004, "0%", "0%"},     {-0.004, "0%", "0%"},
        {0.15, "15%", "+15%"},  {-0.15, "-15%", "-15%"}, {0.85, "85%", "+85%"},
        {0.835, "83%", "+83%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyboardAlignSection::widthText(c.value), c.width) << c.value;
        EXPECT_EQ(KeyboardAlignSection::offsetText(c.value), c.offset) << c.value;
    }
    AppLanguage::overrideForTesting(true);
    EXPECT_EQ(KeyboardAlignSection::offsetText(0.0), "居中");
    EXPECT_FALSE(
        KeyboardAlignSection::widthText(std::numeric_limits<double>::infinity()).isEmpty());
    EXPECT_FALSE(KeyboardAlignSection::offsetText(std::nan("")).isEmpty());
}

TEST_F(PanelTest, SliderTextsReadTheValueOnTheSlidersStep) {
    // Values as a drag leaves them: the range's minimum plus a whole number of steps, with the
    // sum's rounding error in them.
    using Format = QString (*)(double);
    struct Case {
        double minimum;
        double step;
        int steps;
        Format format;
        const char* expected;
    };
    const Format percent = &SliderRow::percentText;
    const Format width = &KeyboardAlignSection::widthText;
    const Format offset = &KeyboardAlignSection::offsetText;
    const std::vector<Case> cases = {
        {0.15, 0.05, 15, percent, "90%"},                                    // height 0.9
        {0.15, 0.05, 0, percent, "15%"},   {0.0, 0.05, 18, percent, "90%"},  // glow 0.9
        {0.0, 0.05, 0, percent, "0%"},     {0.0, 0.05, 20, percent, "100%"},
        {0.6, 0.005, 60, width, "90%"},    {0.6, 0.005, 12, width, "66%"},
        {0.6, 0.005, 47, width, "83%"},    {0.6, 0.005, 50, width, "85%"},
        {-0.15, 0.005, 28, offset, "-1%"}, {-0.15, 0.005, 2, offset, "-14%"},
        {-0.15, 0.005, 29, offset, "0%"},  {-0.15, 0.005, 30, offset, "Center"},
        {-0.15, 0.005, 31, offset, "0%"},  {-0.15, 0.005, 32, offset, "+1%"},
        {-0.15, 0.005, 0, offset, "-15%"}, {-0.15, 0.005, 60, offset, "+15%"},
    };
    for (const Case& c : cases) {
        const double value = c.minimum + c.steps * c.step;
        SliderRow::Options options;
        options.minimum = c.minimum;
        options.step = c.step;
        options.read = [value] { return value; };
        options.format = c.format;
        SliderRow row(options);
        EXPECT_EQ(row.valueText(), c.expected) << c.minimum << " + " << c.steps << " x " << c.step;
        EXPECT_FALSE(row.valueText().startsWith("-0")) << value;
    }
}

TEST_F(PanelTest, AlignmentPreviewGeometry) {
    const double w = 400;
    auto g = KeyboardAlignPreview::geometry(0.075, 0.85, w);
    EXPECT_DOUBLE_EQ(g.left, 30);
    EXPECT_DOUBLE_EQ(g.right, 370);
    EXPECT_NEAR(g.q / w, 0.1685, 1e-9);
    EXPECT_NEAR(g.space / w, 0.5, 1e-9);
    EXPECT_NEAR(g.p / w, 0.6275, 1e-9);
    EXPECT_TRUE(g.leftMask);
    EXPECT_TRUE(g.rightMask);

    g = KeyboardAlignPreview::geometry(-0.1, 1.0, w);  // width 1.0, offset −0.1
    EXPECT_DOUBLE_EQ(g.left, 0);
    EXPECT_DOUBLE_EQ(g.span, w);
    EXPECT_FALSE(g.leftMask);
    EXPECT_NEAR(g.q, 0.11 * w, 1e-9);

    g = KeyboardAlignPreview::geometry(0.15, 0.9, w);  // width 0.9, offset 0.1
    EXPECT_NEAR(g.right, 1.05 * w, 1e-9);
    EXPECT_FALSE(g.rightMask);

    g = KeyboardAlignPreview::geometry(std::nan(""), 0.85, w);
    EXPECT_DOUBLE_EQ(g.left, 0);
}

TEST_F(PanelTest, PresetsHighlightWithinTheToleranceAndApply) {
    EXPECT_TRUE(KeyboardAlignSection::isPresetActive(0.85, 0, 0.85, 0));
    EXPECT_TRUE(KeyboardAlignSection::isPresetActive(0.8525, 0.002, 0.85, 0));
    EXPECT_FALSE(KeyboardAlignSection::isPresetActive(0.855, 0, 0.85, 0));  // one slider step
    EXPECT_FALSE(KeyboardAlignSection::isPresetActive(0.85, -0.005, 0.85, 0));

    auto view = makeView();
    view->setTab(SettingsView::Tab::settings);
    auto* page = qobject_cast<SettingsPage*>(view->currentPage());
    KeyboardAlignSection* section = page->keyboardAlignSection();
    const auto& buttons = section->presetButtons();
    ASSERT_EQ(buttons.size(), 4);
    auto active = [&] {
        std::vector<bool> result;
        for (QAbstractButton* b : buttons) {
            result.push_back(b->property("active").toBool());
        }
        return result;
    };
    EXPECT_EQ(active(), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(section->offsetRow()->valueText(), "Center");

    QTest::mouseClick(buttons[1], Qt::LeftButton);  // 16" and 15" share 82 %
    EXPECT_EQ(active(), (std::vector<bool>{false, true, true, false}));
    EXPECT_NEAR(stored(AppSettings::keyboardWidthKey).toDouble(), 0.82, 1e-9);

    settings->setKeyboardOffset(0.1);
    QTest::mouseClick(section->resetButton(), Qt::LeftButton);
    EXPECT_EQ(active(), (std::vector<bool>{true, false, false, false}));
    EXPECT_NEAR(stored(AppSettings::keyboardWidthKey).toDouble(), 0.85, 1e-9);
    EXPECT_NEAR(stored(AppSettings::keyboardOffsetKey).toDouble(), 0.0, 1e-9);

    drag(section->widthRow()->slider(), 0.85, 0.9,
         [&] { EXPECT_NEAR(stored(AppSettings::keyboardWidthKey).toDouble(), 0.85, 1e-9); });
    EXPECT_NEAR(settings->keyboardWidth(), 0.9, 1e-9);
    EXPECT_NEAR(stored(AppSettings::keyboardWidthKey).toDouble(), 0.9, 1e-9);
}

TEST_F(PanelTest, GeneralSwitchesSaveAndLoginShowsWhatTheSystemDid) {
    auto view = makeView();
    view->setTab(SettingsView::Tab::settings);
    GeneralSection* general = qobject_cast<SettingsPage*>(view->currentPage())->generalSection();

    struct Case {
        ToggleSwitch* toggle;
        const char* key;
    };
    for (const Case& c :
         std::vector<Case>{{general->showCountSwitch(), AppSettings::showStatsInMenuBarKey},
                           {general->hideInFullScreenSwitch(), AppSettings::hideInFullScreenKey},
                           {general->showPanelSwitch(), AppSettings::showPanelOnLaunchKey}}) {
        SCOPED_TRACE(c.key);
        const bool before = c.toggle->isChecked();
        QTest::mouseClick(c.toggle, Qt::LeftButton);
        EXPECT_EQ(stored(c.key), QVariant(!before));
        EXPECT_EQ(c.toggle->isChecked(), !before);
    }

    EXPECT_FALSE(general->launchAtLoginSwitch()->isChecked());
    QTest::mouseClick(general->launchAtLoginSwitch(), Qt::LeftButton);
    EXPECT_TRUE(loginItem);
    EXPECT_TRUE(general->launchAtLoginSwitch()->isChecked());

    loginRefused = true;
    QTest::mouseClick(general->launchAtLoginSwitch(), Qt::LeftButton);
    EXPECT_TRUE(general->launchAtLoginSwitch()->isChecked());  // the system kept it on
}

TEST_F(PanelTest, LaunchAtLoginIsReadWhenTheSectionAppears) {
    loginItem = true;
    auto view = makeView();
    view->setTab(SettingsView::Tab::settings);
    EXPECT_TRUE(qobject_cast<SettingsPage*>(view->currentPage())
                    ->generalSection()
                    ->launchAtLoginSwitch()
                    ->isChecked());
}

TEST_F(PanelTest, CopyingARecommendationShowsItFor2Point4Seconds) {
    for (int i = 0; i < 10'000; ++i) {
        stats->recordKeystroke();
    }
    auto view = makeView();
    view->setTab(SettingsView::Tab::settings);
    ShareSection* share = qobject_cast<SettingsPage*>(view->currentPage())->shareSection();
    EXPECT_FALSE(share->copiedLabel()->isVisibleTo(view.get()));

    QTest::mouseClick(share->copyButton(), Qt::LeftButton);
    ASSERT_EQ(copied.size(), 1);
    EXPECT_TRUE(copied[0].contains("10,000"));
    EXPECT_TRUE(copied[0].endsWith("\n\n" + QString::fromUtf8(BuildConfig::siteLink)));
    EXPECT_EQ(share->titleText(), "Copied!");
    EXPECT_TRUE(share->copiedLabel()->isVisibleTo(view.get()));
    EXPECT_EQ(share->copiedLabel()->text(), copied[0]);
    ASSERT_EQ(delayed.size(), 1u);
    EXPECT_DOUBLE_EQ(delayed[0].seconds, 2.4);

    runDelayed();
    EXPECT_EQ(share->titleText(), "Copy a recommendation");
    EXPECT_FALSE(share->copiedLabel()->isVisibleTo(view.get()));
    EXPECT_EQ(view->copiedText(), copied[0]);

    // A closed panel drops its pending reset.
    QTest::mouseClick(share->copyButton(), Qt::LeftButton);
    view.reset();
    runDelayed();
}

TEST_F(PanelTest, StatsCardShowsCompactFiguresAndFollowsTheStatistics) {
    for (int i = 0; i < 12'345; ++i) {
        stats->recordKeystroke();
    }
    auto view = makeView();
    auto* card = view->findChild<StatsCard*>();
    ASSERT_NE(card, nullptr);
    // The streak waits for the next day change.
    EXPECT_EQ(card->figureTexts(), (QStringList{"12.3K", "12345", "0", "12.3K"}));
    stats->recordKeystroke();
    EXPECT_EQ(card->figureTexts()[1], "12346");  // per minute: plain digits, no grouping
    EXPECT_EQ(card->chart()->days().last().count, 12'346);

    AppLanguage::overrideForTesting(true);
    auto chinese = makeView();
    EXPECT_EQ(chinese->findChild<StatsCard*>()->figureTexts()[0], "1.2万");
}

TEST_F(PanelTest, WithoutStatisticsTheLookPageStartsWithPosition) {
    auto view = makeView(true, false);
    EXPECT_EQ(view->findChild<StatsCard*>(), nullptr);
    EXPECT_NE(view->findChild<QWidget*>("positionSection"), nullptr);
    // The share section then copies a text for 0 keys.
    view->setTab(SettingsView::Tab::settings);
    QTest::mouseClick(
        qobject_cast<SettingsPage*>(view->currentPage())->shareSection()->copyButton(),
        Qt::LeftButton);
    ASSERT_EQ(copied.size(), 1);
    EXPECT_TRUE(copied[0].contains(QRegularExpression("(^| )0 ")));
}

// How much ink a line of text leaves: the sum of its coverage over a transparent image.
double inkOf(const QFont& font, const QString& text) {
    QImage image(400, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QPointF(4, 60), text);
    }
    double ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ink += qAlpha(image.pixel(x, y));
        }
    }
    return ink;
}

TEST(PanelFonts, ChineseBoldIsDrawnBoldInThePanelAndOnThePoster) {
    QImage poster(1080, 1440, QImage::Format_ARGB32_Premultiplied);
    poster.setDevicePixelRatio(3);
    struct Case {
        const char* where;
        std::function<QFont(QFont::Weight)> font;
    };
    const std::vector<Case> cases = {
        {"panel", [](QFont::Weight weight) { return PanelStyle::font(24, weight); }},
        {"poster", [&poster](QFont::Weight weight) {
             return ShareCardView::posterFont(&poster, 24, weight);
         }}};
    const QString chinese = QStringLiteral("外观设置打字统计");
    for (const Case& c : cases) {
        for (QFont::Weight bold : {QFont::DemiBold, QFont::Bold}) {
            const double regular = inkOf(c.font(QFont::Normal), chinese);
            ASSERT_GT(regular, 0) << c.where;
            EXPECT_GT(inkOf(c.font(bold), chinese), regular * 1.2)
                << c.where << " at weight " << bold;
        }
        // Digits and Latin letters keep their own bold face.
        EXPECT_GT(inkOf(c.font(QFont::Bold), QStringLiteral("12 345 Look")),
                  inkOf(c.font(QFont::Normal), QStringLiteral("12 345 Look")) * 1.2)
            << c.where;
    }
}

TEST(WeekChartTest, BarHeightsTooltipsAndLabels) {
    EXPECT_EQ(WeekChart::peak({}), 1);
    EXPECT_EQ(WeekChart::peak({{QDateTime(), 0}, {QDateTime(), 0}}), 1);
    EXPECT_EQ(WeekChart::peak({{QDateTime(), 3}, {QDateTime(), 9}}), 9);
    struct Case {
        qint64 count;
        qint64 peak;
        double height;
    };
    for (const Case& c :
         std::vector<Case>{{0, 1, 2}, {10, 10, 33}, {5, 10, 16.5}, {1, 100, 2}, {0, 7, 2}}) {
        EXPECT_DOUBLE_EQ(WeekChart::barHeight(c.count, c.peak, 33), c.height)
            << c.count << "/" << c.peak;
    }
    AppLanguage::overrideForTesting(true);
    EXPECT_EQ(WeekChart::tooltipText(5), "5 次");
    AppLanguage::overrideForTesting(false);
    EXPECT_EQ(WeekChart::tooltipText(5), "5 keys");
    EXPECT_EQ(WeekChart::weekdayLabel(QDate(2026, 3, 9)), "Mon");

    // Fewer rows than seven: one column each, the last still today.
    WeekChart chart({{QDate(2026, 3, 9).startOfDay(), 4}, {QDate(2026, 3, 10).startOfDay(), 8}});
    chart.resize(100, 46);
    EXPECT_NEAR(chart.barRect(1).height(), 46 - WeekChart::kLabelHeight - WeekChart::kLabelSpacing,
                1e-9);
    EXPECT_EQ(chart.columnAt(QPoint(90, 10)), 1);
}

}  // namespace

namespace {

// Tab shows where the keyboard focus went; a click does not, and ends a ring Tab showed.
TEST_F(PanelTest, TabShowsAFocusRingAndAClickDoesNot) {
    auto view = makeView();
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    KeyboardFocusRing* ring = view->focusRing();
    ASSERT_NE(ring, nullptr);
    const QImage before = view->grab().toImage();

    QList<QWidget*> buttons;
    for (QWidget* button : view->findChildren<QWidget*>()) {
        if (button->isVisible() && button->focusPolicy() & Qt::TabFocus) {
            buttons.append(button);
        }
    }
    ASSERT_GE(buttons.size(), 2) << "nothing in the panel takes the keyboard focus";

    buttons.last()->setFocus(Qt::MouseFocusReason);
    buttons[0]->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), buttons[0]);
    EXPECT_EQ(ring->target(), buttons[0]);
    ASSERT_NE(ring->ring(), nullptr);
    EXPECT_TRUE(ring->ring()->isVisible());
    const QRect around(ring->ring()->mapTo(view.get(), QPoint(0, 0)), ring->ring()->size());
    const QRect button(buttons[0]->mapTo(view.get(), QPoint(0, 0)), buttons[0]->size());
    EXPECT_TRUE(around.contains(button)) << "the ring does not surround its control";
    EXPECT_NE(view->grab().toImage(), before) << "the focus moved and no pixel changed";

    buttons[1]->setFocus(Qt::BacktabFocusReason);
    EXPECT_EQ(ring->target(), buttons[1]);
    EXPECT_TRUE(ring->ring()->isVisible());

    buttons[0]->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(ring->target(), nullptr);
    EXPECT_FALSE(ring->ring()->isVisible());
}

}  // namespace

namespace {

// The keyboard walks the panel the way it reads: every control of every page is a Tab stop,
// grids and the tab bar answer the arrow keys, and the focus ring shows only for the keyboard.
class PanelKeyboardTest : public PanelTest {
  protected:
    std::unique_ptr<SettingsView> openActive(SettingsView::Tab tab) {
        settings->setSoundStyle(SoundStyle::click);  // the volume row shows
        auto view = makeView();
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        view->setTab(tab);
        QApplication::processEvents();  // the new page is laid out
        view->setFocus(Qt::OtherFocusReason);
        return view;
    }

    static QWidget* focused() { return QApplication::focusWidget(); }
    static QString focusedName() { return focused() ? focused()->objectName() : QString(); }

    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = focused();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    }

    static QStringList names(const QString& prefix, const QStringList& raws) {
        QStringList result;
        for (const QString& raw : raws) {
            result.append(prefix + raw);
        }
        return result;
    }

    static QStringList expectedOrder(SettingsView::Tab tab) {
        QStringList order = {"pauseSwitch", "tab-look", "tab-sound", "tab-hotkeys", "tab-settings"};
        switch (tab) {
            case SettingsView::Tab::look: {
                QStringList styles;
                for (AnimationStyle style : AnimationStyles::allCases) {
                    styles.append(rawValue(style));
                }
                order << "shareButton"
                      << "position-top"
                      << "position-bottom" << names("style-", styles)
                      << names("theme-", {"0", "1", "2", "3", "4", "5", "6", "7"}) << "heightSlider"
                      << "glowSlider";
                break;
            }
            case SettingsView::Tab::sound: {
                QStringList sounds;
                for (SoundStyle sound : SoundStyles::allCases) {
                    sounds.append(rawValue(sound));
                }
                order << names("chip-", sounds) << "volumeSlider";
                break;
            }
            case SettingsView::Tab::hotkeys:
                for (HotKeyAction action : HotKeyActions::allCases) {
                    order << "keyField-" + rawValue(action) << "removeButton-" + rawValue(action);
                }
                order << "resetAllButton";
                break;
            case SettingsView::Tab::settings:
                order << "widthSlider"
                      << "offsetSlider" << names("preset-", {"0", "1", "2", "3"})
                      << "resetAlignmentButton"
                      << "copyRecommendationButton"
                      << "launchAtLoginSwitch"
                      << "showCountSwitch"
                      << "hideInFullScreenSwitch"
                      << "showPanelSwitch";
                break;
        }
        order << "quitButton";
        return order;
    }
};

TEST_F(PanelKeyboardTest, TabAndShiftTabVisitEveryControlOfEveryPageInReadingOrder) {
    for (SettingsView::Tab tab : SettingsView::allTabs) {
        SCOPED_TRACE(SettingsView::rawValue(tab).toStdString());
        auto view = openActive(tab);
        const QStringList expected = expectedOrder(tab);
        QStringList visited;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QTest::keyClick(focused() ? focused() : view.get(), Qt::Key_Tab);
            visited.append(focusedName());
        }
        EXPECT_EQ(visited, expected);
        press(Qt::Key_Tab);
        EXPECT_EQ(focusedName(), expected.first()) << "Tab past the last control starts over";

        QStringList backwards;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            press(Qt::Key_Backtab, Qt::ShiftModifier);
            backwards.prepend(focusedName());
        }
        EXPECT_EQ(backwards, expected) << "Shift+Tab walks the same way back";
        EXPECT_FALSE(view->findChild<QScrollArea*>("pageScroll")->focusPolicy() & Qt::TabFocus)
            << "the scroll area around the page is no Tab stop";
    }
}

TEST_F(PanelKeyboardTest, ArrowKeysMoveWithinTheTabBarAndTheGrids) {
    const auto style = [](int i) {
        return "style-" + rawValue(AnimationStyles::allCases[static_cast<size_t>(i)]);
    };
    const auto chip = [](int i) {
        return "chip-" + rawValue(SoundStyles::allCases[static_cast<size_t>(i)]);
    };
    struct Case {
        SettingsView::Tab page;
        QString from;
        int key;
        QString to;
        SettingsView::Tab pageAfter;
    };
    using T = SettingsView::Tab;
    const std::vector<Case> cases = {
        {T::look, "tab-look", Qt::Key_Right, "tab-sound", T::sound},
        {T::sound, "tab-sound", Qt::Key_Left, "tab-look", T::look},
        {T::look, "tab-look", Qt::Key_End, "tab-settings", T::settings},
        {T::look, "tab-look", Qt::Key_Left, "tab-look", T::look},  // the edge holds
        {T::look, "position-top", Qt::Key_Right, "position-bottom", T::look},
        {T::look, style(0), Qt::Key_Right, style(1), T::look},
        {T::look, style(1), Qt::Key_Down, style(4), T::look},
        {T::look, style(7), Qt::Key_Up, style(4), T::look},
        {T::look, style(8), Qt::Key_Down, style(8), T::look},
        {T::look, "theme-0", Qt::Key_Down, "theme-4", T::look},
        {T::look, "theme-3", Qt::Key_Right, "theme-4", T::look},  // reading order goes on
        {T::sound, chip(0), Qt::Key_Down, chip(5), T::sound},
        {T::sound, chip(14), Qt::Key_Home, chip(0), T::sound},
        {T::settings, "preset-0", Qt::Key_Right, "preset-1", T::settings},
        {T::settings, "preset-3", Qt::Key_Left, "preset-2", T::settings},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.from + " key " + QString::number(c.key, 16)).toStdString());
        auto view = openActive(c.page);
        QWidget* start = view->findChild<QWidget*>(c.from);
        ASSERT_NE(start, nullptr);
        start->setFocus(Qt::TabFocusReason);
        press(c.key);
        EXPECT_EQ(focusedName(), c.to);
        EXPECT_EQ(view->tab(), c.pageAfter);
        ASSERT_NE(view->focusRing()->ring(), nullptr);
        EXPECT_TRUE(view->focusRing()->ring()->isVisible()) << "an arrow key is the keyboard too";
    }
}

TEST_F(PanelKeyboardTest, KeysPressControlsStepSlidersAndChangePages) {
    auto view = openActive(SettingsView::Tab::look);
    auto* bottom = find<QWidget>(view.get(), "position-bottom");
    bottom->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    EXPECT_EQ(settings->barPosition(), BarPosition::bottom);
    find<QWidget>(view.get(), "position-top")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    EXPECT_EQ(settings->barPosition(), BarPosition::top);
    EXPECT_EQ(stored(AppSettings::barPositionKey).toString(), "top");

    // A key held on a slider is one edit, saved when it starts and when it ends, like a drag.
    settings->setHeightScale(0.5);
    settings->save();
    auto* height = find<PanelSlider>(view.get(), "heightSlider");
    height->setFocus(Qt::TabFocusReason);
    QTest::keyPress(height, Qt::Key_Right);
    // The key's auto-repeat: a release and a press flagged as repeated.
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(height, &repeatRelease);
    QKeyEvent repeatPress(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(height, &repeatPress);
    EXPECT_NEAR(settings->heightScale(), 0.6, 1e-9);
    EXPECT_NEAR(stored(AppSettings::heightScaleKey).toDouble(), 0.5, 1e-9);
    QTest::keyRelease(height, Qt::Key_Right);
    EXPECT_NEAR(stored(AppSettings::heightScaleKey).toDouble(), 0.6, 1e-9);
    QTest::keyClick(height, Qt::Key_Home);
    EXPECT_NEAR(settings->heightScale(), 0.15, 1e-9) << "Home goes to the slider's minimum";
    QTest::keyClick(height, Qt::Key_PageUp);
    EXPECT_NEAR(settings->heightScale(), 0.25, 1e-9);
    EXPECT_NEAR(stored(AppSettings::heightScaleKey).toDouble(), 0.25, 1e-9);

    find<QWidget>(view.get(), "pauseSwitch")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    EXPECT_TRUE(settings->isPaused());

    // Ctrl+Tab and Ctrl+Shift+Tab go round the pages from wherever the focus is; the keyboard
    // goes on from the tab of the new page.
    const std::vector<std::pair<bool, SettingsView::Tab>> steps = {
        {true, SettingsView::Tab::sound},     {true, SettingsView::Tab::hotkeys},
        {true, SettingsView::Tab::settings},  {true, SettingsView::Tab::look},
        {false, SettingsView::Tab::settings}, {false, SettingsView::Tab::hotkeys},
    };
    find<QWidget>(view.get(), "glowSlider")->setFocus(Qt::TabFocusReason);
    for (const auto& [forward, expected] : steps) {
        if (forward) {
            press(Qt::Key_Tab, Qt::ControlModifier);
        } else {
            press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        }
        EXPECT_EQ(view->tab(), expected);
        EXPECT_EQ(focusedName(), "tab-" + SettingsView::rawValue(expected));
    }
}

TEST_F(PanelKeyboardTest, TheRingShowsForTheKeyboardOnlyAndIsNotCutByARow) {
    auto view = openActive(SettingsView::Tab::settings);
    KeyboardFocusRing* ring = view->focusRing();
    auto* preset = find<QWidget>(view.get(), "preset-1");
    preset->setFocus(Qt::TabFocusReason);
    ASSERT_NE(ring->ring(), nullptr);
    ASSERT_TRUE(ring->ring()->isVisible());
    QWidget* ringParent = ring->ring()->parentWidget();
    const QRect around = ring->ring()->geometry();
    const QRect control(preset->mapTo(ringParent, QPoint(0, 0)), preset->size());
    EXPECT_TRUE(around.contains(control));
    EXPECT_LT(around.top(), control.top()) << "the ring stands outside the preset";
    EXPECT_TRUE(ringParent->rect().contains(around))
        << "the ring's parent cuts it: " << around.top() << " " << around.bottom();

    // Drawn: the ring's cyan is there after Tab, and gone after a click.
    const auto cyanPixels = [&] {
        const QImage shot = view->grab().toImage();
        int count = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                count += c.blue() > 200 && c.green() > 170 && c.red() < 140;
            }
        }
        return count;
    };
    const int withRing = cyanPixels();

    // A click anywhere in the panel ends the ring, even where no control takes the focus.
    QTest::mouseClick(find<QWidget>(view.get(), "keyboardAlignSection"), Qt::LeftButton, {},
                      QPoint(2, 2));
    EXPECT_FALSE(ring->ring()->isVisible());
    QTest::mouseClick(preset, Qt::LeftButton);
    EXPECT_EQ(focused(), preset);
    EXPECT_FALSE(ring->ring()->isVisible()) << "a click gives the focus without the ring";
    // The ring is some 2 × (width + height) pixels of cyan; the sliders' cyan stays.
    EXPECT_GT(withRing - cyanPixels(), 2 * (preset->width() + preset->height()));
}

// Every clickable thing answers the pointer: its pixels with the pointer over it differ from
// those without, and come back when the pointer leaves.
TEST_F(PanelKeyboardTest, EveryClickableThingHasAHoverLook) {
    struct Case {
        SettingsView::Tab page;
        QString name;
    };
    using T = SettingsView::Tab;
    const std::vector<Case> cases = {
        {T::look, "tab-sound"},
        {T::look, "tab-look"},
        {T::look, "pauseSwitch"},
        {T::look, "shareButton"},
        {T::look, "position-bottom"},
        {T::look, "position-top"},
        {T::look, "style-" + rawValue(AnimationStyle::groove)},
        {T::look, "theme-2"},
        {T::look, "heightSlider"},
        {T::look, "quitButton"},
        {T::sound, "chip-" + rawValue(SoundStyle::click)},
        {T::sound, "chip-" + rawValue(SoundStyle::bell)},
        {T::hotkeys, "keyField-togglePanel"},
        {T::hotkeys, "removeButton-nextStyle"},
        {T::hotkeys, "resetAllButton"},
        {T::settings, "preset-1"},
        {T::settings, "preset-0"},
        {T::settings, "resetAlignmentButton"},
        {T::settings, "copyRecommendationButton"},
        {T::settings, "showCountSwitch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        auto view = openActive(c.page);
        QWidget* control = view->findChild<QWidget*>(c.name);
        ASSERT_NE(control, nullptr);
        const QImage plain = control->grab().toImage();
        QEnterEvent enter(QPointF(2, 2), control->mapToGlobal(QPointF(2, 2)),
                          control->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(control, &enter);
        const QImage hovered = control->grab().toImage();
        EXPECT_NE(hovered, plain);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(control, &leave);
        EXPECT_EQ(control->grab().toImage(), plain);
    }
}

}  // namespace
