#include "platform/shell/MenuLook.h"

#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleOption>

namespace {

const QColor kBackground(44, 44, 46);
const QColor kText(232, 232, 235);
const QColor kDimmed(150, 150, 156);
const QColor kSelection(10, 132, 255);
// Light enough to see an empty box on the menu's background.
const QColor kBoxEdge(150, 150, 156);

// The menu's own style over the application's: disabled lines drawn flat in the dimmed colour
// (the base style's etched copy blurs them on a dark menu) and check boxes drawn in the panel's
// manner, an empty box with a light edge or a blue one with a white tick, whatever the base
// style would have drawn dark on dark.
class MenuStyle final : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_EtchDisabledText) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if ((element == PE_IndicatorCheckBox || element == PE_IndicatorMenuCheckMark) &&
            qobject_cast<const QMenu*>(widget) != nullptr) {
            paintCheckBox(*option, *painter);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

  private:
    static void paintCheckBox(const QStyleOption& option, QPainter& painter) {
        const bool checked = option.state & State_On;
        const bool enabled = option.state & State_Enabled;
        const double side = std::min({option.rect.width(), option.rect.height(), 14}) - 1.0;
        const QRectF box(option.rect.center().x() - side / 2.0 + 0.5,
                         option.rect.center().y() - side / 2.0 + 0.5, side, side);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        if (checked) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(enabled ? kSelection : kDimmed);
            painter.drawRoundedRect(box, 3, 3);
            QPen tick(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter.setPen(tick);
            painter.setBrush(Qt::NoBrush);
            const QPointF corner = box.topLeft();
            painter.drawPolyline(QPolygonF{corner + QPointF(side * 0.24, side * 0.52),
                                           corner + QPointF(side * 0.43, side * 0.72),
                                           corner + QPointF(side * 0.77, side * 0.30)});
        } else {
            painter.setPen(QPen(enabled ? kBoxEdge : kDimmed.darker(130), 1.0));
            painter.setBrush(QColor(58, 58, 62));
            painter.drawRoundedRect(box, 3, 3);
        }
        painter.restore();
    }
};

}  // namespace

void MenuLook::applyDark(QMenu& menu) {
    QPalette palette = menu.palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, kBackground);
        palette.setColor(group, QPalette::Base, kBackground);
        palette.setColor(group, QPalette::Button, kBackground);
        palette.setColor(group, QPalette::WindowText, disabled ? kDimmed : kText);
        palette.setColor(group, QPalette::Text, disabled ? kDimmed : kText);
        palette.setColor(group, QPalette::ButtonText, disabled ? kDimmed : kText);
        palette.setColor(group, QPalette::Highlight, kSelection);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        // The separators and the frame are drawn from these. A disabled line's etched copy
        // takes the light colour: the menu's own background leaves nothing of it to see.
        palette.setColor(group, QPalette::Mid, QColor(72, 72, 76));
        palette.setColor(group, QPalette::Dark, QColor(28, 28, 30));
        palette.setColor(group, QPalette::Light, disabled ? kBackground : QColor(70, 70, 74));
        palette.setColor(group, QPalette::Shadow, QColor(0, 0, 0));
    }
    menu.setPalette(palette);
    // The menu owns its style; a style set on a widget is not owned by it otherwise.
    auto* style = new MenuStyle();
    style->setParent(&menu);
    menu.setStyle(style);
}
