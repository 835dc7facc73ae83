#include "share/ShareCardRenderer.h"

#include <QBuffer>
#include <QDateTime>
#include <QImageWriter>
#include <QPainter>

#include "animation/AnimClock.h"
#include "animation/EqualizerModel.h"
#include "model/AppSettings.h"
#include "model/TypingStats.h"
#include "share/ShareCardView.h"

namespace {

// The frozen clock is process-wide: whatever happens inside a render, it is cleared again.
class FrozenClock {
  public:
    FrozenClock() = default;
    FrozenClock(const FrozenClock&) = delete;
    FrozenClock& operator=(const FrozenClock&) = delete;
    ~FrozenClock() { AnimClock::clearOverride(); }
    void set(double time) { AnimClock::setOverride(time); }
};

}  // namespace

namespace ShareCardRenderer {

QImage makeImage(QSize size) {
    return QImage(size, QImage::Format_ARGB32_Premultiplied);
}

std::optional<QImage> render(const TypingStats& stats, AppSettings& settings,
                             std::optional<AnimationStyle> style, std::optional<Theme> theme,
                             const ImageFactory& imageFactory) {
    const AnimationStyle resolvedStyle = style.value_or(settings.activeStyle());
    const Theme resolvedTheme = theme.value_or(settings.theme());

    FrozenClock clock;
    EqualizerModel model;
    const double now = AnimClock::secondsSinceReference(QDateTime::currentDateTimeUtc());
    for (size_t i = 0; i < pressPositions.size(); ++i) {
        clock.set(now + pressSpacing * static_cast<double>(i));
        model.keyPressed(pressPositions[i], resolvedStyle, false);
    }
    const double frameTime = now + frameDelay;
    clock.set(frameTime);

    // Loaded like the application's own and never saved.
    AppSettings poster(settings.settingsStore(), settings.themeCatalogue());
    poster.setAnimationStyle(resolvedStyle);
    poster.setTheme(resolvedTheme);
    poster.setBarPosition(BarPosition::bottom);
    poster.setHeightScale(0.8);
    poster.setGlowIntensity(0.85);

    QImage image = imageFactory(imageSize);
    if (image.isNull()) {
        return std::nullopt;
    }
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        if (!painter.isActive()) {
            return std::nullopt;
        }
        const ShareCardView view{stats, resolvedStyle, resolvedTheme, model, poster, frameTime};
        view.paint(painter);
    }
    return image;
}

std::optional<QByteArray> pngData(const QImage& image) {
    if (image.isNull()) {
        return std::nullopt;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace ShareCardRenderer
