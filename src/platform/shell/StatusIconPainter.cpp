#include "platform/shell/StatusIconPainter.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "platform/shell/Symbols.h"

namespace StatusIconPainter {
namespace {

// Digits may be squeezed this much sideways before the count is left to the tooltip.
constexpr qreal kMinSqueeze = 0.8;

struct CountFont {
    QFont font;
    qreal digitHeight = 0;
};

// The bold monospaced font whose digits are just tall enough to read.
const CountFont& countFont() {
    static const CountFont chosen = [] {
        CountFont result;
        result.font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        result.font.setBold(true);
        for (int pixels = kMinDigitPixels; pixels <= 4 * kMinDigitPixels; ++pixels) {
            result.font.setPixelSize(pixels);
            result.digitHeight =
                QFontMetricsF(result.font).tightBoundingRect("0123456789").height();
            if (result.digitHeight >= kMinDigitPixels) {
                break;
            }
        }
        return result;
    }();
    return chosen;
}

int countRowPixels() {
    // Two pixels below the digits for a comma's tail, one above to part them from the glyph.
    return static_cast<int>(std::ceil(countFont().digitHeight)) + 3;
}

QColor contrasting(const QColor& color, int alpha) {
    QColor shade = color.lightnessF() > 0.5 ? QColor(0, 0, 0) : QColor(255, 255, 255);
    shade.setAlpha(alpha);
    return shade;
}

}  // namespace

bool countFits(const QString& count, int slotPixels) {
    if (count.isEmpty() || slotPixels - countRowPixels() < slotPixels / 2) {
        return false;
    }
    const qreal width = QFontMetricsF(countFont().font).horizontalAdvance(count);
    return width * kMinSqueeze <= slotPixels;
}

QImage render(const Look& look, int slotPixels, int liftPixels) {
    const int side = std::max(1, slotPixels);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (look.dimmed) {
        painter.setOpacity(0.45);
    }
    painter.translate(0, -liftPixels);
    // A one-pixel edge in the opposite shade keeps the glyph apart from a busy background.
    const QColor edge = contrasting(look.color, 90);
    const bool withCount = countFits(look.count, side);
    const int glyphSide = withCount ? side - countRowPixels() : side;
    const QRectF glyphBox((side - glyphSide) / 2.0, 0, glyphSide, glyphSide);
    Symbols::paint(painter, glyphBox.translated(0, 1), look.symbol, edge);
    Symbols::paint(painter, glyphBox, look.symbol, look.color);
    if (withCount) {
        const CountFont& font = countFont();
        const qreal width = QFontMetricsF(font.font).horizontalAdvance(look.count);
        const qreal squeeze = std::min<qreal>(1.0, side / width);
        painter.setFont(font.font);
        const qreal baseline = side - 2;
        painter.save();
        painter.translate(side / 2.0, baseline);
        painter.scale(squeeze, 1.0);
        painter.setPen(edge);
        painter.drawText(QPointF(-width / 2.0, 1), look.count);
        painter.setPen(look.color);
        painter.drawText(QPointF(-width / 2.0, 0), look.count);
        painter.restore();
    }
    return image;
}

}  // namespace StatusIconPainter
