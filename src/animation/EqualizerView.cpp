#include "animation/EqualizerView.h"

#include <QPaintEvent>
#include <QPainter>

#include "animation/AnimClock.h"
#include "animation/EqualizerModel.h"
#include "base/FreedMemory.h"
#include "model/AppSettings.h"

EqualizerView::EqualizerView(EqualizerModel& model, AppSettings& settings,
                             const PowerSaver& powerSaver, const Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_settings(settings),
      m_powerSaver(powerSaver),
      m_clock(clock),
      m_canvas(model, settings),
      m_frame(m_canvas) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);

    m_frameTimer.setParent(this);
    m_frameTimer.setObjectName(QString::fromLatin1(kFrameTimerName));
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, &EqualizerView::drawFrame);
    // Going idle draws the last frame, which stands still until the next press; going active
    // is shown by the press itself.
    connect(&m_model, &EqualizerModel::isActiveChanged, this, [this](bool active) {
        updateTimeline();
        if (!active) {
            drawFrame();
            // Still until the next press: its scratch images need not stay resident meanwhile.
            m_canvas.releaseScratch();
            returnFreedMemory();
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
        connect(&m_settings, signal, this, &EqualizerView::drawFrame);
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
    const QRegion dirty = m_frame.advance(QSizeF(size()), devicePixelRatioF(), frameTime());
    // Nothing to draw and nothing to clear: the picture would be the last one again.
    if (dirty.isEmpty()) {
        return;
    }
    repaint(dirty);
}

void EqualizerView::paintEvent(QPaintEvent* event) {
    const double ratio = devicePixelRatioF();
    if (!m_frame.fits(QSizeF(size()), ratio)) {
        // Resized or moved to another screen: a whole new picture first.
        m_frame.advance(QSizeF(size()), ratio, frameTime());
    }
    // The picture replaces what the window held there, transparent parts included.
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rect : event->region()) {
        painter.drawImage(rect, m_frame.image(),
                          QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio));
    }
    m_sinceLastFrame.start();
    ++m_paintedFrames;
}
