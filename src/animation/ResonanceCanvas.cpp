#include "animation/ResonanceCanvas.h"

#include <algorithm>

#include "animation/EqualizerModel.h"
#include "animation/FrameBounds.h"
#include "animation/RenderFrame.h"
#include "animation/StyleDescriptor.h"
#include "model/AppSettings.h"

CanvasSettings CanvasSettings::from(const AppSettings& settings) {
    CanvasSettings result;
    result.style = settings.activeStyle();
    result.theme = settings.theme();
    result.glow = settings.glowIntensity();
    result.scale = settings.heightScale();
    result.flipped = settings.barPosition() == BarPosition::bottom;
    return result;
}

ResonanceCanvas::ResonanceCanvas(const EqualizerModel& model, const AppSettings& settings)
    : m_model(model), m_settings(settings) {}

void ResonanceCanvas::paint(QPainter& painter, QSizeF size, double time) {
    paint(painter, size, time, m_model, CanvasSettings::from(m_settings), m_layers);
}

void ResonanceCanvas::paint(QPainter& painter, QSizeF size, double time,
                            const EqualizerModel& model, const CanvasSettings& settings,
                            LayerCompositor& layers) {
    if (!(size.width() > 0) || !(size.height() > 0)) {
        return;
    }
    layers.begin(painter, size, settings.flipped);
    RenderFrame frame{layers, layers.painter(), size.width(),  size.height(),  model.now(),
                      time,   settings.theme,   settings.glow, settings.scale, settings.flipped};
    StyleDescriptor::of(settings.style).draw(frame, model);
    layers.end();
}

bool ResonanceCanvas::fillsThroughQt() const {
    return StyleDescriptor::of(m_settings.activeStyle()).fillsThroughQt;
}

void ResonanceCanvas::prepareForPool() const {
    if (const auto prepare = StyleDescriptor::of(m_settings.activeStyle()).prepareForPool) {
        prepare();
    }
}

QRectF ResonanceCanvas::frameBounds(QSizeF size, double time) const {
    return FrameBounds::of(size, time, m_model, CanvasSettings::from(m_settings));
}

QRectF ResonanceCanvas::frameBounds(QSizeF size, double time, const EqualizerModel& model,
                                    const CanvasSettings& settings) {
    return FrameBounds::of(size, time, model, settings);
}

std::vector<double> ResonanceCanvas::scaledHeights(const EqualizerModel& model, int count,
                                                   double scale, double time) {
    std::vector<double> heights = model.computeBarHeights(count, time);
    for (double& v : heights) {
        v = std::min(v * scale, 1.0);
    }
    return heights;
}
