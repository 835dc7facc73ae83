#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPainterPath>
#include <QString>
#include <QWidget>

class QPainter;

// The panel's look in one place: the dark palette, fonts by point size and weight, and the
// small painted pieces every section repeats.
namespace PanelStyle {

inline constexpr int kPanelWidth = 480;

QColor white(double opacity);
QColor black(double opacity);
QColor withOpacity(QColor color, double opacity);

// The dark scheme's system colours.
QColor cyan();
QColor blue();
QColor purple();
QColor orange();
QColor green();

// The hover look: what the pointer over a control lifts its text and its fill to, a step
// toward the selected look and never all the way.
QColor hoverText(const QColor& color);
QColor hoverFill(const QColor& color);

// Text levels on the dark background.
QColor primary();
QColor secondary();
QColor tertiary();

// The system font at a point size (one point is one pixel at scale 1).
QFont font(double pointSize, QFont::Weight weight = QFont::Normal);
// The same with letter tracking, as the section headings use.
QFont trackedFont(double pointSize, QFont::Weight weight, double tracking);
// Digits of equal width, for figures that change while shown.
QFont monospacedDigitFont(double pointSize, QFont::Weight weight);

// A label in the given font and colour.
QLabel* label(const QString& text, const QFont& font, const QColor& color,
              QWidget* parent = nullptr);
void setLabelColor(QLabel* label, const QColor& color);

// A rounded rectangle whose corners follow a continuous curve, as the design's cards have.
QPainterPath continuousRoundedRect(const QRectF& rect, double radius);
// A soft shadow around a shape: a few widening translucent strokes stand in for a blur.
void paintGlow(QPainter& painter, const QPainterPath& shape, const QColor& color, double radius);
// An outline drawn inside the shape's edge.
void strokeInside(QPainter& painter, const QPainterPath& shape, const QColor& color, double width);

// The rounded card the panel sets rows, texts and buttons on: a fill, and an outline where the
// edge has a width and a colour, inside the card's edge or centred on it.
struct CardLook {
    double cornerRadius = 10;
    QColor fill = Qt::transparent;
    QColor edge = Qt::transparent;
    double edgeWidth = 0;
    bool edgeCentred = false;
    // How far inside the given bounds the card stands; half a pixel puts a centred one-pixel
    // edge on whole pixels.
    double inset = 0;
};
void paintCard(QPainter& painter, const QRectF& bounds, const CardLook& look);

// The heading row that opens every section: the text, then a hairline over the rest.
QWidget* sectionTitle(const char* chinese, const char* english, QWidget* parent = nullptr);

}  // namespace PanelStyle

// A one-point line that takes the width it is given.
class Hairline : public QWidget {
  public:
    explicit Hairline(double opacity, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {10, 1}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double m_opacity;
};

// One symbol of the design's symbol names, drawn from the icon font.
class SymbolView : public QWidget {
  public:
    SymbolView(const QString& name, double pointSize, const QColor& color,
               QWidget* parent = nullptr);
    void setName(const QString& name);
    void setColor(const QColor& color);
    QString name() const { return m_name; }
    QSize sizeHint() const override;

    // Draws a symbol centred in `box`; nothing when the icon font lacks it.
    static void paintSymbol(QPainter& painter, const QRectF& box, const QString& name,
                            const QColor& color);

  protected:
    void paintEvent(QPaintEvent* event) override;

    QString m_name;
    double m_pointSize;
    QColor m_color;
};

// A symbol filled with a gradient from its top leading corner to its bottom trailing corner.
class GradientSymbolView : public SymbolView {
  public:
    GradientSymbolView(const QString& name, double pointSize, const QColor& from, const QColor& to,
                       QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor m_to;
};
