#include "settings/ToggleSwitch.h"

#include <QPainter>

#include "settings/PanelStyle.h"

ToggleSwitch::ToggleSwitch(QWidget* parent) : PanelControl(parent) {
    setCheckable(true);
    setFixedSize(sizeHint());
    setProperty("focusRingRadius", -1);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = bounds.height() / 2.0;
    painter.setPen(Qt::NoPen);
    const QColor track = isChecked() ? PanelStyle::blue() : PanelStyle::white(0.16);
    painter.setBrush(isHovered() ? PanelStyle::hoverFill(track) : track);
    painter.drawRoundedRect(bounds, radius, radius);
    const double knob = bounds.height() - 2.0;
    const double x = isChecked() ? bounds.right() - 1.0 - knob : bounds.left() + 1.0;
    painter.setBrush(PanelStyle::black(0.25));
    painter.drawEllipse(QRectF(x, bounds.top() + 1.5, knob, knob));
    painter.setBrush(QColor(245, 245, 245));
    painter.drawEllipse(QRectF(x, bounds.top() + 1.0, knob, knob));
}
