#pragma once

#include <QString>

// Qt's own texts (the buttons of a message box, the file dialog, a text field's menu) in the
// panel's language, from the translations Qt ships (Debian: qt6-translations-l10n).
namespace StandardTexts {

// Loads and installs them once for the application; false when none are needed (English) or
// none are installed.
bool install();

// Where Qt's translations are looked for.
QString folder();

}  // namespace StandardTexts
