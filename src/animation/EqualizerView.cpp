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
            if (m_presenter) {
                m_presenter->release();
            }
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

void EqualizerView::presentThrough(std::unique_ptr<FramePresenter> presenter) {
    m_presenter = std::move(presenter);
    m_paintedByQt = rect();
}

bool EqualizerView::presentFrame(double time) {
    if (!m_presenter || !isVisible()) {
        return false;
    }
    const double ratio = devicePixelRatioF();
    const QSize pixels = QSizeF(QSizeF(size()) * ratio).toSize();
    if (pixels.isEmpty()) {
        return false;
    }
    const FramePresenter::Picture picture = m_presenter->picture(window()->winId(), pixels);
    if (picture.image == nullptr) {
        // This window cannot take frames that way: Qt's backing store from now on, drawn whole
        // once, since Qt's paints so far left no record of their light.
        m_presenter.reset();
        update();
        return false;
    }
    picture.image->setDevicePixelRatio(ratio);
    const QRegion dirty = m_frame.advance(
        *picture.image, picture.fresh ? QRegion(rect()) : m_paintedByQt, QSizeF(size()), time);
    m_paintedByQt = QRegion();
    if (dirty.isEmpty()) {
        return true;
    }
    m_presenter->present(toPixels(dirty, ratio),
                         QPointF(QPointF(mapTo(window(), QPoint(0, 0))) * ratio).toPoint());
    m_sinceLastFrame.start();
    ++m_paintedFrames;
    return true;
}

void EqualizerView::drawFrame() {
    const double time = frameTime();
    if (presentFrame(time)) {
        return;
    }
    const QRegion dirty = m_frame.changes(QSizeF(size()), time);
    // Nothing to draw and nothing to clear: the picture would be the last one again.
    if (dirty.isEmpty()) {
        return;
    }
    m_drawingTime = time;
    repaint(dirty);
    m_drawingTime.reset();
}

void EqualizerView::paintEvent(QPaintEvent* event) {
    const double time = m_drawingTime.value_or(frameTime());
    // The frame goes straight into the window's backing store, which keeps the picture between
    // frames; a translucent one comes with the region cleared.
    QPoint offset;
    QPaintDevice* store = redirected(&offset);
    if (m_presenter && store != nullptr && store->devType() == QInternal::Image) {
        // The presenter's picture keeps its own record of where it holds light; this one is
        // drawn whole, and the next presented frame puts the presenter's picture back here.
        auto* picture = static_cast<QImage*>(store);
        if (!picture->hasAlphaChannel()) {
            clearRegion(*picture, event->region().translated(-offset));
        }
        // The first expose comes at start-up: what the style shapes ahead of its first press is
        // shaped now, as on the other path, rather than in the frame of that press.
        m_canvas.prepareForPool();
        QPainter painter(store);
        painter.translate(-offset);
        painter.setClipRegion(event->region());
        m_canvas.paint(painter, QSizeF(size()), time);
        m_paintedByQt += event->region();
    } else if (store != nullptr && store->devType() == QInternal::Image) {
        auto* picture = static_cast<QImage*>(store);
        if (!picture->hasAlphaChannel()) {
            clearRegion(*picture, event->region().translated(-offset));
        }
        m_frame.paint(*picture, -offset, event->region(), QSizeF(size()), time);
    } else {
        // Rendered elsewhere (a grab), leaving the window's picture as it is.
        QPainter painter(this);
        m_canvas.paint(painter, QSizeF(size()), time);
    }
    m_sinceLastFrame.start();
    ++m_paintedFrames;
}
