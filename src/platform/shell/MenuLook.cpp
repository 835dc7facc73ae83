#include "platform/shell/MenuLook.h"

#include <QMenu>
#include <QPalette>

void MenuLook::applyDark(QMenu& menu) {
    const QColor background(44, 44, 46);
    const QColor text(232, 232, 235);
    const QColor dimmed(150, 150, 156);
    const QColor selection(10, 132, 255);
    QPalette palette = menu.palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::Base, background);
        palette.setColor(group, QPalette::Button, background);
        palette.setColor(group, QPalette::WindowText, disabled ? dimmed : text);
        palette.setColor(group, QPalette::Text, disabled ? dimmed : text);
        palette.setColor(group, QPalette::ButtonText, disabled ? dimmed : text);
        palette.setColor(group, QPalette::Highlight, selection);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        // The separators and the frame are drawn from these.
        palette.setColor(group, QPalette::Mid, QColor(72, 72, 76));
        palette.setColor(group, QPalette::Dark, QColor(28, 28, 30));
        palette.setColor(group, QPalette::Light, QColor(70, 70, 74));
        palette.setColor(group, QPalette::Shadow, QColor(0, 0, 0));
    }
    menu.setPalette(palette);
}
