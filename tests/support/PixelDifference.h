#pragma once

#include <QImage>
#include <algorithm>
#include <cstdlib>

// The largest difference of any channel of any pixel between two images of one size, both
// read as premultiplied ARGB32.
inline int largestDifference(const QImage& a, const QImage& b) {
    const QImage left = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            largest = std::max({largest, std::abs(qAlpha(rowA[x]) - qAlpha(rowB[x])),
                                std::abs(qRed(rowA[x]) - qRed(rowB[x])),
                                std::abs(qGreen(rowA[x]) - qGreen(rowB[x])),
                                std::abs(qBlue(rowA[x]) - qBlue(rowB[x]))});
        }
    }
    return largest;
}
