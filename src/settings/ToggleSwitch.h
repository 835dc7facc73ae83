#pragma once

#include <QAbstractButton>

// The small on/off switch of the panel. A click flips it and emits toggled(); setChecked() from
// code moves it silently when signals are blocked by the caller.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT

  public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {32, 18}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
};
