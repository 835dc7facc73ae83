#include "settings/PanelSlider.h"

#include <QKeyEvent>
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
    setFocusPolicy(Qt::StrongFocus);
    setProperty("focusRingRadius", -1);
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

double PanelSlider::stepped(double steps) const {
    if (m_step <= 0) {
        return std::clamp(m_value + steps * (m_maximum - m_minimum) / 100.0, m_minimum, m_maximum);
    }
    // A stored value off the steps lands on the nearest one first.
    const double from = std::isfinite(m_value) ? std::round((m_value - m_minimum) / m_step) : 0.0;
    return std::clamp(m_minimum + (from + steps) * m_step, m_minimum, m_maximum);
}

void PanelSlider::editTo(double x) {
    editToValue(valueAt(x));
}

void PanelSlider::editToValue(double next) {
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

void PanelSlider::keyPressEvent(QKeyEvent* event) {
    const double range = m_maximum - m_minimum;
    const double page = m_step > 0 ? std::max(1.0, std::round(range / 10.0 / m_step)) : 10.0;
    double next = m_value;
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Down:
            next = stepped(-1);
            break;
        case Qt::Key_Right:
        case Qt::Key_Up:
            next = stepped(1);
            break;
        case Qt::Key_PageDown:
            next = stepped(-page);
            break;
        case Qt::Key_PageUp:
            next = stepped(page);
            break;
        case Qt::Key_Home:
            next = m_minimum;
            break;
        case Qt::Key_End:
            next = m_maximum;
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || m_dragging) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!m_keyEditing) {
        m_keyEditing = true;
        emit editingChanged(true);
    }
    editToValue(next);
}

void PanelSlider::keyReleaseEvent(QKeyEvent* event) {
    // The auto-repeat of a held key sends releases too; only the real one ends the edit.
    if (m_keyEditing && !event->isAutoRepeat()) {
        endKeyEdit();
    }
    QWidget::keyReleaseEvent(event);
}

void PanelSlider::focusOutEvent(QFocusEvent* event) {
    endKeyEdit();
    QWidget::focusOutEvent(event);
}

void PanelSlider::endKeyEdit() {
    if (m_keyEditing) {
        m_keyEditing = false;
        emit editingChanged(false);
    }
}

void PanelSlider::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void PanelSlider::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}

void PanelSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double cy = height() / 2.0;
    const double left = kKnob / 2.0;
    const double right = width() - kKnob / 2.0;
    const double knobX = positionOf(m_value);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_hovered ? PanelStyle::hoverFill(PanelStyle::white(0.14))
                               : PanelStyle::white(0.14));
    painter.drawRoundedRect(QRectF(left, cy - kTrack / 2, right - left, kTrack), 2, 2);
    painter.setBrush(currentTint());
    painter.drawRoundedRect(QRectF(left, cy - kTrack / 2, knobX - left, kTrack), 2, 2);
    painter.setBrush(PanelStyle::black(0.35));
    painter.drawEllipse(QPointF(knobX, cy + 0.5), kKnob / 2.0, kKnob / 2.0);
    painter.setBrush(m_hovered ? QColor(250, 250, 250) : QColor(236, 236, 236));
    painter.drawEllipse(QPointF(knobX, cy), kKnob / 2.0 - 0.5, kKnob / 2.0 - 0.5);
}
