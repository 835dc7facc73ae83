#include "settings/SelectionCards.h"

#include <QLinearGradient>
#include <QPainter>

#include "base/Localization.h"
#include "settings/PanelStyle.h"

namespace {

// A blurred layer stood in for by widening translucent copies of the shape.
void paintBlurredRect(QPainter& painter, const QRectF& rect, const QColor& color, double radius,
                      double layerOpacity) {
    constexpr int steps = 5;
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int i = steps; i >= 1; --i) {
        const double grow = radius * i / steps;
        painter.setBrush(PanelStyle::withOpacity(color, layerOpacity / steps * 1.3));
        painter.drawRoundedRect(rect.adjusted(-grow, -grow, grow, grow), grow, grow);
    }
    painter.restore();
}

constexpr double kCaptionHeight = 13;

}  // namespace

SelectionCard::SelectionCard(double previewHeight, double cornerRadius, int spacing,
                             QString caption, QWidget* parent)
    : PanelControl(parent),
      m_previewHeight(previewHeight),
      m_cornerRadius(cornerRadius),
      m_spacing(spacing),
      m_caption(std::move(caption)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    setText(m_caption);
    setProperty("focusRingRadius", m_cornerRadius);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onTap) {
            onTap();
        }
    });
}

void SelectionCard::setSelected(bool selected) {
    if (m_selected != selected) {
        m_selected = selected;
        update();
    }
}

QSize SelectionCard::sizeHint() const {
    return {80, static_cast<int>(
                    std::ceil(kGlowMargin + m_previewHeight + m_spacing + kCaptionHeight))};
}

QSize SelectionCard::minimumSizeHint() const {
    return {20, sizeHint().height()};
}

QRectF SelectionCard::previewRect() const {
    return QRectF(kGlowMargin, kGlowMargin, std::max(1, width() - 2 * kGlowMargin),
                  m_previewHeight);
}

void SelectionCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF preview = previewRect();
    const QPainterPath shape = PanelStyle::continuousRoundedRect(preview, m_cornerRadius);

    if (m_selected) {
        PanelStyle::paintGlow(painter, shape, PanelStyle::white(isHovered() ? 0.22 : 0.15), 4);
    }
    painter.save();
    painter.setClipPath(shape);
    paintPreview(painter, preview);
    painter.restore();

    if (m_selected) {
        QLinearGradient outline(preview.topLeft(), preview.bottomRight());
        outline.setColorAt(0, PanelStyle::white(0.9));
        outline.setColorAt(1, PanelStyle::white(0.5));
        painter.setPen(QPen(QBrush(outline), 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    } else {
        // Hovered, the plain outline goes a third of the way to the selected one.
        painter.setPen(QPen(PanelStyle::white(isHovered() ? 0.35 : 0.12), 1.0, Qt::SolidLine,
                            Qt::FlatCap, Qt::MiterJoin));
    }
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    painter.setFont(PanelStyle::font(10, m_selected ? QFont::DemiBold : QFont::Normal));
    painter.setPen(m_selected ? PanelStyle::primary() : PanelStyle::secondary());
    const QRectF captionRect(0, preview.bottom() + m_spacing, width(), kCaptionHeight);
    // A name's marks may reach far above and below its line; they stay in the caption's strip
    // rather than cover the preview.
    painter.setClipRect(QRectF(0, preview.bottom() + 1, width(), height() - preview.bottom() - 1));
    painter.drawText(captionRect, Qt::AlignHCenter | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(m_caption, Qt::ElideRight, width()));
}

PositionCard::PositionCard(BarPosition position, QWidget* parent)
    : SelectionCard(40, 6, 6,
                    position == BarPosition::top ? AppLanguage::text("屏幕顶部", "Screen Top")
                                                 : AppLanguage::text("屏幕底部", "Screen Bottom"),
                    parent),
      m_position(position) {}

void PositionCard::paintPreview(QPainter& painter, const QRectF& rect) {
    using namespace PanelStyle;
    painter.setPen(Qt::NoPen);
    painter.setBrush(black(0.55));
    painter.drawPath(continuousRoundedRect(rect, 6));

    const QRectF screen = rect.adjusted(4, 4, -4, -4);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(white(0.18), 1));
    painter.drawPath(continuousRoundedRect(screen, 4));

    const bool top = m_position == BarPosition::top;
    const QRectF bar(screen.left() + 6, top ? screen.top() + 6 : screen.bottom() - 6 - 8,
                     std::max(0.0, screen.width() - 12), 8);
    QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
    if (top) {
        fill.setColorAt(0, cyan());
        fill.setColorAt(1, withOpacity(blue(), 0.4));
    } else {
        fill.setColorAt(0, withOpacity(purple(), 0.4));
        fill.setColorAt(1, cyan());
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(continuousRoundedRect(bar, 2));
}

StyleCard::StyleCard(AnimationStyle style, Theme theme, StyleSwatchPainter painter, QWidget* parent)
    : SelectionCard(44, 7, 5, displayName(style), parent),
      m_style(style),
      m_theme(std::move(theme)),
      m_swatch(std::move(painter)) {}

void StyleCard::setTheme(const Theme& theme) {
    if (!(m_theme == theme)) {
        m_theme = theme;
        update();
    }
}

void StyleCard::paintPreview(QPainter& painter, const QRectF& rect) {
    painter.fillRect(rect, PanelStyle::black(0.65));
    if (m_swatch) {
        painter.save();
        m_swatch(painter, rect, m_style, m_theme);
        painter.restore();
    }
    if (!hasHotBadge()) {
        return;
    }
    QFont badgeFont = PanelStyle::font(7.5, QFont::Black);
    badgeFont.setPixelSize(8);
    const QFontMetricsF metrics(badgeFont);
    const QString text = QStringLiteral("HOT");
    const QRectF badge(rect.left() + 3, rect.top() + 3, metrics.horizontalAdvance(text) + 8,
                       metrics.height() * 0.8 + 3);
    const QPainterPath capsule = PanelStyle::continuousRoundedRect(badge, badge.height() / 2);
    PanelStyle::paintGlow(painter, capsule, QColor::fromRgbF(1, 0.35f, 0.24f, 0.6f), 3);
    QLinearGradient fill(badge.topLeft(), badge.topRight());
    fill.setColorAt(0, QColor::fromRgbF(1, 0.3f, 0.3f));
    fill.setColorAt(1, QColor::fromRgbF(1, 0.6f, 0.24f));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(capsule);
    painter.setFont(badgeFont);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, text);
}

ThemeCard::ThemeCard(Theme theme, QWidget* parent)
    : SelectionCard(52, 7, 5, AppLanguage::isChinese() ? theme.zhName : theme.enName, parent),
      m_theme(std::move(theme)) {}

void ThemeCard::paintPreview(QPainter& painter, const QRectF& rect) {
    ThemeSwatch::paint(painter, rect, m_theme);
}

namespace ThemeSwatch {

QList<QRectF> barRects(const QSizeF& size) {
    QList<QRectF> rects;
    const double slot = size.width() / 7.0;
    const double barWidth = std::max(slot - 2.0, 1.0);
    const double inset = (slot - barWidth) * 0.5;
    for (int i = 0; i < 7; ++i) {
        rects.append(
            QRectF(i * slot + inset, 0, barWidth, Theme::swatchHeights[i] * size.height()));
    }
    return rects;
}

bool hasCap(double barHeight) {
    return barHeight > 3.0;
}

void paint(QPainter& painter, const QRectF& rect, const Theme& theme) {
    painter.fillRect(rect, PanelStyle::black(0.65));
    const QList<QColor> colors = theme.swatchColors();
    const QList<QRectF> bars = barRects(rect.size());
    painter.save();
    painter.translate(rect.topLeft());
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < bars.size() && i < colors.size(); ++i) {
        const QRectF bar = bars[i];
        paintBlurredRect(painter, bar, colors[i], 4, 0.7);
        QLinearGradient body(bar.topLeft(), bar.bottomLeft());
        body.setColorAt(0, PanelStyle::withOpacity(colors[i], 0.98));
        body.setColorAt(1, PanelStyle::withOpacity(colors[i], 0.4));
        painter.setBrush(body);
        painter.drawRect(bar);
        if (hasCap(bar.height())) {
            painter.fillRect(QRectF(bar.left(), 0, bar.width(), std::min(bar.height(), 2.5)),
                             PanelStyle::white(0.85));
        }
    }
    painter.restore();
}

}  // namespace ThemeSwatch
