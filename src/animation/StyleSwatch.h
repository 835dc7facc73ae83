#pragma once

#include <QRectF>
#include <QWidget>

#include "model/AnimationStyle.h"
#include "model/Theme.h"

class QPainter;

// A small still picture of one animation style in a theme, for the style cards of the settings
// panel. Every style has its own fixed composition hanging from the top edge; nothing moves and
// nothing depends on the model, the clock or the settings, so every draw is identical.
class StyleSwatch : public QWidget {
    Q_OBJECT

  public:
    StyleSwatch(AnimationStyle style, Theme theme, QWidget* parent = nullptr);

    AnimationStyle style() const { return m_style; }
    void setStyle(AnimationStyle style);
    const Theme& theme() const { return m_theme; }
    void setTheme(const Theme& theme);

    QSize sizeHint() const override { return {112, 56}; }

    // The preview alone (no background), clipped to rect. Matches the panel's swatch painter.
    static void paint(QPainter& painter, const QRectF& rect, AnimationStyle style,
                      const Theme& theme);
    // The dimmed background of a swatch and the preview on it.
    static void paintWithBackground(QPainter& painter, const QRectF& rect, AnimationStyle style,
                                    const Theme& theme);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    AnimationStyle m_style;
    Theme m_theme;
};
