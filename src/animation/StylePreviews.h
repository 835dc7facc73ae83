#pragma once

#include <QPainter>

#include "animation/raster/LayerCompositor.h"
#include "model/Theme.h"

// What every preview painter gets: the compositor's crisp painter and glow layers, the swatch
// size and the theme. Previews hang from the top edge and use fixed blur radii.
struct PreviewFrame {
    LayerCompositor& layers;
    QPainter& p;
    double w;
    double h;
    const Theme& theme;

    double hue(double f) const { return (theme.hueBase + theme.hueSpan * f) / 360.0; }
    QColor themeColor(double f, double opacity) const;
};

void drawEqualizerPreview(PreviewFrame& frame);
void drawRipplePreview(PreviewFrame& frame);
void drawFlowPreview(PreviewFrame& frame);
void drawGroovePreview(PreviewFrame& frame);
void drawMeteorPreview(PreviewFrame& frame);
void drawBlossomPreview(PreviewFrame& frame);
void drawSaplingPreview(PreviewFrame& frame);
void drawDeepSeaPreview(PreviewFrame& frame);
void drawCatPawPreview(PreviewFrame& frame);

// The preview's own paw (not the overlay's): toes above the pad, highlight on the left.
void drawPawShape(PreviewFrame& frame, double cx, double cy, double sz, double rot,
                  const QColor& color, const QColor& glowColor, double glowRadius);
