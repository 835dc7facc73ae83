#include "platform/shell/LitRegion.h"

#include <algorithm>
#include <bit>

namespace {

constexpr int kWordBits = 64;

// The runs [start, end) of set bits in one row.
void appendRuns(const quint64* row, int words, int width, std::vector<std::pair<int, int>>& runs) {
    runs.clear();
    int start = -1;
    for (int w = 0; w < words; ++w) {
        const quint64 bits = row[w];
        int bit = 0;
        while (bit < kWordBits) {
            const quint64 from = ~0ULL << bit;
            if (start < 0) {
                const quint64 set = bits & from;
                if (set == 0) {
                    break;
                }
                bit = std::countr_zero(set);
                start = w * kWordBits + bit;
            } else {
                const quint64 clear = ~bits & from;
                if (clear == 0) {
                    break;  // the run goes on into the next word
                }
                bit = std::countr_zero(clear);
                runs.emplace_back(start, w * kWordBits + bit);
                start = -1;
            }
        }
    }
    if (start >= 0) {
        runs.emplace_back(start, width);
    }
}

}  // namespace

bool LitRegion::readRect(const QImage& picture, const QRect& rect) {
    bool changed = false;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        quint64* row = m_bits.data() + static_cast<std::size_t>(y) * m_wordsPerRow;
        int x = rect.left();
        while (x <= rect.right()) {
            const int w = x / kWordBits;
            const int first = x % kWordBits;
            const int last = std::min(kWordBits - 1, rect.right() - w * kWordBits);
            quint64 word = 0;
            for (int bit = first; bit <= last; ++bit) {
                const QRgb pixel = pixels[w * kWordBits + bit];
                if (std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) >= kLitLevel) {
                    word |= 1ULL << bit;
                }
            }
            const quint64 mask =
                (last == kWordBits - 1 ? ~0ULL : (1ULL << (last + 1)) - 1) & (~0ULL << first);
            const quint64 updated = (row[w] & ~mask) | word;
            changed = changed || updated != row[w];
            row[w] = updated;
            x = w * kWordBits + last + 1;
        }
    }
    return changed;
}

bool LitRegion::update(const QImage& picture, const QRegion& changed) {
    const QImage* source = &picture;
    QImage converted;
    // What shows is the premultiplied colour.
    if (picture.format() != QImage::Format_ARGB32_Premultiplied) {
        converted = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        source = &converted;
    }
    const QRect whole = source->rect();
    if (source->size() != m_size) {
        const bool wasLit = !isEmpty();
        m_size = source->size();
        m_wordsPerRow = (m_size.width() + kWordBits - 1) / kWordBits;
        m_bits.assign(static_cast<std::size_t>(m_wordsPerRow) * m_size.height(), 0);
        const bool lit = !whole.isEmpty() && readRect(*source, whole);
        return lit || wasLit;
    }
    bool any = false;
    for (const QRect& rect : changed) {
        const QRect part = rect & whole;
        if (!part.isEmpty()) {
            any = readRect(*source, part) || any;
        }
    }
    return any;
}

void LitRegion::reset() {
    m_size = QSize();
    m_wordsPerRow = 0;
    m_bits.clear();
}

bool LitRegion::isEmpty() const {
    return std::all_of(m_bits.begin(), m_bits.end(), [](quint64 word) { return word == 0; });
}

std::vector<QRect> LitRegion::rects() const {
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> band;
    std::vector<std::pair<int, int>> runs;
    int bandTop = 0;
    const auto closeBand = [&](int bottom) {
        for (const auto& [start, end] : band) {
            rects.emplace_back(start, bandTop, end - start, bottom - bandTop);
        }
    };
    for (int y = 0; y < m_size.height(); ++y) {
        appendRuns(m_bits.data() + static_cast<std::size_t>(y) * m_wordsPerRow, m_wordsPerRow,
                   m_size.width(), runs);
        if (runs != band) {
            closeBand(y);
            band.swap(runs);
            bandTop = y;
        }
    }
    closeBand(m_size.height());
    return rects;
}
