// Writes the settings panel (every page), sample posters and the share window as PNG files, in
// both languages where they have text, for a person to look at.
// Usage: screenshots <folder> [panel|posters|share-window ...]   (all three when none is named)

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QScrollArea>
#include <cstdio>
#include <memory>

#include "base/Localization.h"
#include "hotkeys/HotKeyManager.h"
#include "model/AnimationStyle.h"
#include "model/AppSettings.h"
#include "model/Theme.h"
#include "model/ThemeStore.h"
#include "model/TypingStats.h"
#include "platform/input/HotKeyRegistrar.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "settings/HotKeySettingsPage.h"
#include "settings/SettingsView.h"
#include "share/ShareCardRenderer.h"
#include "share/ShareCardWindowController.h"
#include "share/SharePreview.h"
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

void settle(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

bool panel(const QDir& folder) {
    TempConfig config;
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(15, 0))};
    FakeHttpFetcher fetcher;
    ThemeStore themes(config.store(), fetcher);
    AppSettings settings(config.store(), themes);
    TypingStats stats(config.store(), clock);
    HotKeyManager hotKeys(config.store(), std::make_unique<SilentRegistrar>());
    X11KeyboardLayout layout;
    for (int i = 0; i < 3210; ++i) {
        stats.recordKeystroke();
    }
    settings.setSoundStyle(SoundStyle::marble);
    bool ok = true;
    for (bool chinese : {false, true}) {
        AppLanguage::overrideForTesting(chinese);
        for (SettingsView::Tab tab : SettingsView::allTabs) {
            PanelServices services;
            services.playSound = [](SoundStyle, double, double) {};
            services.isLaunchAtLoginEnabled = [] { return false; };
            services.setLaunchAtLogin = [](bool) {};
            services.copyText = [](const QString&) {};
            services.openUrl = [](const QUrl&) {};
            services.quit = [] {};
            services.after = [](double, QObject*, std::function<void()>) {};
            services.makeHotKeysPage = [&hotKeys, &layout](QWidget* parent) -> QWidget* {
                return new HotKeySettingsPage(hotKeys, layout, parent);
            };
            SettingsView view(
                SettingsView::Inputs{.settings = settings,
                                     .keyCaptureRunning = tab != SettingsView::Tab::sound,
                                     .stats = &stats,
                                     .onShare = [] {},
                                     .themeStore = &themes,
                                     .presets = SettingsView::defaultPresets(),
                                     .services = std::move(services)});
            view.setTab(tab);
            auto* scroll = view.findChild<QScrollArea*>("pageScroll");
            scroll->setMaximumHeight(QWIDGETSIZE_MAX);
            view.resize(480, view.sizeHint().height() + scroll->widget()->sizeHint().height());
            view.show();
            settle(300);  // the style previews draw on their own timer
            ok &= view.grab().save(
                folder.filePath(QStringLiteral("%1-%2.png")
                                    .arg(SettingsView::rawValue(tab), chinese ? "zh" : "en")));
        }
    }
    AppLanguage::overrideForTesting(false);
    return ok;
}

// Statistics with a chosen count for today (2026-03-10) and the six days before it.
std::unique_ptr<TypingStats> statsWith(SettingsStore& store, const Clock& clock, qint64 today) {
    const std::vector<qint64> earlier = {3200, 8800, 0, 15020, 6400, 9100};
    QVariantMap table;
    const QDate day = clock.now().date();
    table.insert(day.toString("yyyy-MM-dd"), today);
    for (size_t i = 0; i < earlier.size(); ++i) {
        table.insert(day.addDays(-static_cast<qint64>(earlier.size() - i)).toString("yyyy-MM-dd"),
                     earlier[i]);
    }
    store.set(TypingStats::kDailyKey, table);
    return std::make_unique<TypingStats>(store, clock);
}

bool posters(const QDir& folder) {
    TempConfig config;
    FakeClock clock;
    FakeHttpFetcher fetcher;
    ThemeStore catalogue(config.store(), fetcher);
    AppSettings settings(config.store(), catalogue);
    bool ok = true;
    for (bool chinese : {false, true}) {
        AppLanguage::overrideForTesting(chinese);
        const auto stats = statsWith(config.store(), clock, 12345);
        for (AnimationStyle style :
             {AnimationStyle::equalizer, AnimationStyle::flow, AnimationStyle::groove}) {
            for (int theme : {0, 1}) {
                const auto image =
                    ShareCardRenderer::render(*stats, settings, style, Theme::builtIn()[theme]);
                ok &= image &&
                      image->save(folder.filePath(
                          QStringLiteral("poster-%1-%2-%3.png")
                              .arg(chinese ? "zh" : "en", QString::number(static_cast<int>(style)),
                                   Theme::builtIn()[theme].enName.toLower())));
            }
        }
        // The counts where the hero line and the tagline are at their longest.
        QLocale::setDefault(chinese ? QLocale(QLocale::Chinese, QLocale::China)
                                    : QLocale(QLocale::English, QLocale::UnitedStates));
        for (qint64 today : {0, 499, 25000, 9999999}) {
            const auto counted = statsWith(config.store(), clock, today);
            const auto image = ShareCardRenderer::render(
                *counted, settings, AnimationStyle::equalizer, Theme::builtIn()[0]);
            ok &= image && image->save(folder.filePath(
                               QStringLiteral("poster-%1-count-%2.png")
                                   .arg(chinese ? "zh" : "en", QString::number(today))));
        }
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    AppLanguage::overrideForTesting(false);
    return ok;
}

bool shareWindow(const QDir& folder) {
    TempConfig config;
    FakeClock clock;
    const QJsonObject dusk{{"id", "dusk"},  {"name", "Dusk"}, {"hueBase", 20},
                           {"hueSpan", 40}, {"sat", 0.5},     {"glow", 1.3}};
    config.store().set(
        ThemeStore::cacheKey,
        QVariantMap{{"version", qint64(1)}, {"themes", QJsonArray{dusk}.toVariantList()}});
    FakeHttpFetcher fetcher;
    ThemeStore catalogue(config.store(), fetcher);
    AppSettings settings(config.store(), catalogue);
    settings.setAnimationStyle(AnimationStyle::blossom);
    TypingStats stats(config.store(), clock);
    ShareCardWindowController::show(stats, settings);
    auto* controller = ShareCardWindowController::current();
    if (controller == nullptr) {
        return false;
    }
    settle(400);  // the fade-in
    const bool ok =
        controller->preview()->window()->grab().save(folder.filePath("share-window-en.png"));
    controller->window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: screenshots <folder> [panel|posters|share-window ...]\n");
        return 2;
    }
    const QDir folder(arguments.takeFirst());
    QDir().mkpath(folder.path());
    if (arguments.isEmpty()) {
        arguments = {"panel", "posters", "share-window"};
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    bool ok = true;
    for (const QString& what : arguments) {
        if (what == "panel") {
            ok &= panel(folder);
        } else if (what == "posters") {
            ok &= posters(folder);
        } else if (what == "share-window") {
            ok &= shareWindow(folder);
        } else {
            std::fprintf(stderr, "unknown set: %s\n", qPrintable(what));
            return 2;
        }
    }
    std::printf("%s: %s\n", ok ? "written to" : "FAILED writing to", qPrintable(folder.path()));
    return ok ? 0 : 1;
}
