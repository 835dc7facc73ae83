#include "settings/PanelWidgets.h"

#include <QPainter>

#include "settings/PanelStyle.h"

#include "platform/shell/Symbols.h"
#include "platform/shell/UiFonts.h"

namespace {
// A button drawn without a shape of its own gets the ring's usual rounding.
QVariant ringRadius(const PanelButton::Look& look) {
    return look.cornerRadius != 0 ? QVariant(look.cornerRadius) : QVariant();
}
}  // namespace

PanelButton::PanelButton(const QString& text, Look look, QWidget* parent)
    : PanelControl(parent), m_look(std::move(look)) {
    setText(text);
    setProperty("focusRingRadius", ringRadius(m_look));
}

void PanelButton::setLook(const Look& look) {
    m_look = look;
    setProperty("focusRingRadius", ringRadius(m_look));
    updateGeometry();
    update();
}

namespace {
QFont lookFont(const PanelButton::Look& look) {
    QFont f = PanelStyle::font(look.pointSize, look.weight);
    if (look.monospaced) {
        f.setFamilies(UiFonts::monospacedFamilies());
    }
    return f;
}
}  // namespace

QSize PanelButton::sizeHint() const {
    const QFontMetrics metrics(lookFont(m_look));
    int width = metrics.horizontalAdvance(text());
    if (!m_look.symbol.isEmpty()) {
        width += static_cast<int>(std::ceil(m_look.pointSize * 1.2)) +
                 (text().isEmpty() ? 0 : m_look.spacing);
    }
    const int height =
        std::max(metrics.height(), static_cast<int>(std::ceil(m_look.pointSize * 1.2)));
    return {std::max(m_look.minimumWidth, width + m_look.padding.left() + m_look.padding.right()),
            height + m_look.padding.top() + m_look.padding.bottom()};
}

void PanelButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = m_look.cornerRadius < 0 ? bounds.height() / 2.0 : m_look.cornerRadius;
    const bool hovered = isHovered() && isEnabled();
    PanelStyle::paintCard(painter, bounds,
                          {.cornerRadius = radius,
                           .fill = hovered ? PanelStyle::hoverFill(m_look.fill) : m_look.fill,
                           .edge = hovered ? PanelStyle::hoverFill(m_look.edge) : m_look.edge,
                           .edgeWidth = m_look.edgeWidth});
    QColor color = hovered ? PanelStyle::hoverText(m_look.color) : m_look.color;
    if (!isEnabled()) {
        color = PanelStyle::withOpacity(color, 0.45);
    } else if (isDown()) {
        color = PanelStyle::withOpacity(color, 0.7);
    }
    const QRectF content = QRectF(rect()).marginsRemoved(QMarginsF(m_look.padding));
    const QFont textFont = lookFont(m_look);
    const double textWidth = QFontMetricsF(textFont).horizontalAdvance(text());
    const double symbolSide = m_look.symbol.isEmpty() ? 0 : m_look.pointSize * 1.2;
    const double gap = m_look.symbol.isEmpty() || text().isEmpty() ? 0 : m_look.spacing;
    double x = content.center().x() - (symbolSide + gap + textWidth) / 2.0;
    if (symbolSide > 0) {
        Symbols::paint(painter,
                       QRectF(x, content.center().y() - symbolSide / 2.0, symbolSide, symbolSide),
                       m_look.symbol, color);
    }
    x += symbolSide + gap;
    painter.setFont(textFont);
    painter.setPen(color);
    painter.drawText(QRectF(x, content.top(), textWidth + 1, content.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

RoundedCard::RoundedCard(PanelStyle::CardLook look, QWidget* parent)
    : QWidget(parent), m_look(std::move(look)) {}

void RoundedCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    PanelStyle::paintCard(painter, QRectF(rect()), m_look);
}
