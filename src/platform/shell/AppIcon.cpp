#include "platform/shell/AppIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "AppIconSvg.h"

namespace AppIcon {

QByteArray svg() {
    return QByteArray(AppIconSvg::document);
}

QImage image(int side) {
    QSvgRenderer renderer(svg());
    if (!renderer.isValid() || side <= 0) {
        return {};
    }
    QImage result(side, side, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    renderer.render(&painter);
    return result;
}

QIcon icon() {
    QIcon result;
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage picture = image(side);
        if (!picture.isNull()) {
            result.addPixmap(QPixmap::fromImage(picture));
        }
    }
    return result;
}

}  // namespace AppIcon
