#include "settings/PanelServices.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QTimer>

#include "animation/StyleSwatch.h"
#include "hotkeys/HotKeyManager.h"
#include "settings/HotKeySettingsPage.h"

#if __has_include("platform/LaunchAtLogin.h")
#include "platform/LaunchAtLogin.h"
#define CLACKWAVE_HAVE_LAUNCH_AT_LOGIN 1
#endif
#if __has_include("platform/evdev/AccessHelpPage.h")
#include "platform/evdev/AccessHelpPage.h"
#define CLACKWAVE_HAVE_ACCESS_HELP 1
#endif
#if __has_include("sound/SoundEngine.h")
#include "sound/SoundEngine.h"
#define CLACKWAVE_HAVE_SOUND_ENGINE 1
#endif

PanelServices PanelServices::standard() {
    PanelServices services;
#ifdef CLACKWAVE_HAVE_SOUND_ENGINE
    services.playSound = [](SoundStyle style, double position, double volume) {
        SoundEngine::shared().play(style, position, volume);
    };
#endif
#ifdef CLACKWAVE_HAVE_LAUNCH_AT_LOGIN
    services.isLaunchAtLoginEnabled = [] { return LaunchAtLogin::isEnabled(); };
    services.setLaunchAtLogin = [](bool enabled) { LaunchAtLogin::setEnabled(enabled); };
#endif
    services.copyText = [](const QString& text) {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) {
            clipboard->setText(text, QClipboard::Clipboard);
        }
    };
    services.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    services.quit = [] { QCoreApplication::quit(); };
#ifdef CLACKWAVE_HAVE_ACCESS_HELP
    // No settings app grants keyboard access on Linux; the help page explains the two ways.
    services.openPermissionHelp = [] {
        const QUrl page = AccessHelpPage::url();
        if (!page.isEmpty()) {
            QDesktopServices::openUrl(page);
        }
    };
#endif
    services.after = [](double seconds, QObject* context, std::function<void()> work) {
        QTimer::singleShot(static_cast<int>(seconds * 1000.0 + 0.5), Qt::PreciseTimer, context,
                           std::move(work));
    };
    services.paintStyleSwatch = [](QPainter& painter, const QRectF& rect, AnimationStyle style,
                                   const Theme& theme) {
        StyleSwatch::paint(painter, rect, style, theme);
    };
    services.makeHotKeysPage = [](QWidget* parent) -> QWidget* {
        return new HotKeySettingsPage(HotKeyManager::shared(), parent);
    };
    return services;
}
