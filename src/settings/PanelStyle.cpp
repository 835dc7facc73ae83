#include "settings/PanelStyle.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

#include "base/Localization.h"

#include "platform/shell/Symbols.h"
#include "platform/shell/UiFonts.h"

namespace PanelStyle {

QColor white(double opacity) {
    return withOpacity(QColor(255, 255, 255), opacity);
}
QColor black(double opacity) {
    return withOpacity(QColor(0, 0, 0), opacity);
}

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0) * color.alphaF()));
    return color;
}

QColor hoverText(const QColor& color) {
    if (color.alphaF() >= 1.0f) {
        return color.lighter(115);
    }
    QColor lifted = color;
    lifted.setAlphaF(color.alphaF() + (1.0f - color.alphaF()) * 0.4f);
    return lifted;
}

QColor hoverFill(const QColor& color) {
    if (color.alpha() == 0) {
        return color;
    }
    if (color.alphaF() >= 1.0f) {
        return color.lighter(115);
    }
    QColor lifted = color;
    lifted.setAlphaF(std::min(1.0f, color.alphaF() * 1.6f));
    return lifted;
}

QColor cyan() {
    return QColor(100, 210, 255);
}
QColor blue() {
    return QColor(10, 132, 255);
}
QColor purple() {
    return QColor(191, 90, 242);
}
QColor orange() {
    return QColor(255, 159, 10);
}
QColor green() {
    return QColor(48, 209, 88);
}

QColor primary() {
    return white(0.88);
}
QColor secondary() {
    return white(0.55);
}
QColor tertiary() {
    return white(0.3);
}

QFont font(double pointSize, QFont::Weight weight) {
    QFont f(UiFonts::families());
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pointSize))));
    f.setWeight(weight);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QFont trackedFont(double pointSize, QFont::Weight weight, double tracking) {
    QFont f = font(pointSize, weight);
    f.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return f;
}

QFont monospacedDigitFont(double pointSize, QFont::Weight weight) {
    // DejaVu Sans draws every digit at one width, so figures do not jitter as they change.
    return font(pointSize, weight);
}

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* result = new QLabel(text, parent);
    result->setFont(font);
    setLabelColor(result, color);
    return result;
}

void setLabelColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    // Inside a button a label draws with the button's text role.
    palette.setColor(QPalette::ButtonText, color);
    label->setPalette(palette);
}

QPainterPath continuousRoundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    const double r = std::min({radius, rect.width() / 2.0, rect.height() / 2.0});
    path.addRoundedRect(rect, r, r);
    return path;
}

void paintGlow(QPainter& painter, const QPainterPath& shape, const QColor& color, double radius) {
    if (color.alpha() == 0 || radius <= 0) {
        return;
    }
    painter.save();
    painter.setBrush(Qt::NoBrush);
    constexpr int steps = 4;
    for (int i = steps; i >= 1; --i) {
        const double width = radius * 2.0 * i / steps;
        painter.setPen(QPen(withOpacity(color, 0.45 / steps * (steps - i + 1)), width));
        painter.drawPath(shape);
    }
    painter.restore();
}

void strokeInside(QPainter& painter, const QPainterPath& shape, const QColor& color, double width) {
    painter.save();
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, width * 2.0));
    painter.drawPath(shape);
    painter.restore();
}

void paintCard(QPainter& painter, const QRectF& bounds, const CardLook& look) {
    const QPainterPath shape = continuousRoundedRect(
        bounds.adjusted(look.inset, look.inset, -look.inset, -look.inset), look.cornerRadius);
    if (look.fill.alpha() > 0) {
        painter.fillPath(shape, look.fill);
    }
    if (look.edge.alpha() == 0 || look.edgeWidth <= 0) {
        return;
    }
    if (look.edgeCentred) {
        painter.save();
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(look.edge, look.edgeWidth));
        painter.drawPath(shape);
        painter.restore();
    } else {
        strokeInside(painter, shape, look.edge, look.edgeWidth);
    }
}

QWidget* sectionTitle(const char* chinese, const char* english, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("sectionTitle"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* text = label(AppLanguage::text(chinese, english), trackedFont(11, QFont::DemiBold, 0.8),
                       secondary(), row);
    text->setObjectName(QStringLiteral("sectionTitleText"));
    layout->addWidget(text);
    layout->addWidget(new Hairline(0.08, row), 1, Qt::AlignVCenter);
    return row;
}

}  // namespace PanelStyle

Hairline::Hairline(double opacity, QWidget* parent) : QWidget(parent), m_opacity(opacity) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Hairline::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), PanelStyle::white(m_opacity));
}

SymbolView::SymbolView(const QString& name, double pointSize, const QColor& color, QWidget* parent)
    : QWidget(parent), m_name(name), m_pointSize(pointSize), m_color(color) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setName(const QString& name) {
    if (m_name != name) {
        m_name = name;
        update();
    }
}

void SymbolView::setColor(const QColor& color) {
    if (m_color != color) {
        m_color = color;
        update();
    }
}

QSize SymbolView::sizeHint() const {
    const int side = static_cast<int>(std::ceil(m_pointSize * 1.2));
    return {side, side};
}

void SymbolView::paintSymbol(QPainter& painter, const QRectF& box, const QString& name,
                             const QColor& color) {
    Symbols::paint(painter, box, name, color);
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min<double>(m_pointSize * 1.2, std::min(width(), height()));
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    paintSymbol(painter, box, m_name, m_color);
}

GradientSymbolView::GradientSymbolView(const QString& name, double pointSize, const QColor& from,
                                       const QColor& to, QWidget* parent)
    : SymbolView(name, pointSize, from, parent), m_to(to) {}

void GradientSymbolView::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    QImage layer((size() * ratio), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter symbol(&layer);
        symbol.setRenderHint(QPainter::Antialiasing);
        const double side = std::min<double>(m_pointSize * 1.2, std::min(width(), height()));
        const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
        paintSymbol(symbol, box, m_name, Qt::white);
        symbol.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, m_color);
        fill.setColorAt(1, m_to);
        symbol.fillRect(rect(), fill);
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), layer);
}
