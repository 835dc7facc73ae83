#include "animation/GrooveFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace GrooveFont {

namespace {

// Rounded faces that come in heavy weights, best first.
const QStringList roundedFamilies = {
    "M PLUS Rounded 1c", "Nunito",    "Varela Round", "Rounded Mplus 1c",
    "Comfortaa",         "Quicksand", "Dosis",
};
// Sans faces to fall back on, best first; the system's own general face comes last.
const QStringList sansFamilies = {"DejaVu Sans", "Noto Sans", "Liberation Sans", "FreeSans",
                                  "WenQuanYi Micro Hei"};

int heaviestWeight(const QString& family) {
    int heaviest = -1;
    for (const QString& style : QFontDatabase::styles(family)) {
        heaviest = std::max(heaviest, QFontDatabase::weight(family, style));
    }
    return heaviest;
}

QFont choose() {
    const QStringList installed = QFontDatabase::families();
    QString family;
    for (const QString& candidate : roundedFamilies) {
        if (installed.contains(candidate) && heaviestWeight(candidate) >= QFont::Bold) {
            family = candidate;
            break;
        }
    }
    if (family.isEmpty()) {
        for (const QString& candidate : sansFamilies) {
            if (installed.contains(candidate)) {
                family = candidate;
                break;
            }
        }
    }
    if (family.isEmpty()) {
        family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }
    QFont font(family);
    const int weight = heaviestWeight(family);
    font.setWeight(weight > 0 ? static_cast<QFont::Weight>(weight) : QFont::Black);
    font.setItalic(true);
    font.setPixelSize(referencePixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

}  // namespace

const QFont& face() {
    static const QFont font = choose();
    return font;
}

}  // namespace GrooveFont
