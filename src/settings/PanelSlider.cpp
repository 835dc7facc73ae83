#include "settings/PanelSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "settings/PanelStyle.h"

namespace {
constexpr double kKnob = 16.0;
constexpr double kTrack = 4.0;
}  // namespace

PanelSlider::PanelSlider(double minimum, double maximum, double step, QWidget* parent)
    : QWidget(parent), m_minimum(minimum), m_maximum(maximum), m_step(step), m_value(minimum) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(20);
    setCursor(Qt::PointingHandCursor);
}

void PanelSlider::setValue(double value) {
    if (m_value != value) {
        m_value = value;
        update();
    }
}

void PanelSlider::setTint(std::function<QColor(double)> tint) {
    m_tint = std::move(tint);
    update();
}

QColor PanelSlider::currentTint() const {
    return m_tint ? m_tint(m_value) : PanelStyle::blue();
}

double PanelSlider::valueAt(double x) const {
    const double usable = std::max(1.0, width() - kKnob);
    const double fraction = std::clamp((x - kKnob / 2.0) / usable, 0.0, 1.0);
    const double raw = m_minimum + fraction * (m_maximum - m_minimum);
    if (m_step <= 0) {
        return raw;
    }
    const double steps = std::round((raw - m_minimum) / m_step);
    return std::clamp(m_minimum + steps * m_step, m_minimum, m_maximum);
}

double PanelSlider::positionOf(double value) const {
    const double span = m_maximum - m_minimum;
    const double fraction =
        span > 0 && std::isfinite(value) ? std::clamp((value - m_minimum) / span, 0.0, 1.0) : 0.0;
    return kKnob / 2.0 + fraction * std::max(1.0, width() - kKnob);
}

void PanelSlider::editTo(double x) {
    const double next = valueAt(x);
    if (next != m_value) {
        m_value = next;
        update();
        emit valueEdited(m_value);
    }
}

void PanelSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_dragging = true;
    emit editingChanged(true);
    editTo(event->position().x());
}

void PanelSlider::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging) {
        editTo(event->position().x());
    }
}

void PanelSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_dragging) {
        return;
    }
    editTo(event->position().x());
    m_dragging = false;
    emit editingChanged(false);
}

void PanelSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double cy = height() / 2.0;
    const double left = kKnob / 2.0;
    const double right = width() - kKnob / 2.0;
    const double knobX = positionOf(m_value);
    painter.setPen(Qt::NoPen);
    painter.setBrush(PanelStyle::white(0.14));
    painter.drawRoundedRect(QRectF(left, cy - kTrack / 2, right - left, kTrack), 2, 2);
    painter.setBrush(currentTint());
    painter.drawRoundedRect(QRectF(left, cy - kTrack / 2, knobX - left, kTrack), 2, 2);
    painter.setBrush(PanelStyle::black(0.35));
    painter.drawEllipse(QPointF(knobX, cy + 0.5), kKnob / 2.0, kKnob / 2.0);
    painter.setBrush(QColor(236, 236, 236));
    painter.drawEllipse(QPointF(knobX, cy), kKnob / 2.0 - 0.5, kKnob / 2.0 - 0.5);
}
