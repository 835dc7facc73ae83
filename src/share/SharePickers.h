#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <QImage>
#include <QVariantAnimation>
#include <QWidget>

#include "animation/AnimationStyle.h"
#include "model/Theme.h"

// The small pieces of the share window: the poster preview, a style chip and a colour swatch.

// Shows the rendered poster at 360 x 480, fading each new image in over the previous one, or a
// spinner while there is none.
class PosterPreview : public QWidget {
    Q_OBJECT
  public:
    explicit PosterPreview(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage m_image;
    QImage m_previous;
    QVariantAnimation m_fade;
    QVariantAnimation m_spin;
};

// A capsule with the style's symbol and name; ringed when selected.
class StyleChip : public QAbstractButton {
    Q_OBJECT
  public:
    StyleChip(AnimationStyle style, QWidget* parent = nullptr);
    AnimationStyle style() const { return m_style; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

    // The symbol a style shows on its chip.
    static QString symbolName(AnimationStyle style);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QFont labelFont() const;
    AnimationStyle m_style;
    bool m_selected = false;
};

// A 20-point disc in the theme's colours; ringed when it is the poster's theme.
class ColorSwatch : public QAbstractButton {
    Q_OBJECT
  public:
    ColorSwatch(const Theme& theme, QWidget* parent = nullptr);
    const Theme& theme() const { return m_theme; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override { return {24, 24}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Theme m_theme;
    bool m_selected = false;
};

// The symbols the share window uses, drawn from the one symbol table (platform/Symbols).
namespace ShareSymbols {
QFont font(double pixelSize);
QString glyph(const QString& symbolName);
QIcon icon(const QString& symbolName, const QColor& color, int pixelSize);
}  // namespace ShareSymbols
