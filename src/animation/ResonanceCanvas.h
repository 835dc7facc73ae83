#pragma once

#include <QPainter>
#include <QSizeF>
#include <vector>

#include "animation/raster/LayerCompositor.h"
#include "model/AnimationStyle.h"
#include "model/Theme.h"

class AppSettings;
class EqualizerModel;

// What of the settings one frame reads.
struct CanvasSettings {
    AnimationStyle style = AnimationStyle::equalizer;
    Theme theme = Theme::builtIn().front();
    double glow = 0.7;
    double scale = 0.7;
    bool flipped = true;  // attached to the bottom edge

    static CanvasSettings from(const AppSettings& settings);
};

// Draws one frame of the style in effect onto any painter: the overlay, the share poster and
// the tests all go through here. It keeps no state between frames except scratch images, so
// the picture follows from the model's items, the settings, now and the frame time alone.
class ResonanceCanvas {
  public:
    ResonanceCanvas(const EqualizerModel& model, const AppSettings& settings);

    // One frame of `size` points at the painter's current origin. time is the frame time
    // (seconds since 2001-01-01 UTC); item ages come from the animation clock.
    void paint(QPainter& painter, QSizeF size, double time);
    // The same without settings, for previews and tests.
    static void paint(QPainter& painter, QSizeF size, double time, const EqualizerModel& model,
                      const CanvasSettings& settings, LayerCompositor& layers);

    // A conservative rectangle (widget coordinates, glow included) that the frame at `time`
    // draws into; empty when the frame would draw nothing.
    QRectF frameBounds(QSizeF size, double time) const;
    static QRectF frameBounds(QSizeF size, double time, const EqualizerModel& model,
                              const CanvasSettings& settings);

    // Whether the style in effect draws mostly through Qt's own path fills, which Qt's raster
    // engine splits across its thread pool: such frames cost less drawn inside that pool.
    bool fillsThroughQt() const;
    // What a frame of the style in effect needs made on this thread before it is drawn on
    // another: text shaped elsewhere would load the face again on each pool thread.
    void prepareForPool() const;
    // Lets go of the scratch images kept between frames, for a view that went still.
    void releaseScratch() { m_layers.release(); }

    // The model's bar heights times the height setting, each capped at 1.
    static std::vector<double> scaledHeights(const EqualizerModel& model, int count, double scale,
                                             double time);

  private:
    const EqualizerModel& m_model;
    const AppSettings& m_settings;
    LayerCompositor m_layers;
};
