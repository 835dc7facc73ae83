#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// Draws the status item's picture for a tray slot of a given size: the symbol and, where the
// slot leaves room for digits a person can read, today's count under it.
namespace StatusIconPainter {

// The smallest digit height, in pixels, that the count is drawn at.
inline constexpr int kMinDigitPixels = 9;

struct Look {
    QString symbol;
    bool dimmed = false;
    QString count;  // empty: no count
    QColor color;
    bool operator==(const Look&) const = default;
};

// Whether `count` can be drawn with readable digits in a square slot of `slotPixels`, leaving
// the symbol at least half the slot.
bool countFits(const QString& count, int slotPixels);

// The picture for a square slot of `slotPixels`, lifted by `liftPixels` for the hop. The count is
// left out where countFits() says no.
QImage render(const Look& look, int slotPixels, int liftPixels = 0);

}  // namespace StatusIconPainter
