#pragma once

#include <QColor>
#include <vector>

#include "animation/RenderFrame.h"

class EqualizerModel;

// One drawing operation per style, each in its own file (EqualizerRenderer.cpp, ...). The
// canvas calls exactly one per frame, chosen by the style in effect.

// Equalizer: waves, then columns, then particles.
void drawEqualizer(RenderFrame& frame, const EqualizerModel& model);
void drawWaves(RenderFrame& frame, const EqualizerModel& model);
void drawColumns(RenderFrame& frame, int barCount, double barSlot, double barW,
                 const std::vector<double>& heights);
void drawParticles(RenderFrame& frame, const EqualizerModel& model);

void drawRipple(RenderFrame& frame, const EqualizerModel& model);
void drawFlow(RenderFrame& frame, const EqualizerModel& model);
void drawMeteors(RenderFrame& frame, const EqualizerModel& model);
void drawBlossom(RenderFrame& frame, const EqualizerModel& model);
void drawSapling(RenderFrame& frame, const EqualizerModel& model);
void drawDeepSea(RenderFrame& frame, const EqualizerModel& model);
void drawCatPaw(RenderFrame& frame, const EqualizerModel& model);

// The petal, tip and stamen colours of a blossom's season (0...3; other values as 3). Shared
// with the blossom preview.
struct SeasonColors {
    QColor petal;
    QColor tip;
    QColor stamen;
};
SeasonColors blossomSeasonColors(int season);
