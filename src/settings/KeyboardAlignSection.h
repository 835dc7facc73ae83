#pragma once

#include <QList>
#include <QWidget>

class SettingsView;
class SliderRow;
class QAbstractButton;

// A strip showing where the keyboard lands on the screen: the band from kbLeft over kbWidth
// (fractions of the strip), darkened outside, with markers at Q, the space bar and P.
class KeyboardAlignPreview : public QWidget {
  public:
    explicit KeyboardAlignPreview(QWidget* parent = nullptr);
    void setMapping(double kbLeft, double kbWidth);

    struct Geometry {
        double left = 0;
        double span = 0;
        double right = 0;
        double q = 0;
        double space = 0;
        double p = 0;
        bool leftMask = false;
        bool rightMask = false;
    };
    static Geometry geometry(double kbLeft, double kbWidth, double stripWidth);

    QSize sizeHint() const override { return {400, 28}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double m_kbLeft = 0.075;
    double m_kbWidth = 0.85;
};

// The first section of the settings page: the preview, the width and offset sliders, the laptop
// presets and a reset to the defaults.
class KeyboardAlignSection : public QWidget {
    Q_OBJECT

  public:
    explicit KeyboardAlignSection(SettingsView& view, QWidget* parent = nullptr);

    static QString widthText(double value);
    static QString offsetText(double value);
    static bool isPresetActive(double width, double offset, double presetWidth,
                               double presetOffset);

    SliderRow* widthRow() const { return m_widthRow; }
    SliderRow* offsetRow() const { return m_offsetRow; }
    const QList<QAbstractButton*>& presetButtons() const { return m_presetButtons; }
    QAbstractButton* resetButton() const { return m_resetButton; }
    KeyboardAlignPreview* preview() const { return m_preview; }

  private:
    void refresh();

    SettingsView& m_view;
    KeyboardAlignPreview* m_preview = nullptr;
    SliderRow* m_widthRow = nullptr;
    SliderRow* m_offsetRow = nullptr;
    QList<QAbstractButton*> m_presetButtons;
    QAbstractButton* m_resetButton = nullptr;
};
