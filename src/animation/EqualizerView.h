#pragma once

#include <QElapsedTimer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

#include "animation/OverlayFrame.h"
#include "animation/ResonanceCanvas.h"
#include "base/Clock.h"
#include "base/PowerSaver.h"
#include "platform/shell/FramePresenter.h"

class AppSettings;
class EqualizerModel;

// The overlay's root widget. While the model is active a timer asks for a frame at most every
// 1/60 s (1/30 s in power-saver mode); while it is idle no timer runs at all, and what is on
// screen stands still until the next press or settings change. A frame repaints only where this
// frame or the last one draws, and none when both draw nothing; a press that finds the overlay
// still is drawn at once, and the rhythm goes on from there.
class EqualizerView : public QWidget {
    Q_OBJECT

  public:
    EqualizerView(EqualizerModel& model, AppSettings& settings,
                  const PowerSaver& powerSaver = NoPowerSaver::instance(),
                  const Clock& clock = SystemClock::instance(), QWidget* parent = nullptr);

    static constexpr int frameIntervalMs = 17;            // at most 60 frames a second
    static constexpr int powerSaverFrameIntervalMs = 34;  // at most 30
    // The frame timer's name, so tests can find and fire it instead of waiting.
    static constexpr auto kFrameTimerName = "equalizerFrameTimer";

    bool isAnimating() const { return m_frameTimer.isActive(); }
    int frameInterval() const { return m_frameTimer.interval(); }
    // Frames painted so far; lets tests see that an idle overlay costs nothing.
    int paintedFrames() const { return m_paintedFrames; }
    const ResonanceCanvas& canvas() const { return m_canvas; }
    // Frames go to the screen through `presenter` where it can take them, else through Qt's
    // backing store; a paint Qt asks for (an expose) always goes through Qt.
    void presentThrough(std::unique_ptr<FramePresenter> presenter);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void updateTimeline();
    void drawFrame();
    bool presentFrame(double time);
    void showPress();
    double frameTime() const;

    EqualizerModel& m_model;
    AppSettings& m_settings;
    const PowerSaver& m_powerSaver;
    const Clock& m_clock;
    ResonanceCanvas m_canvas;
    QTimer m_frameTimer;
    QElapsedTimer m_sinceLastFrame;
    OverlayFrame m_frame;
    std::unique_ptr<FramePresenter> m_presenter;
    // Painted by Qt since the presenter's last frame: the window there no longer shows the
    // presenter's picture.
    QRegion m_paintedByQt;
    // The time of the frame being handed to the window, for its paint event.
    std::optional<double> m_drawingTime;
    int m_paintedFrames = 0;
};
