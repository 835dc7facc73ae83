#pragma once

#include <QString>
#include <QStringList>

// Every visible text is written twice and picked at its point of use; the language is decided
// once per process from the user's preferred languages.
namespace AppLanguage {

bool isChinese();

// The rule behind isChinese(): the first preferred language decides, English when none.
bool isChineseFor(const QStringList& preferredLanguages);

// Tests and the share poster's "look at it" tools pin the language before its first read.
void overrideForTesting(bool chinese);

// Picks the text for the current language.
inline QString text(const char* chinese, const char* english) {
    return QString::fromUtf8(isChinese() ? chinese : english);
}

}  // namespace AppLanguage
