#pragma once

#include <QWidget>
#include <functional>

#include "settings/PanelControl.h"

#include "model/AnimationStyle.h"
#include "model/BarPosition.h"
#include "model/Theme.h"

// What draws a style's still preview into a rectangle; the panel gets it from the renderers.
using StyleSwatchPainter =
    std::function<void(QPainter&, const QRectF&, AnimationStyle, const Theme&)>;

// A card of the look page: a preview with a rounded outline and a caption under it. Selected
// cards get a bright gradient outline, a soft glow and a semibold caption; under the pointer a
// card's outline lifts part of the way. A click anywhere on the card, or Space or Return while
// it has the focus, runs onTap.
class SelectionCard : public PanelControl {
    Q_OBJECT

  public:
    // Room left around the preview for its glow.
    static constexpr int kGlowMargin = 4;

    SelectionCard(double previewHeight, double cornerRadius, int spacing, QString caption,
                  QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QString caption() const { return m_caption; }
    QRectF previewRect() const;

    std::function<void()> onTap;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    virtual void paintPreview(QPainter& painter, const QRectF& rect) = 0;
    void paintEvent(QPaintEvent* event) override;

  private:
    double m_previewHeight;
    double m_cornerRadius;
    int m_spacing;
    QString m_caption;
    bool m_selected = false;
};

class PositionCard : public SelectionCard {
  public:
    PositionCard(BarPosition position, QWidget* parent = nullptr);
    BarPosition position() const { return m_position; }

  protected:
    void paintPreview(QPainter& painter, const QRectF& rect) override;

  private:
    BarPosition m_position;
};

class StyleCard : public SelectionCard {
  public:
    StyleCard(AnimationStyle style, Theme theme, StyleSwatchPainter painter,
              QWidget* parent = nullptr);
    AnimationStyle style() const { return m_style; }
    void setTheme(const Theme& theme);
    bool hasHotBadge() const { return m_style == AnimationStyle::groove; }

  protected:
    void paintPreview(QPainter& painter, const QRectF& rect) override;

  private:
    AnimationStyle m_style;
    Theme m_theme;
    StyleSwatchPainter m_swatch;
};

class ThemeCard : public SelectionCard {
  public:
    explicit ThemeCard(Theme theme, QWidget* parent = nullptr);
    const Theme& theme() const { return m_theme; }

  protected:
    void paintPreview(QPainter& painter, const QRectF& rect) override;

  private:
    Theme m_theme;
};

namespace ThemeSwatch {
// Seven bars of the theme hanging from the top edge, each with a glow, a fading body and, when
// taller than 3 points, a white cap.
void paint(QPainter& painter, const QRectF& rect, const Theme& theme);
// The bar rectangles for a swatch of this size, in order.
QList<QRectF> barRects(const QSizeF& size);
// Whether bar i of a swatch of this height gets its white cap.
bool hasCap(double barHeight);
}  // namespace ThemeSwatch
