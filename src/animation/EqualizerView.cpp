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
    connect(&m_frameTimer, &QTimer::timeout, this, [this] { update(); });
    connect(&m_model, &EqualizerModel::isActiveChanged, this, [this] {
        updateTimeline();
        update();
    });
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

void EqualizerView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(event->rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const double time = AnimClock::secondsSinceReference(m_clock.now());
    m_canvas.paint(painter, QSizeF(size()), time);
    ++m_paintedFrames;
}
