#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "base/Localization.h"
#include "model/AppSettings.h"
#include "model/ThemeStore.h"
#include "model/TypingStats.h"
#include "platform/shell/WindowManagerHints.h"
#include "share/ShareCardWindowController.h"
#include "share/SharePickers.h"
#include "share/SharePreview.h"
#include "support/FakeAppServices.h"
#include "support/FakeClock.h"
#include "support/FakeHttpFetcher.h"
#include "support/TempConfig.h"

namespace {

class ShareWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AppLanguage::overrideForTesting(false);
        const QJsonObject dusk{{"id", "dusk"},  {"name", "Dusk"}, {"hueBase", 20},
                               {"hueSpan", 40}, {"sat", 0.5},     {"glow", 1.3}};
        m_config.store().set(
            ThemeStore::cacheKey,
            QVariantMap{{"version", qint64(1)}, {"themes", QJsonArray{dusk}.toVariantList()}});
        m_catalogue = std::make_unique<ThemeStore>(m_config.store(), m_fetcher);
        m_settings = std::make_unique<AppSettings>(m_config.store(), *m_catalogue);
        m_settings->setAnimationStyle(AnimationStyle::blossom);
        m_stats = std::make_unique<TypingStats>(m_config.store(), m_clock);
    }
    void TearDown() override {
        closeAll();
        SharePreview::saveLocationChooser() = m_originalChooser;
    }

    static void closeAll() {
        if (auto* controller = ShareCardWindowController::current()) {
            controller->window()->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static QList<QWidget*> visibleShareWindows() {
        QList<QWidget*> windows;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == "shareWindow" && widget->isVisible()) {
                windows.append(widget);
            }
        }
        return windows;
    }

    SharePreview& open() {
        ShareCardWindowController::show(*m_stats, *m_settings);
        EXPECT_NE(ShareCardWindowController::current(), nullptr);
        return *ShareCardWindowController::current()->preview();
    }

    TempConfig m_config;
    FakeClock m_clock;
    FakeHttpFetcher m_fetcher;
    std::unique_ptr<ThemeStore> m_catalogue;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<TypingStats> m_stats;
    SharePreview::SaveLocationChooser m_originalChooser = SharePreview::saveLocationChooser();
};

}  // namespace

TEST_F(ShareWindowTest, OpensOnceWithTheSettingsStyleAndTheme) {
    SharePreview& first = open();
    EXPECT_EQ(first.style(), AnimationStyle::blossom);
    EXPECT_EQ(first.theme(), m_settings->theme());
    EXPECT_EQ(first.renderCount(), 1);
    ASSERT_TRUE(first.image());
    EXPECT_EQ(first.window()->windowTitle(), "Share Today's Typing");
    EXPECT_EQ(first.width(), 424);
    first.setStyle(AnimationStyle::meteor);

    QPointer<QWidget> firstWindow = first.window();
    SharePreview& second = open();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstWindow.isNull());
    EXPECT_EQ(visibleShareWindows().size(), 1);
    EXPECT_EQ(visibleShareWindows().value(0), second.window());
    // A new window starts again from the settings.
    EXPECT_EQ(second.style(), AnimationStyle::blossom);

    second.window()->close();
    EXPECT_EQ(ShareCardWindowController::current(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(visibleShareWindows().isEmpty());
}

TEST_F(ShareWindowTest, PickingReRendersOnceAndLeavesTheSettingsAlone) {
    SharePreview& preview = open();
    const int before = preview.renderCount();

    auto chips = preview.findChildren<StyleChip*>();
    ASSERT_EQ(chips.size(), 9);
    EXPECT_EQ(chips[0]->style(), AnimationStyle::equalizer);
    EXPECT_TRUE(chips[5]->isSelected());  // blossom
    QTest::mouseClick(chips[2], Qt::LeftButton);
    EXPECT_EQ(preview.style(), AnimationStyle::flow);
    EXPECT_EQ(preview.renderCount(), before + 1);
    EXPECT_TRUE(chips[2]->isSelected());
    EXPECT_FALSE(chips[5]->isSelected());
    QTest::mouseClick(chips[2], Qt::LeftButton);  // the same style again
    EXPECT_EQ(preview.renderCount(), before + 1);

    auto swatches = preview.findChildren<ColorSwatch*>();
    ASSERT_EQ(swatches.size(), 9);  // eight built in, then the catalogue's
    EXPECT_EQ(swatches[0]->theme(), Theme::builtIn()[0]);
    EXPECT_EQ(swatches[8]->theme().id, "dusk");
    QTest::mouseClick(swatches[8], Qt::LeftButton);
    EXPECT_EQ(preview.theme().id, "dusk");
    EXPECT_EQ(preview.renderCount(), before + 2);
    int ringed = 0;
    for (ColorSwatch* swatch : swatches) {
        ringed += swatch->isSelected() ? 1 : 0;
    }
    EXPECT_EQ(ringed, 1);
    EXPECT_TRUE(swatches[8]->isSelected());

    EXPECT_EQ(m_settings->animationStyle(), AnimationStyle::blossom);
    EXPECT_EQ(m_settings->theme(), Theme::builtIn()[0]);
}

TEST_F(ShareWindowTest, StyleStripScrollsByWheelAndKeyboardAndShowsThatItScrolls) {
    SharePreview& preview = open();
    QApplication::setActiveWindow(preview.window());
    QCoreApplication::processEvents();
    auto* strip = preview.findChild<PickerStrip*>("styleStrip");
    ASSERT_NE(strip, nullptr);
    QScrollBar* bar = strip->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);  // nine styles do not fit the window's width

    bar->setValue(0);
    EXPECT_FALSE(strip->hasMoreLeft());
    EXPECT_TRUE(strip->hasMoreRight());
    // The faded end: the strip's last column is (nearly) the window's background.
    const QImage shot = strip->grab().toImage();
    const QColor end = shot.pixelColor(shot.width() - 1, shot.height() / 2 - 8);
    EXPECT_LT(std::abs(end.red() - 15) + std::abs(end.green() - 17) + std::abs(end.blue() - 26), 24)
        << end.name().toStdString();

    // An ordinary wheel, one notch down, moves the strip along.
    const QPointF at = strip->viewport()->rect().center();
    QWheelEvent wheel(at, strip->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(strip->viewport(), &wheel);
    EXPECT_GT(bar->value(), 0);
    EXPECT_TRUE(strip->hasMoreLeft());

    // Arrows walk the chips and keep the focused one in view; Return picks it.
    const auto chips = preview.findChildren<StyleChip*>();
    ASSERT_EQ(chips.size(), 9);
    EXPECT_EQ(preview.window()->focusWidget(), chips[5]);  // the window's style, blossom
    EXPECT_FALSE(PickerStrip::showsFocusRing(chips[5]));   // until the keyboard moves it
    chips[0]->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(preview.window()->focusWidget(), chips[0]);
    EXPECT_EQ(bar->value(), 0);
    for (int i = 1; i < chips.size(); ++i) {
        QTest::keyClick(chips[i - 1], Qt::Key_Right);
        EXPECT_EQ(preview.window()->focusWidget(), chips[i]) << i;
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_FALSE(strip->hasMoreRight());
    EXPECT_TRUE(PickerStrip::showsFocusRing(chips[8]));
    const int renders = preview.renderCount();
    QTest::keyClick(chips[8], Qt::Key_Return);
    EXPECT_EQ(preview.style(), AnimationStyle::catpaw);
    EXPECT_EQ(preview.renderCount(), renders + 1);
    QTest::keyClick(chips[8], Qt::Key_Left);
    EXPECT_EQ(preview.window()->focusWidget(), chips[7]);
}

TEST_F(ShareWindowTest, CopyPutsThePosterOnTheClipboardAndConfirmsFor1600Ms) {
    FakeScheduler scheduler;
    Scheduler* const standard = SharePreview::copiedResetScheduler();
    SharePreview::copiedResetScheduler() = &scheduler;
    SharePreview& preview = open();
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(preview.copyButtonText(), "Copy Image");

    preview.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(1080, 1440));
    EXPECT_TRUE(preview.copied());
    EXPECT_EQ(preview.copyButtonText(), "Copied");
    EXPECT_EQ(scheduler.pendingDelays(), std::vector<double>{1.6});

    // A second copy 1 s later does not extend the first one's confirmation.
    scheduler.advance(1.0);
    EXPECT_TRUE(preview.copied());
    preview.copy();
    scheduler.advance(0.59);
    EXPECT_TRUE(preview.copied());
    scheduler.advance(0.02);
    EXPECT_FALSE(preview.copied());
    EXPECT_EQ(preview.copyButtonText(), "Copy Image");
    SharePreview::copiedResetScheduler() = standard;
}

TEST_F(ShareWindowTest, SaveWritesAPngUnderTheChosenName) {
    SharePreview& preview = open();
    QTemporaryDir folder;
    QString proposed;
    QString answer;
    SharePreview::saveLocationChooser() = [&](QWidget*, const QString& suggestion) {
        proposed = suggestion;
        return answer;
    };
    const QString caption = preview.captionText();
    EXPECT_EQ(caption, QString::fromUtf8("1080 × 1440 · Perfect for Instagram & stories"));

    answer.clear();  // cancelled
    preview.save();
    EXPECT_EQ(QFileInfo(proposed).fileName(),
              "Clackwave-" + QDate::currentDate().toString("yyyyMMdd") + ".png");
    EXPECT_EQ(preview.captionText(), caption);
    EXPECT_FALSE(preview.savedPath());

    answer = folder.filePath("poster");  // typed without the suffix
    preview.save();
    const QString written = folder.filePath("poster.png");
    ASSERT_TRUE(QFileInfo::exists(written));
    QImageReader reader(written);
    EXPECT_EQ(reader.format(), "png");
    EXPECT_EQ(reader.read().size(), QSize(1080, 1440));
    EXPECT_EQ(preview.captionText(), "Saved to poster.png");
}

TEST_F(ShareWindowTest, CatalogueUpdateRedrawsTheColourRow) {
    SharePreview& preview = open();
    EXPECT_EQ(preview.findChildren<ColorSwatch*>().size(), 9);

    QJsonArray themes;
    for (const char* id : {"a", "b"}) {
        themes.append(QJsonObject{
            {"id", id}, {"name", id}, {"hueBase", 1}, {"hueSpan", 2}, {"sat", 0.5}, {"glow", 1}});
    }
    std::optional<ThemeStore::RefreshResult> result;
    m_catalogue->refresh(ThemeStore::feedURL(), [&](ThemeStore::RefreshResult r) { result = r; });
    ASSERT_TRUE(m_fetcher.answer(FakeHttpFetcher::ok(
        QJsonDocument(QJsonObject{{"version", 2}, {"themes", themes}}).toJson())));
    EXPECT_EQ(result, ThemeStore::RefreshResult::updated);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const auto swatches = preview.findChildren<ColorSwatch*>();
    ASSERT_EQ(swatches.size(), 10);
    EXPECT_EQ(swatches[8]->theme().id, "a");
    EXPECT_EQ(swatches[9]->theme().id, "b");
    EXPECT_TRUE(swatches[0]->isSelected());
}

// The save dialog starts in the Pictures folder the user dirs name, else home: never in the
// working directory, where Qt's dialog lands when it is handed a folder that does not exist.
TEST(ShareSaveFolderTest, PicturesWhereItExistsElseHome) {
    struct Case {
        const char* name;
        const char* userDirsLine;  // written to user-dirs.dirs; null for no file
        const char* existing;      // made under home; null for none
        const char* expected;      // under home; "" for home itself
    };
    const std::vector<Case> cases = {
        {"named and present", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", "Bilder", "Bilder"},
        {"named but never made", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", nullptr, ""},
        {"not named, the usual folder present", nullptr, "Pictures", "Pictures"},
        {"not named and absent", nullptr, nullptr, ""},
    };
    const QByteArray home = qgetenv("HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    for (const Case& c : cases) {
        QTemporaryDir root;
        const QString homeDir = root.filePath("home");
        const QString configDir = root.filePath("config");
        QDir().mkpath(homeDir);
        QDir().mkpath(configDir);
        qputenv("HOME", homeDir.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", configDir.toLocal8Bit());
        if (c.userDirsLine != nullptr) {
            QFile dirs(QDir(configDir).filePath("user-dirs.dirs"));
            ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
            dirs.write(QByteArray(c.userDirsLine) + "\n");
        }
        if (c.existing != nullptr) {
            QDir(homeDir).mkpath(c.existing);
        }
        const QString expected = *c.expected ? QDir(homeDir).filePath(c.expected) : homeDir;
        EXPECT_EQ(QDir::cleanPath(SharePreview::saveFolder()), QDir::cleanPath(expected)) << c.name;
    }
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", config);
}

// Titled and closable, nothing more: no minimise, maximise or full-screen button, and a size the
// window manager cannot change.
TEST_F(ShareWindowTest, TheWindowOffersOnlyATitleAndAClose) {
    open();
    QWidget* window = ShareCardWindowController::current()->window();
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    // Without it Qt adds the minimise and maximise buttons back.
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    for (const Qt::WindowType unwanted :
         {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
          Qt::WindowFullscreenButtonHint}) {
        EXPECT_FALSE(flags.testFlag(unwanted)) << unwanted;
    }
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->size(), window->minimumSize());
}

// Where the window manager reads hints, the window asks for moving and closing only, for itself
// and before it is shown (the manager reads them when the window is mapped).
TEST_F(ShareWindowTest, TheWindowManagerIsToldBeforeTheWindowShows) {
    class RecordingHints final : public WindowManagerHints {
      public:
        // The window asked for, and whether it was already on screen.
        std::vector<std::pair<quint32, std::optional<bool>>> asked;
        bool allowMoveAndCloseOnly(quint32 window) override {
            const QWidget* widget = QWidget::find(window);
            asked.emplace_back(
                window, widget != nullptr ? std::optional(widget->isVisible()) : std::nullopt);
            return true;
        }
    };
    RecordingHints hints;
    ShareCardWindowController::show(*m_stats, *m_settings, &hints);
    QWidget* window = ShareCardWindowController::current()->window();
    ASSERT_EQ(hints.asked.size(), 1u);
    EXPECT_EQ(hints.asked[0].first, static_cast<quint32>(window->winId()));
    EXPECT_EQ(hints.asked[0].second, false);
}
