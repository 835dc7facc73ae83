#include "animation/StyleSwatch.h"

#include <QPaintEvent>
#include <QPainter>

#include "animation/CanvasConventions.h"
#include "animation/RenderFrame.h"
#include "animation/StyleDescriptor.h"

StyleSwatch::StyleSwatch(AnimationStyle style, Theme theme, QWidget* parent)
    : QWidget(parent), m_style(style), m_theme(std::move(theme)) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void StyleSwatch::setStyle(AnimationStyle style) {
    if (style != m_style) {
        m_style = style;
        update();
    }
}

void StyleSwatch::setTheme(const Theme& theme) {
    if (!(theme == m_theme)) {
        m_theme = theme;
        update();
    }
}

void StyleSwatch::paint(QPainter& painter, const QRectF& rect, AnimationStyle style,
                        const Theme& theme) {
    if (!(rect.width() > 0) || !(rect.height() > 0)) {
        return;
    }
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.translate(rect.topLeft());
    // A compositor per draw: swatches are small and drawn rarely, and nothing carries over.
    LayerCompositor layers;
    layers.begin(painter, rect.size(), false);
    PreviewFrame frame{layers, layers.painter(), rect.width(), rect.height(), theme};
    StyleDescriptor::of(style).drawPreview(frame);
    layers.end();
    painter.restore();
}

void StyleSwatch::paintWithBackground(QPainter& painter, const QRectF& rect, AnimationStyle style,
                                      const Theme& theme) {
    painter.fillRect(rect, hsb(0, 0, 0, 0.65));
    paint(painter, rect, style, theme);
}

void StyleSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintWithBackground(painter, QRectF(rect()), m_style, m_theme);
}
