#pragma once

#include <QColor>
#include <cmath>
#include <optional>
#include <vector>

#include "animation/EqualizerModel.h"
#include "animation/FrameBounds.h"
#include "animation/RenderFrame.h"

// Each style's file (EqualizerRenderer.cpp, ...) holds everything that draws the style: one
// overlay frame, where that frame can put light (its part of FrameBounds), and the still
// preview of its card. The canvas calls exactly one frame function per frame, chosen by the
// style in effect. The style table (StyleDescriptor.cpp) names each style's three.

// Equalizer: waves, then columns, then particles.
void drawEqualizer(RenderFrame& frame, const EqualizerModel& model);
void drawWaves(RenderFrame& frame, const EqualizerModel& model);
void drawColumns(RenderFrame& frame, int barCount, double barSlot, double barW,
                 const std::vector<double>& heights);
void drawParticles(RenderFrame& frame, const EqualizerModel& model);
void equalizerBounds(const FrameBounds::Inputs& in, FrameBounds::Extent& extent);
void drawEqualizerPreview(PreviewFrame& frame);

void drawRipple(RenderFrame& frame, const EqualizerModel& model);
void rippleBounds(const FrameBounds::Inputs& in, FrameBounds::Extent& extent);
void drawRipplePreview(PreviewFrame& frame);

void drawFlow(RenderFrame& frame, const EqualizerModel& model);
void drawFlowPreview(PreviewFrame& frame);

void drawGroove(RenderFrame& frame, const EqualizerModel& model);
void grooveBounds(const FrameBounds::Inputs& in, FrameBounds::Extent& extent);
void drawGroovePreview(PreviewFrame& frame);

void drawMeteors(RenderFrame& frame, const EqualizerModel& model);
void meteorBounds(const FrameBounds::Inputs& in, FrameBounds::Extent& extent);
void drawMeteorPreview(PreviewFrame& frame);

void drawBlossom(RenderFrame& frame, const EqualizerModel& model);
void blossomBounds(const FrameBounds::Inputs& in, FrameBounds::Extent& extent);
void drawBlossomPreview(PreviewFrame& frame);

void drawSapling(RenderFrame& frame, const EqualizerModel& model);
void saplingBounds(const FrameBounds::Inputs& in, FrameBounds::Extent& extent);
void drawSaplingPreview(PreviewFrame& frame);

void drawDeepSea(RenderFrame& frame, const EqualizerModel& model);
void drawDeepSeaPreview(PreviewFrame& frame);

void drawCatPaw(RenderFrame& frame, const EqualizerModel& model);
void catPawBounds(const FrameBounds::Inputs& in, FrameBounds::Extent& extent);
void drawCatPawPreview(PreviewFrame& frame);

// Where one of the equalizer's sparks or one meteor stands at `now`: its age, the part of its life
// gone and its light, which fades as (1 - part)^1.8 from its intensity. None while it is not
// alive or once its light is down to 0.01.
struct ParticleMoment {
    double age;
    double progress;
    double light;
};
inline std::optional<ParticleMoment> particleMoment(const EqualizerModel::Particle& particle,
                                                    double now) {
    const double age = now - particle.startDate;
    if (age < 0 || age >= particle.lifetime) {
        return std::nullopt;
    }
    const double p = age / particle.lifetime;
    const double a = std::pow(1 - p, 1.8) * particle.intensity;
    if (a <= 0.01) {
        return std::nullopt;
    }
    return ParticleMoment{age, p, a};
}

// The petal, tip and stamen colours of a blossom's season (0...3; other values as 3), for its
// frames and its preview.
struct SeasonColors {
    QColor petal;
    QColor tip;
    QColor stamen;
};
SeasonColors blossomSeasonColors(int season);
