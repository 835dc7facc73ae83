#pragma once

#include "settings/PanelControl.h"

// The small on/off switch of the panel. A click, Space or Return flips it and emits toggled();
// setChecked() from code moves it silently when signals are blocked by the caller.
class ToggleSwitch : public PanelControl {
    Q_OBJECT

  public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {32, 18}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
};
