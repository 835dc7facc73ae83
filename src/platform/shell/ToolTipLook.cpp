#include "platform/shell/ToolTipLook.h"

#include <QPalette>
#include <QToolTip>

void ToolTipLook::applyDark() {
    QPalette palette = QToolTip::palette();
    const QColor background(44, 44, 46);
    const QColor text(224, 224, 226);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::ToolTipBase, background);
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::WindowText, text);
    }
    QToolTip::setPalette(palette);
}
