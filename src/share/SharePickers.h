#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <QImage>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QWidget>

#include "model/AnimationStyle.h"
#include "model/Theme.h"

class QHBoxLayout;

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

// A picker's horizontally scrolling row of buttons. A vertical wheel scrolls it too, its buttons
// take the keyboard focus (arrows move between them, Return picks), and a fade with an arrow
// at either end shows that more lies that way.
class PickerStrip : public QScrollArea {
    Q_OBJECT
  public:
    explicit PickerStrip(QWidget* parent = nullptr);
    QHBoxLayout* row() const { return m_row; }
    // Adds a button at the end of the row.
    void addButton(QAbstractButton* button);
    // Scrolls so that `button` is in view.
    void reveal(QWidget* button);
    bool hasMoreLeft() const;
    bool hasMoreRight() const;
    // Whether `button` got the focus from the keyboard, and so draws its focus ring.
    static bool showsFocusRing(const QWidget* button);

  protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QList<QAbstractButton*> buttons() const;
    QHBoxLayout* m_row = nullptr;
    QWidget* m_fade = nullptr;
};

// The symbols the share window uses, drawn from the one symbol table (platform/Symbols).
namespace ShareSymbols {
QFont font(double pixelSize);
QString glyph(const QString& symbolName);
QIcon icon(const QString& symbolName, const QColor& color, int pixelSize);
}  // namespace ShareSymbols
