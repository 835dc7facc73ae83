#pragma once

#include <QStringList>

// The font families every drawn text asks for, in order: Latin letters and digits from the first,
// Chinese from a CJK family that has a real bold face, so headings and the selected tab read bold
// in Chinese too. The last one only stands in where the others are missing.
namespace UiFonts {
QStringList families();
QStringList monospacedFamilies();
}  // namespace UiFonts
