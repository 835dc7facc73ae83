#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <array>
#include <functional>
#include <optional>

#include "model/AnimationStyle.h"
#include "model/Theme.h"

class AppSettings;
class TypingStats;

// Turns the poster into a 1080 x 1440 image: a fresh animation model gets a fixed burst of
// simulated presses, the animation clock is frozen just after them, and the poster is drawn at
// scale 3. Main thread only; the frozen clock never outlives one call.
namespace ShareCardRenderer {

inline constexpr std::array<double, 12> pressPositions = {0.12, 0.22, 0.31, 0.42, 0.5,  0.58,
                                                          0.67, 0.76, 0.86, 0.47, 0.36, 0.63};
inline constexpr double pressSpacing = 0.07;
inline constexpr double frameDelay = 1.02;
inline constexpr int scale = 3;
inline constexpr QSize imageSize{1080, 1440};

// Where the poster is drawn; a test can hand in a failing one.
using ImageFactory = std::function<QImage(QSize)>;
QImage makeImage(QSize size);

// Absent style or theme: the settings' own. The application's settings are only read.
std::optional<QImage> render(const TypingStats& stats, AppSettings& settings,
                             std::optional<AnimationStyle> style = std::nullopt,
                             std::optional<Theme> theme = std::nullopt,
                             const ImageFactory& imageFactory = makeImage);

std::optional<QByteArray> pngData(const QImage& image);

}  // namespace ShareCardRenderer
