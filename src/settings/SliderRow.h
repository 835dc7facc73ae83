#pragma once

#include <QWidget>
#include <functional>

#include "settings/PanelSlider.h"

class QLabel;

// A labelled slider: a header row (symbol, label, value text) over the slider between two
// captions. The value is written through `write` on every step of a drag; `onChange` runs when a
// drag starts and again when it ends, which is where the panel saves.
class SliderRow : public QWidget {
    Q_OBJECT

  public:
    struct Options {
        QString icon;
        QString label;
        double minimum = 0;
        double maximum = 1;
        double step = 0.05;
        QString leftLabel;
        QString rightLabel;
        std::function<double()> read;
        std::function<void(double)> write;
        std::function<void()> onChange;
        // The value text; the default reads the value as a whole percentage.
        std::function<QString(double)> format;
        // The slider's tint; the default runs from red at 0 through green to blue at 1.
        std::function<QColor(double)> tint;
        double captionWidth = 32;
        double captionPointSize = 9;
        // Keyboard alignment captions sit at the box edges like the others; nothing else differs.
    };

    explicit SliderRow(Options options, QWidget* parent = nullptr);

    // Reads the value again (after someone else changed it).
    void refresh();

    PanelSlider* slider() const { return m_slider; }
    QString valueText() const;

    static QString percentText(double value);
    // The value rounded to the nearest step, as the text shows it.
    static double onStep(double value, double step);
    static QColor hueTint(double value);

  private:
    Options m_options;
    PanelSlider* m_slider = nullptr;
    QLabel* m_valueLabel = nullptr;
};
