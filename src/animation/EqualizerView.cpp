#include "animation/EqualizerView.h"

#include <QPaintEvent>
#include <QPainter>

#include "animation/AnimClock.h"
#include "animation/EqualizerModel.h"
#include "model/AppSettings.h"

EqualizerView::EqualizerView(EqualizerModel& model, AppSettings& settings,
                             const PowerSaver& powerSaver, const Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_settings(settings),
      m_powerSaver(powerSaver),
      m_clock(clock),
      m_canvas(model, settings) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);

    m_frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, &EqualizerView::drawFrame);
    // Going idle draws the last frame, which stands still until the next press; going active
    // is shown by the press itself.
    connect(&m_model, &EqualizerModel::isActiveChanged, this, [this](bool active) {
        updateTimeline();
        if (!active) {
            drawFrame();
        }
    });
    // Queued: the press's sound is handed on first, and several presses in one burst of
    // events make one frame.
    connect(&m_model, &EqualizerModel::pressArrived, this, &EqualizerView::showPress,
            Qt::QueuedConnection);
    // A settings change shows at the next frame, or at once while idle.
    for (auto signal : {&AppSettings::themeChanged, &AppSettings::animationStyleChanged,
                        &AppSettings::barPositionChanged, &AppSettings::heightScaleChanged,
                        &AppSettings::glowIntensityChanged}) {
        connect(&m_settings, signal, this, qOverload<>(&QWidget::update));
    }
    updateTimeline();
}

void EqualizerView::updateTimeline() {
    if (!m_model.isActive()) {
        m_frameTimer.stop();
        return;
    }
    m_frameTimer.setInterval(m_powerSaver.isPowerSaverEnabled() ? powerSaverFrameIntervalMs
                                                                : frameIntervalMs);
    if (!m_frameTimer.isActive()) {
        m_frameTimer.start();
    }
}

double EqualizerView::frameTime() const {
    return AnimClock::secondsSinceReference(m_clock.now());
}

void EqualizerView::showPress() {
    // While frames are coming, the press waits for the next one; a still overlay shows it now.
    if (m_sinceLastFrame.isValid() && m_sinceLastFrame.elapsed() < m_frameTimer.interval()) {
        return;
    }
    drawFrame();
    if (m_frameTimer.isActive()) {
        m_frameTimer.start();
    }
}

void EqualizerView::drawFrame() {
    const double time = frameTime();
    const QRect bounds = m_canvas.frameBounds(QSizeF(size()), time).toAlignedRect() & rect();
    const QRegion dirty = QRegion(bounds) | m_lastBounds;
    // Nothing to draw and nothing to clear: the picture would be the last one again.
    if (dirty.isEmpty()) {
        return;
    }
    m_pending = PendingFrame{time, bounds};
    repaint(dirty);
    m_pending.reset();
}

void EqualizerView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(event->rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QSizeF size(this->size());
    const double time = m_pending ? m_pending->time : frameTime();
    m_canvas.paint(painter, size, time);
    // Where the screen now has anything: this frame, plus what an earlier frame left outside
    // the region just painted.
    const QRect drawn =
        m_pending ? m_pending->bounds : m_canvas.frameBounds(size, time).toAlignedRect() & rect();
    const bool lastCovered = (QRegion(m_lastBounds) - event->region()).isEmpty();
    m_lastBounds = lastCovered ? drawn : drawn | m_lastBounds;
    m_sinceLastFrame.start();
    ++m_paintedFrames;
}
