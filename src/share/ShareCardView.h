#pragma once

#include <QColor>
#include <QDate>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

#include "model/AnimationStyle.h"
#include "model/Theme.h"
#include "model/TypingStats.h"

class AppSettings;
class EqualizerModel;
class QPainter;
class QPaintDevice;

// The product mark in the poster's header: a dark rounded square with six gradient bars.
struct AppIconMark {
    QColor accent;
    QColor accent2;
    void paint(QPainter& painter, const QRectF& frame) const;
};

// The share poster: a fixed 360 x 480 point picture of the day's typing. It has no state; it is
// drawn once from its fields, always in the dark look.
struct ShareCardView {
    const TypingStats& stats;
    AnimationStyle style;
    Theme theme;
    EqualizerModel& model;
    AppSettings& settings;
    double time;  // the stage's frame time, seconds since 2001-01-01 UTC

    static constexpr double width = 360;
    static constexpr double height = 480;

    // Draws the whole poster into a painter whose coordinates are poster points.
    void paint(QPainter& painter) const;

    // Where each section lands, in poster points, for the device the poster is drawn on.
    struct Layout {
        QRectF header, hero, metrics, weekBars, stage, footer;
        QRectF heroNumber;           // the big count's line box, as wide as its text
        QList<QRectF> dayBars;       // one bar per day of the week row, oldest first
        double heroNumberScale = 1;  // 1, or down to 0.5 when the count had to shrink
        QString heroNumberText;      // the count as drawn: whole unless even half size is too wide
        QFont heroNumberFont;
        QRectF tagline;  // the encouragement line's box, as wide as its text
        QFont taglineFont;
    };
    Layout layout(const QPaintDevice* device) const;

    // Draws the frozen animation strip into `size` at the painter's origin: the overlay's own
    // canvas. Replaceable for tests.
    using StagePainter = std::function<void(QPainter&, const QSizeF& size, EqualizerModel&,
                                            AppSettings&, double time)>;
    static StagePainter& stagePainter();

    // The poster's font: `points` poster points at `weight`, on `device`.
    static QFont posterFont(const QPaintDevice* device, double points, QFont::Weight weight);
    // The count in the current locale's grouping, with thin spaces between the groups.
    static QString heroNumber(qint64 count);
    // Narrow weekday name ("M", "一") in the poster's language.
    static QString weekday(const QDate& day);
    // The header's date line for `date` in the poster's language.
    static QString dateText(const QDate& date);
    // The encouragement line for today's count.
    static QString tagline(qint64 today);
    // The footer's right-hand note: where to get the app, the site's host name.
    static QString footerNote();
    // Height in points of a week bar for `count` against the week's peak (at least 1).
    static double weekBarHeight(qint64 count, qint64 peak);
    static qint64 weekPeak(const QList<DayCount>& days);

    // The fixed grain: 900 dots from a xorshift generator with a fixed seed.
    struct GrainDot {
        double x;
        double y;
        double opacity;
    };
    static std::vector<GrainDot> grain(double canvasWidth, double canvasHeight);
    static constexpr int grainDotCount = 900;
    static constexpr quint64 grainSeed = 0x538454127B096493ULL;

    // The poster's two accents and its hue rule.
    static double hueAt(const Theme& theme, double fraction);
    static double posterSaturation(const Theme& theme);
    static QColor accent(const Theme& theme);
    static QColor accent2(const Theme& theme);

  private:
    void paintBackground(QPainter& painter) const;
    void paintHeader(QPainter& painter, const QRectF& frame) const;
    void paintHero(QPainter& painter, const Layout& layout) const;
    void paintMetrics(QPainter& painter, const QRectF& frame) const;
    void paintWeekBars(QPainter& painter, const Layout& layout) const;
    void paintStage(QPainter& painter, const QRectF& frame) const;
    void paintFooter(QPainter& painter, const QRectF& frame) const;
};
