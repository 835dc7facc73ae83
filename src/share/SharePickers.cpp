#include "share/SharePickers.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "animation/AnimationStyle.h"
#include "platform/Symbols.h"

namespace {

QColor white(double opacity) {
    QColor color(255, 255, 255);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

}  // namespace

// ---- symbols -------------------------------------------------------------------------------

// The same symbol table as the panel, so a name is drawn alike everywhere.
QFont ShareSymbols::font(double pixelSize) {
    return Symbols::font(pixelSize);
}

QString ShareSymbols::glyph(const QString& symbolName) {
    return Symbols::glyph(symbolName);
}

QIcon ShareSymbols::icon(const QString& symbolName, const QColor& color, int pixelSize) {
    return QIcon(Symbols::pixmap(symbolName, pixelSize, color, 2.0));
}

// ---- poster preview ------------------------------------------------------------------------

PosterPreview::PosterPreview(QWidget* parent) : QWidget(parent) {
    setFixedSize(360, 480);
    m_fade.setDuration(250);
    m_fade.setEasingCurve(QEasingCurve::InOutQuad);
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&m_fade, &QVariantAnimation::finished, this, [this] { m_previous = QImage(); });
    m_spin.setDuration(1000);
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(360.0);
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    m_spin.start();
}

void PosterPreview::setImage(const QImage& image) {
    m_previous = m_image;
    m_image = image;
    if (m_image.isNull()) {
        m_spin.start();
    } else {
        m_spin.stop();
    }
    m_fade.stop();
    m_fade.start();
    update();
}

void PosterPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF frame = rect();
    QPainterPath clip;
    clip.addRoundedRect(frame, 18, 18);
    painter.setClipPath(clip);

    const double fade =
        m_fade.state() == QAbstractAnimation::Running ? m_fade.currentValue().toDouble() : 1.0;
    if (!m_previous.isNull() && fade < 1.0) {
        painter.drawImage(frame, m_previous);
    }
    if (!m_image.isNull()) {
        painter.setOpacity(fade);
        painter.drawImage(frame, m_image);
        painter.setOpacity(1);
    } else {
        painter.setPen(QPen(white(0.5), 2.5, Qt::SolidLine, Qt::RoundCap));
        const QRectF spinner(frame.center() - QPointF(10, 10), QSizeF(20, 20));
        const int start = static_cast<int>(-m_spin.currentValue().toDouble() * 16);
        painter.drawArc(spinner, start, 270 * 16);
    }
    painter.setClipping(false);
    painter.setPen(QPen(white(0.1), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame.adjusted(0.25, 0.25, -0.25, -0.25), 17.75, 17.75);
}

// ---- style chip ----------------------------------------------------------------------------

StyleChip::StyleChip(AnimationStyle style, QWidget* parent)
    : QAbstractButton(parent), m_style(style) {
    setText(displayName(style));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

QString StyleChip::symbolName(AnimationStyle style) {
    switch (style) {
        case AnimationStyle::equalizer:
            return QStringLiteral("chart.bar.fill");
        case AnimationStyle::ripple:
            return QStringLiteral("dot.radiowaves.forward");
        case AnimationStyle::flow:
            return QStringLiteral("waveform.path");
        case AnimationStyle::groove:
            return QStringLiteral("music.note");
        case AnimationStyle::meteor:
            return QStringLiteral("sparkle");
        case AnimationStyle::blossom:
            return QStringLiteral("camera.macro");
        case AnimationStyle::sapling:
            return QStringLiteral("leaf.fill");
        case AnimationStyle::deepsea:
            return QStringLiteral("bubble.left.and.bubble.right.fill");
        case AnimationStyle::catpaw:
            return QStringLiteral("pawprint.fill");
    }
    return {};
}

void StyleChip::setSelected(bool selected) {
    if (m_selected != selected) {
        m_selected = selected;
        updateGeometry();
        update();
    }
}

QFont StyleChip::labelFont() const {
    QFont font = this->font();
    font.setPixelSize(11);
    font.setWeight(m_selected ? QFont::DemiBold : QFont::Normal);
    return font;
}

QSize StyleChip::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    const int width = 10 + 12 + 4 + metrics.horizontalAdvance(text()) + 10;
    return {width, 6 + std::max(metrics.height(), 12) + 6};
}

void StyleChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = frame.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(m_selected ? 0.16 : 0.05));
    painter.drawRoundedRect(frame, radius, radius);
    const double lineWidth = m_selected ? 1.0 : 0.6;
    painter.setPen(QPen(white(m_selected ? 0.55 : 0.1), lineWidth));
    painter.setBrush(Qt::NoBrush);
    const double half = lineWidth / 2;
    painter.drawRoundedRect(frame.adjusted(half, half, -half, -half), radius - half, radius - half);

    const QColor ink = m_selected ? white(0.95) : white(0.55);
    painter.setPen(ink);
    painter.setFont(ShareSymbols::font(12));
    const QRectF icon(10, 0, 12, height());
    painter.drawText(icon, Qt::AlignCenter, ShareSymbols::glyph(symbolName(m_style)));
    painter.setFont(labelFont());
    painter.drawText(QRectF(icon.right() + 4, 0, width() - icon.right() - 4 - 10, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- colour swatch -------------------------------------------------------------------------

ColorSwatch::ColorSwatch(const Theme& theme, QWidget* parent)
    : QAbstractButton(parent), m_theme(theme) {
    setToolTip(theme.displayName());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void ColorSwatch::setSelected(bool selected) {
    if (m_selected != selected) {
        m_selected = selected;
        update();
    }
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(2, 2, 20, 20);
    const double saturation = std::max(0.35, m_theme.saturation);
    auto hue = [this](double fraction) {
        return std::fmod(m_theme.hueBase + fraction * m_theme.hueSpan, 360.0) / 360.0;
    };
    QLinearGradient fill(disc.topLeft(), disc.bottomRight());
    fill.setColorAt(0, Theme::hsbColor(hue(0.1), saturation, 1.0));
    fill.setColorAt(1, Theme::hsbColor(hue(0.9), saturation, 1.0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(disc);
    const double lineWidth = m_selected ? 2.0 : 0.6;
    const double half = lineWidth / 2;
    painter.setPen(QPen(white(m_selected ? 0.95 : 0.15), lineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(disc.adjusted(half, half, -half, -half));
}
