#include "platform/shell/TrayColors.h"

#include <QGuiApplication>
#include <QStringList>
#include <algorithm>

#include "base/Logging.h"
#include "platform/shell/TrayColorSource.h"

namespace TrayColors {

std::optional<QColor> dominantColor(const std::vector<quint32>& pixels) {
    if (pixels.empty()) {
        return std::nullopt;
    }
    // Four bits a channel: gradients and noise of one background fall into one bucket.
    std::vector<int> counts(4096, 0);
    const auto bucket = [](quint32 pixel) {
        return static_cast<int>(((pixel >> 12) & 0xF00) | ((pixel >> 8) & 0xF0) |
                                ((pixel >> 4) & 0xF));
    };
    for (const quint32 pixel : pixels) {
        ++counts[static_cast<std::size_t>(bucket(pixel))];
    }
    const auto top = std::max_element(counts.begin(), counts.end()) - counts.begin();
    // The colour itself: the mean of the pixels in the winning bucket.
    quint64 red = 0;
    quint64 green = 0;
    quint64 blue = 0;
    quint64 n = 0;
    for (const quint32 pixel : pixels) {
        if (bucket(pixel) == top) {
            red += (pixel >> 16) & 0xFF;
            green += (pixel >> 8) & 0xFF;
            blue += pixel & 0xFF;
            ++n;
        }
    }
    return QColor(static_cast<int>(red / n), static_cast<int>(green / n),
                  static_cast<int>(blue / n));
}

QColor glyphOn(const QColor& background) {
    // Relative luminance: a mid grey counts as light, as the eye sees it.
    const double luminance =
        0.2126 * background.redF() + 0.7152 * background.greenF() + 0.0722 * background.blueF();
    return luminance < 0.45 ? QColor(242, 242, 242) : QColor(30, 30, 30);
}

QColor desktopForeground(const QString& currentDesktop, const QPalette& palette) {
    const QStringList desktops = currentDesktop.split(u':', Qt::SkipEmptyParts);
    const bool darkTopBar = (desktops.contains(QLatin1String("GNOME")) &&
                             !desktops.contains(QLatin1String("GNOME-Classic"))) ||
                            desktops.contains(QLatin1String("Unity")) ||
                            desktops.contains(QLatin1String("ubuntu"));
    if (darkTopBar) {
        return QColor(242, 242, 242);
    }
    return palette.color(QPalette::Active, QPalette::WindowText);
}

QColor glyphColor(TrayColorSource* tray, const QRect& iconArea) {
    if (tray != nullptr) {
        if (const std::optional<QColor> advertised = tray->advertisedForeground()) {
            return *advertised;
        }
        // Many trays (trayer, lxpanel) advertise nothing; what they show decides then. A D-Bus
        // host never says where the icon is, but its panel's own colour is as good a guide.
        const std::vector<quint32> pixels =
            iconArea.isValid() ? tray->pixelsAround(iconArea) : tray->panelPixels();
        if (const std::optional<QColor> background = dominantColor(pixels)) {
            qCDebug(logTray) << "tray background" << background->name() << "so the glyph is"
                             << glyphOn(*background).name();
            return glyphOn(*background);
        }
    }
    return desktopForeground(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                             QGuiApplication::palette());
}

}  // namespace TrayColors
