#pragma once

#include <QColor>
#include <QPainter>

#include "animation/CanvasConventions.h"
#include "animation/raster/LayerCompositor.h"
#include "model/Theme.h"

// Everything one style renderer gets for one frame.
//
// How a renderer plugs in: write `void drawSomething(RenderFrame& frame, const EqualizerModel&
// model)` in its own file, declare it in StyleRenderers.h and name it in the style's entry of
// the style table (StyleDescriptor.cpp). Draw crisp shapes with `frame.p` and glow through
// `frame.glowLayer(blur, opacity)`:
//
//     if (frame.glowOn()) {
//         GlowLayer glow = frame.glowLayer(9 * frame.gm);
//         glow->fillRect(rect, colour);
//     }
//     frame.p.fillRect(rect, crispColour);
//
// The painter is already set up so that y = 0 is the attached screen edge and y grows into the
// overlay, x runs 0...W from the left, in logical points. Move it only with save()/restore()
// around translate()/rotate()/scale(); a glow layer opened afterwards inherits that transform.
// Glow layers lie under the crisp shapes of the frame (the overlay looks the same, and layers of
// one blur share one pass); call frame.layers.flush() where a later part must cover earlier glow.
//
// Previews draw without a model or settings: give a LayerCompositor the swatch's painter with
// flipEdge false, draw through painter() and glowLayer(), then end().
struct RenderFrame {
    LayerCompositor& layers;
    QPainter& p;
    double W;    // canvas width
    double h;    // canvas height (raw)
    double now;  // item ages are measured against this
    double T;    // frame time, drives motion that belongs to no item
    Theme theme;
    double glow;   // glow setting
    double scale;  // height setting
    bool flipped;  // attached to the bottom edge (texts turn upright with it)

    // Effective height: renderers size items by it unless their style says otherwise.
    double H() const { return h * scale; }
    double gm() const { return theme.glowMultiplier; }
    // The gate of every glow layer that is not always drawn.
    bool glowOn() const { return glow > 0.05; }

    // The theme colour at fraction f of the hue span, at the theme's saturation.
    QColor themeColor(double f, double opacity) const {
        return hsb((theme.hueBase + theme.hueSpan * f) / 360.0, theme.saturation, 1.0, opacity);
    }
    GlowLayer glowLayer(double blur, double opacity = 1.0) {
        return layers.glowLayer(blur, opacity);
    }
};

// What every preview painter gets: the compositor's crisp painter and glow layers, the swatch
// size and the theme. Previews hang from the top edge and use fixed blur radii.
struct PreviewFrame {
    LayerCompositor& layers;
    QPainter& p;
    double w;
    double h;
    const Theme& theme;

    double hue(double f) const { return (theme.hueBase + theme.hueSpan * f) / 360.0; }
    QColor themeColor(double f, double opacity) const {
        return hsb(hue(f), theme.saturation, 1.0, opacity);
    }
};
