#include "settings/ToggleSwitch.h"

#include <QPainter>

#include "settings/PanelStyle.h"

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = track.height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? PanelStyle::blue() : PanelStyle::white(0.16));
    painter.drawRoundedRect(track, radius, radius);
    const double knob = track.height() - 2.0;
    const double x = isChecked() ? track.right() - 1.0 - knob : track.left() + 1.0;
    painter.setBrush(PanelStyle::black(0.25));
    painter.drawEllipse(QRectF(x, track.top() + 1.5, knob, knob));
    painter.setBrush(QColor(245, 245, 245));
    painter.drawEllipse(QRectF(x, track.top() + 1.0, knob, knob));
}
