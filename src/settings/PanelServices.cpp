#include "settings/PanelServices.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QTimer>

#include "animation/StyleSwatch.h"
#include "hotkeys/HotKeyManager.h"
#include "settings/HotKeySettingsPage.h"

#include "platform/desktop/LaunchAtLogin.h"
#include "platform/evdev/AccessHelpPage.h"
#include "sound/SoundEngine.h"
#include "update/BundleInfo.h"

PanelServices PanelServices::standard(SoundEngine& sound, HotKeyManager& hotKeys) {
    PanelServices services;
    services.playSound = [&sound](SoundStyle style, double position, double volume) {
        sound.play(style, position, volume);
    };
    services.isLaunchAtLoginEnabled = [] { return LaunchAtLogin::isEnabled(); };
    services.setLaunchAtLogin = [](bool enabled) {
        LaunchAtLogin::setEnabled(enabled, BundleInfo::launchExecutable());
    };
    services.copyText = [](const QString& text) {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) {
            clipboard->setText(text, QClipboard::Clipboard);
        }
    };
    services.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    services.quit = [] { QCoreApplication::quit(); };
    // No settings app grants keyboard access on Linux; the help page explains the two ways.
    services.openPermissionHelp = [] {
        const QUrl page = AccessHelpPage::url();
        if (!page.isEmpty()) {
            QDesktopServices::openUrl(page);
        }
    };
    services.after = [](double seconds, QObject* context, std::function<void()> work) {
        QTimer::singleShot(static_cast<int>(seconds * 1000.0 + 0.5), Qt::PreciseTimer, context,
                           std::move(work));
    };
    services.paintStyleSwatch = [](QPainter& painter, const QRectF& rect, AnimationStyle style,
                                   const Theme& theme) {
        StyleSwatch::paint(painter, rect, style, theme);
    };
    services.makeHotKeysPage = [&hotKeys](QWidget* parent) -> QWidget* {
        return new HotKeySettingsPage(hotKeys, parent);
    };
    return services;
}
