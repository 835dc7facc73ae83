#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QtGlobal>
#include <vector>

// Which pixels of the overlay's picture hold light, kept row by row so that a frame only reads
// the rows it changed. Without a compositor the window shows exactly these pixels and nothing
// of the transparent rest, which the display would draw black.
class LitRegion {
  public:
    // A pixel shows light when its brightest channel reaches this. Nothing blends the window
    // there, so a pixel is shown with its premultiplied colour as it is: the faint edge of a
    // glow would show as a dark fringe over whatever is below.
    static constexpr int kLitLevel = 56;

    // Reads `changed` (picture pixels) of `picture`, or all of it when the picture's size is
    // new; true when the set of lit pixels is not what it was.
    bool update(const QImage& picture, const QRegion& changed);
    // Nothing lit, and nothing known: the next update reads the whole picture.
    void reset();

    QSize size() const { return m_size; }
    bool isEmpty() const;
    // The lit pixels as rectangles sorted by rows and then columns, the rows of equal runs
    // joined into one band: the order the display's shape requests take without sorting.
    std::vector<QRect> rects() const;

  private:
    bool readRect(const QImage& picture, const QRect& rect);

    QSize m_size;
    int m_wordsPerRow = 0;
    std::vector<quint64> m_bits;  // one bit per pixel, row after row
};
