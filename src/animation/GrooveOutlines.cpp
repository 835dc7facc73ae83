#include "animation/GrooveOutlines.h"

#include <QFontMetricsF>
#include <algorithm>
#include <array>
#include <map>
#include <mutex>

#include "animation/GrooveFont.h"
#include "animation/GrooveState.h"

namespace GrooveOutlines {

namespace {

QPainterPath shaped(const QString& text) {
    const QFont& font = GrooveFont::face();
    const QFontMetricsF metrics(font);
    QPainterPath glyphs;
    glyphs.addText(
        QPointF(-metrics.horizontalAdvance(text) / 2, (metrics.ascent() - metrics.descent()) / 2),
        font, text);
    return glyphs;
}

struct Prepared {
    std::map<QString, QPainterPath> words;
    std::array<QPainterPath, 10> digits;  // each at the pen position 0 on the centred baseline
    double digitAdvance = 0;
    bool digitsCompose = false;
};

Prepared make() {
    Prepared prepared;
    for (const QString& word :
         {rawValue(GrooveState::Judge::perfect), rawValue(GrooveState::Judge::great),
          rawValue(GrooveState::Judge::cool), QStringLiteral("COMBO"), QStringLiteral("FEVER")}) {
        prepared.words.emplace(word, shaped(word));
    }
    const QFont& font = GrooveFont::face();
    const QFontMetricsF metrics(font);
    const double baseline = (metrics.ascent() - metrics.descent()) / 2;
    const double advance = metrics.horizontalAdvance(QStringLiteral("0"));
    bool compose = advance > 0;
    for (int d = 0; d < 10; ++d) {
        const QString digit = QString::number(d);
        prepared.digits[d].addText(QPointF(0, baseline), font, digit);
        compose = compose && metrics.horizontalAdvance(digit) == advance;
        for (int e = 0; e < 10 && compose; ++e) {
            compose = metrics.horizontalAdvance(digit + QString::number(e)) == 2 * advance;
        }
    }
    prepared.digitAdvance = advance;
    prepared.digitsCompose = compose;
    return prepared;
}

// Other texts, shaped where they are asked for.
std::mutex othersMutex;
std::map<QString, QPainterPath> others;

bool allDigits(const QString& text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

namespace {

const Prepared& prepared() {
    static const Prepared outlines = make();
    return outlines;
}

}  // namespace

void prepare() {
    prepared();
}

QPainterPath outline(const QString& text) {
    const Prepared& prepared = GrooveOutlines::prepared();
    if (const auto found = prepared.words.find(text); found != prepared.words.end()) {
        return found->second;
    }
    if (prepared.digitsCompose && allDigits(text)) {
        QPainterPath glyphs;
        double x = -prepared.digitAdvance * text.size() / 2;
        for (const QChar c : text) {
            glyphs.addPath(prepared.digits[c.unicode() - u'0'].translated(x, 0));
            x += prepared.digitAdvance;
        }
        return glyphs;
    }
    const std::lock_guard lock(othersMutex);
    if (const auto found = others.find(text); found != others.end()) {
        return found->second;
    }
    if (others.size() > 64) {
        others.clear();
    }
    return others.emplace(text, shaped(text)).first->second;
}

}  // namespace GrooveOutlines
