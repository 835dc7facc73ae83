#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <algorithm>
#include <limits>

struct CanvasSettings;
class EqualizerModel;

// Where one frame can put light: the union of its live items' extents, glow included, in the
// frame's own coordinates (y = 0 at the top of the widget, whatever edge it is attached to).
// Conservative: every pixel the frame draws lies inside, and an empty rectangle means the frame
// draws nothing. Cheap: it does the items' arithmetic, never their drawing. Each style's part
// sits in its renderer file, beside the drawing it has to follow.
namespace FrameBounds {

QRectF of(QSizeF size, double time, const EqualizerModel& model, const CanvasSettings& settings);

// How far a glow layer of this blur (points) can carry light past what was drawn into it, at
// any pixel density.
double glowReach(double blur);

struct Inputs;
class Extent;

// The part of a style whose picture spans the frame whatever its items.
void wholeFrame(const Inputs& in, Extent& extent);

// What a style's part reads.
struct Inputs {
    const EqualizerModel& model;
    const CanvasSettings& settings;
    double W;
    double h;
    double H;
    double now;
    double T;
    double gm;
    bool glowOn;
};

// The extent of light in edge coordinates (y = 0 on the attached edge).
class Extent {
  public:
    // A rectangle widened on every side by `margin`.
    void add(double x0, double y0, double x1, double y1, double margin) {
        m_x0 = std::min(m_x0, x0 - margin);
        m_y0 = std::min(m_y0, y0 - margin);
        m_x1 = std::max(m_x1, x1 + margin);
        m_y1 = std::max(m_y1, y1 + margin);
    }
    void addDisc(QPointF centre, double radius) {
        add(centre.x(), centre.y(), centre.x(), centre.y(), radius);
    }
    void addAll() { add(-inf, -inf, inf, inf, 0); }

    // In widget coordinates, clipped to the frame; antialiased edges get one more point.
    QRectF widgetRect(QSizeF size, bool flipped) const {
        if (!(m_x1 >= m_x0) || !(m_y1 >= m_y0)) {
            return {};
        }
        const double y0 = flipped ? size.height() - m_y1 : m_y0;
        const double y1 = flipped ? size.height() - m_y0 : m_y1;
        const QRectF frame(QPointF(0, 0), size);
        return QRectF(QPointF(m_x0 - 1, y0 - 1), QPointF(m_x1 + 1, y1 + 1)).intersected(frame);
    }

  private:
    static constexpr double inf = std::numeric_limits<double>::infinity();
    double m_x0 = inf;
    double m_y0 = inf;
    double m_x1 = -inf;
    double m_y1 = -inf;
};

}  // namespace FrameBounds
