#pragma once

#include <QFont>

// The face of the groove style's texts: a rounded, heavy face when one is installed, else the
// heaviest installed sans-serif face; italic either way. Chosen once per process.
namespace GrooveFont {

// The face at a pixel size of `referencePixelSize`; callers scale the painter for other sizes,
// which keeps fractional sizes exact.
const QFont& face();
inline constexpr int referencePixelSize = 64;

}  // namespace GrooveFont
