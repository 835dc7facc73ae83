#include "animation/FrameBounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "animation/EqualizerModel.h"
#include "animation/ResonanceCanvas.h"

namespace {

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

void equalizer(const Inputs& in, Extent& extent) {
    using FrameBounds::glowReach;
    const int count = std::max(static_cast<int>(in.W / 11.0), 48);
    const double slot = in.W / count;
    const double barW = std::max(slot - 1.8, 1.5);
    const std::vector<double> heights =
        ResonanceCanvas::scaledHeights(in.model, count, in.settings.scale, in.T);
    const double barReach = in.glowOn ? glowReach(barW * 1.4 * in.gm) : 0.0;
    for (int i = 0; i < count; ++i) {
        if (heights[i] > 0.004) {
            const double x = slot * i + (slot - barW) / 2;
            extent.add(x, 0, x + barW, in.h * heights[i], barReach);
        }
    }
    if (!in.glowOn) {
        return;
    }
    for (const EqualizerModel::Wave& wave : in.model.waves()) {
        const double age = in.now - wave.startDate;
        if (age < 0 || age >= wave.lifetime) {
            continue;
        }
        const double spread = (1 - 0.4 * age / wave.lifetime) * age * wave.speed;
        extent.add((wave.centerX - spread) * in.W - 3, 0, (wave.centerX + spread) * in.W + 3, in.H,
                   glowReach(9 * in.gm));
    }
    for (const EqualizerModel::Particle& particle : in.model.particles()) {
        const double age = in.now - particle.startDate;
        if (age < 0 || age >= particle.lifetime) {
            continue;
        }
        const double s = (1 - 0.4 * age / particle.lifetime) * particle.size;
        const QPointF centre((particle.originX + particle.vx * age) * in.W,
                             (particle.vy * age + 0.05 * age * age) * in.h);
        extent.addDisc(centre, 1.8 * s + glowReach(2.2 * s * in.gm));
    }
}

void ripple(const Inputs& in, Extent& extent) {
    for (const EqualizerModel::KeyEvent& event : in.model.events()) {
        const double age = in.now - event.date;
        const double t = std::exp(-1.2 * age) * event.intensity;
        if (age < 0 || (t <= 0.005 && age >= 0.18)) {
            continue;
        }
        const double d = 0.36 * age;
        extent.add((event.position - d) * in.W - 8, 0, (event.position + d) * in.W + 8,
                   in.H * std::max(t, event.intensity), FrameBounds::glowReach(16 * in.gm));
    }
}

void meteor(const Inputs& in, Extent& extent) {
    for (const EqualizerModel::Particle& particle : in.model.particles()) {
        const double age = in.now - particle.startDate;
        if (age < 0 || age >= particle.lifetime) {
            continue;
        }
        const double s = (1 - 0.4 * age / particle.lifetime) * particle.size;
        const double trailWidth = 0.4 + 0.65 * s;
        // Glows here are blurred discs drawn straight in, reaching three deviations past the rim.
        const double radius =
            std::max(2 * s + 3 * 2.8 * s * in.gm, trailWidth + 3 * 2 * trailWidth * in.gm);
        for (int k = 0; k <= 12; ++k) {
            const double t = std::max(0.0, age - 0.28 * k / 12.0);
            extent.addDisc({(particle.originX + particle.vx * t) * in.W,
                            (particle.vy * t + 0.05 * t * t) * in.H},
                           radius);
        }
    }
}

void blossom(const Inputs& in, Extent& extent) {
    const double reach = FrameBounds::glowReach(0.13 * in.H * in.gm);
    for (const EqualizerModel::Blossom& blossom : in.model.blossoms()) {
        const double age = in.now - blossom.startDate;
        if (age < 0 || age >= blossom.lifetime) {
            continue;
        }
        const double travel = (1 - std::pow(1 - std::min(age / 0.32, 1.0), 2.8)) * 0.82 * in.H;
        const double drifting = std::max(age - 0.32, 0.0);
        const double sideways = travel + drifting * in.H * 0.28;
        const double fall = drifting * drifting * in.H * 0.55;
        const double petal = 0.26 * in.H;
        const double cx = blossom.centerX * in.W;
        extent.add(cx - sideways, -travel + fall, cx + sideways, travel + fall, petal + reach);
        extent.addDisc({cx, 0}, petal + reach);
    }
}

void sapling(const Inputs& in, Extent& extent) {
    const double reach =
        std::max(FrameBounds::glowReach(22 * in.gm), FrameBounds::glowReach(11)) + 0.3 * in.H;
    const double M = 0.76 * in.H;
    for (const EqualizerModel::Sapling& sapling : in.model.saplings()) {
        const double age = in.now - sapling.startDate;
        if (age < 0 || age >= sapling.lifetime) {
            continue;
        }
        const double x = sapling.centerX * in.W;
        const double side = (0.06 * std::abs(sapling.lean) + 0.54 * sapling.branchSpread) * M;
        extent.add(x - side, 0, x + side, 1.2 * M, reach);
    }
}

void catpaw(const Inputs& in, Extent& extent) {
    const double pawHeight = in.H * 0.88;
    for (const EqualizerModel::CatPaw& paw : in.model.catpaws()) {
        const double age = in.now - paw.startDate;
        if (age < 0 || age >= paw.lifetime) {
            continue;
        }
        // Largest size of the paw's life: the overshoot, then the growth while fading.
        const double t = age / paw.lifetime;
        const double grow = age < 0.18 ? 1.18 : 1 + 1.6 * std::max((t - 0.45) / 0.55, 0.0);
        const double S = grow * pawHeight * paw.sizeScale;
        const QPointF centre(paw.centerX * in.W, 0.22 * S + 0.35 * paw.heightOff * pawHeight);
        extent.addDisc(centre, 0.6 * S + FrameBounds::glowReach(0.3 * S * in.gm));
    }
}

bool grooveShows(const GrooveState& state, double now) {
    const auto within = [now](double t, double life) { return now - t >= 0 && now - t < life; };
    const auto anyWithin = [&](const auto& items, double life) {
        return std::any_of(items.begin(), items.end(),
                           [&](const auto& item) { return within(item.t, life); });
    };
    const bool sparks = std::any_of(state.sparks().begin(), state.sparks().end(),
                                    [&](const auto& spark) { return within(spark.t, spark.life); });
    const bool judge = state.judge() && within(state.judge()->t, 0.7);
    const bool combo = state.lastHit() && state.combo() >= 5 && now - *state.lastHit() <= 0.9;
    return anyWithin(state.notes(), 0.55) || anyWithin(state.spaces(), 0.75) ||
           anyWithin(state.bursts(), 0.9) || sparks || judge || combo;
}

}  // namespace

namespace FrameBounds {

double glowReach(double blur) {
    // The overlay may sit on a screen of either density; the coarser one reaches further.
    return std::max(LayerCompositor::glowReach(blur, 1.0), LayerCompositor::glowReach(blur, 2.0));
}

QRectF of(QSizeF size, double time, const EqualizerModel& model, const CanvasSettings& settings) {
    if (!(size.width() > 0) || !(size.height() > 0)) {
        return {};
    }
    const Inputs in{model,
                    settings,
                    size.width(),
                    size.height(),
                    size.height() * settings.scale,
                    model.now(),
                    time,
                    settings.theme.glowMultiplier,
                    settings.glow > 0.05};
    Extent extent;
    switch (settings.style) {
        case AnimationStyle::equalizer:
            equalizer(in, extent);
            break;
        case AnimationStyle::ripple:
            ripple(in, extent);
            break;
        case AnimationStyle::groove:
            if (grooveShows(model.groove(), in.now)) {
                extent.addAll();
            }
            break;
        case AnimationStyle::meteor:
            meteor(in, extent);
            break;
        case AnimationStyle::blossom:
            blossom(in, extent);
            break;
        case AnimationStyle::sapling:
            sapling(in, extent);
            break;
        case AnimationStyle::catpaw:
            catpaw(in, extent);
            break;
        // The flow's waveform and the sea's ambient bubbles run across the whole frame.
        case AnimationStyle::flow:
        case AnimationStyle::deepsea:
            extent.addAll();
            break;
    }
    return extent.widgetRect(size, settings.flipped);
}

}  // namespace FrameBounds
