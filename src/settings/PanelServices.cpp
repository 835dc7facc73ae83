#include "settings/PanelServices.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QTimer>

#include "animation/StyleSwatch.h"
#include "platform/desktop/LaunchAtLogin.h"
#include "update/BundleInfo.h"

PanelServices PanelServices::standard() {
    PanelServices services;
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
    services.after = [](double seconds, QObject* context, std::function<void()> work) {
        QTimer::singleShot(static_cast<int>(seconds * 1000.0 + 0.5), Qt::PreciseTimer, context,
                           std::move(work));
    };
    services.paintStyleSwatch = [](QPainter& painter, const QRectF& rect, AnimationStyle style,
                                   const Theme& theme) {
        StyleSwatch::paint(painter, rect, style, theme);
    };
    return services;
}
