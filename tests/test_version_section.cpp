#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include "base/Localization.h"
#include "settings/VersionSection.h"
#include "support/TempConfig.h"
#include "update/UpdateChecker.h"

namespace {

UpdateRelease sampleRelease(QString notes = "修复若干问题",
                            QString notesEn = "Fixes a few things") {
    UpdateRelease release;
    release.version = "1.2.4";
    release.notes = std::move(notes);
    release.notesEn = std::move(notesEn);
    release.url = QUrl("https://example.invalid/Clackwave.dmg");
    return release;
}

class VersionSectionTest : public ::testing::Test {
  protected:
    void TearDown() override { AppLanguage::overrideForTesting(false); }

    std::unique_ptr<UpdateChecker> makeUpdater(const QString& version = "1.2.3") {
        UpdateChecker::Options options;
        // Nobody listens here: a check fails at once and never leaves the machine.
        options.serviceHost = "https://127.0.0.1:9";
        options.currentVersion = version;
        return std::make_unique<UpdateChecker>(options, config.store());
    }

    TempConfig config;
};

TEST_F(VersionSectionTest, EveryStateInBothLanguages) {
    struct Case {
        UpdateState state;
        QStringList chinese;
        QStringList english;
        bool checkEnabled;
    };
    const std::vector<Case> cases = {
        {UpdateState::idle(), {}, {}, true},
        {UpdateState::checking(), {"正在检查…"}, {"Checking…"}, false},
        {UpdateState::upToDate(), {"已是最新版本"}, {"You're up to date"}, true},
        {UpdateState::available(sampleRelease()),
         {"有新版本 1.2.4", "修复若干问题", "立即更新"},
         {"Version 1.2.4 available", "Fixes a few things", "Update now"},
         true},
        {UpdateState::available(sampleRelease("", "")),
         {"有新版本 1.2.4", "", "立即更新"},
         {"Version 1.2.4 available", "", "Update now"},
         true},
        {UpdateState::downloading(0.4), {"正在下载…"}, {"Downloading…"}, false},
        {UpdateState::installing(), {"正在安装…"}, {"Installing…"}, false},
        {UpdateState::installed("1.2.4"),
         {"已更新到 1.2.4", "重新打开 App 后生效。", "立即重新打开"},
         {"Updated to 1.2.4", "Reopen the app to finish.", "Reopen now"},
         true},
        {UpdateState::failed("HTTP 404"), {"HTTP 404"}, {"HTTP 404"}, true},
    };
    for (const bool chinese : {true, false}) {
        AppLanguage::overrideForTesting(chinese);
        auto updater = makeUpdater();
        VersionSection section(*updater);
        EXPECT_EQ(section.versionLabel()->text(),
                  chinese ? QString::fromUtf8("当前版本 1.2.3") : QString("Version 1.2.3"));
        EXPECT_EQ(section.checkButton()->text(),
                  chinese ? QString::fromUtf8("检查更新") : QString("Check for updates"));
        for (const Case& c : cases) {
            section.showState(c.state);
            const QStringList expected = chinese ? c.chinese : c.english;
            EXPECT_EQ(section.statusTexts(), expected)
                << int(c.state.kind) << (chinese ? " zh" : " en");
            EXPECT_EQ(section.checkButton()->isEnabled(), c.checkEnabled) << int(c.state.kind);
            const bool hasAction = c.state.kind == UpdateState::Kind::available ||
                                   c.state.kind == UpdateState::Kind::installed;
            EXPECT_EQ(section.actionButton() != nullptr, hasAction) << int(c.state.kind);
        }
    }
}

TEST_F(VersionSectionTest, ShowsVersionZeroForABundleWithoutVersion) {
    AppLanguage::overrideForTesting(false);
    auto updater = makeUpdater("0.0.0");
    VersionSection section(*updater);
    EXPECT_EQ(section.versionLabel()->text(), "Version 0.0.0");
}

TEST_F(VersionSectionTest, CheckButtonForgetsTheLastCheckAndFollowsTheUpdater) {
    AppLanguage::overrideForTesting(false);
    auto updater = makeUpdater();
    VersionSection section(*updater);
    config.store().set(UpdateChecker::kLastCheckKey, QDateTime::currentDateTime());
    section.showState(UpdateState::failed("earlier failure"));

    section.checkButton()->click();
    // The click returns at once; the check starts on the next turn of the event loop.
    EXPECT_EQ(updater->state(), UpdateState::idle());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return updater->state().kind != UpdateState::Kind::idle; }, 2000));
    // The check stores its own start time again, after the button removed the old one.
    EXPECT_TRUE(config.store().date(UpdateChecker::kLastCheckKey).has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !updater->state().isBusy(); }, 20000));
    EXPECT_EQ(updater->state().kind, UpdateState::Kind::failed);
    EXPECT_EQ(section.statusTexts(), QStringList{updater->state().text});
    EXPECT_TRUE(section.checkButton()->isEnabled());
}

// The section sits at the bottom of a scrolled page; what the check button brings must not land
// below the fold.
TEST_F(VersionSectionTest, TheOutcomeOfACheckIsScrolledIntoView) {
    auto updater = makeUpdater();
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* above = new QWidget(page);
    above->setFixedHeight(600);
    column->addWidget(above);
    auto* section = new VersionSection(*updater, page);
    column->addWidget(section);
    area.setWidget(page);
    area.resize(360, 300);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    // Scrolled just far enough to show the button, as a user would before clicking it.
    area.ensureWidgetVisible(section->checkButton(), 0, 0);
    QApplication::processEvents();

    section->checkButton()->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return updater->state().kind == UpdateState::Kind::failed; }, 20000));
    QLabel* message = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QApplication::processEvents();
            for (QLabel* label : section->findChildren<QLabel*>()) {
                if (label->isVisible() && label->text() == updater->state().text) {
                    message = label;
                }
            }
            if (message == nullptr) {
                return false;
            }
            const QRect shown(message->mapTo(area.viewport(), QPoint(0, 0)), message->size());
            return area.viewport()->rect().contains(shown);
        },
        3000))
        << "the message is not inside the visible part of the page";
}

TEST_F(VersionSectionTest, ProgressMovesWithoutRebuildingTheView) {
    AppLanguage::overrideForTesting(false);
    auto updater = makeUpdater();
    VersionSection section(*updater);
    section.showState(UpdateState::downloading(0.1));
    QLabel* label = section.findChild<QLabel*>();
    const QList<QLabel*> before = section.findChildren<QLabel*>();
    section.showState(UpdateState::downloading(0.7));
    EXPECT_EQ(section.findChildren<QLabel*>(), before);
    EXPECT_NE(label, nullptr);
}

// Renders every state on the panel's dark background, for looking at by eye.
TEST_F(VersionSectionTest, RendersEveryState) {
    const QByteArray outputDir = qgetenv("CLACKWAVE_SCREENSHOT_DIR");
    AppLanguage::overrideForTesting(true);
    auto updater = makeUpdater();
    const std::vector<UpdateState> states = {UpdateState::checking(),
                                             UpdateState::upToDate(),
                                             UpdateState::available(sampleRelease()),
                                             UpdateState::downloading(0.45),
                                             UpdateState::installed("1.2.4"),
                                             UpdateState::failed("安装包校验失败，已中止")};
    int index = 0;
    for (const UpdateState& state : states) {
        VersionSection section(*updater);
        section.showState(state);
        section.setFixedWidth(436);
        section.adjustSize();
        QImage image(section.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(30, 30, 34));
        section.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_GT(section.height(), 20);
        if (!outputDir.isEmpty()) {
            image.save(QString::fromLocal8Bit(outputDir) + QString("/version-%1.png").arg(index));
        }
        ++index;
    }
}

}  // namespace
