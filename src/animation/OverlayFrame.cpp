#include "animation/OverlayFrame.h"

#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <cmath>

namespace {

QSize pixelSize(QSizeF size, double ratio) {
    return QSize(static_cast<int>(std::ceil(size.width() * ratio)),
                 static_cast<int>(std::ceil(size.height() * ratio)))
        .expandedTo(QSize(1, 1));
}

}  // namespace

bool OverlayFrame::fits(QSizeF size, double ratio) const {
    return !m_image.isNull() && m_image.size() == pixelSize(size, ratio) &&
           m_image.devicePixelRatio() == ratio;
}

QRegion OverlayFrame::advance(QSizeF size, double ratio, double time) {
    const QRect view(QPoint(0, 0), size.toSize());
    QRegion dirty;
    if (!fits(size, ratio)) {
        m_image = QImage(pixelSize(size, ratio), QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(ratio);
        m_image.fill(Qt::transparent);
        m_lastBounds = QRect();
        dirty = view;
    }
    const QRect bounds = m_canvas.frameBounds(size, time).toAlignedRect() & view;
    dirty |= QRegion(bounds) | m_lastBounds;
    if (dirty.isEmpty()) {
        return dirty;
    }
    draw(dirty, size, time);
    m_lastBounds = bounds;
    return dirty;
}

void OverlayFrame::draw(const QRegion& dirty, QSizeF size, double time) {
    const auto work = [&] {
        QPainter painter(&m_image);
        painter.setClipRegion(dirty);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& rect : dirty) {
            painter.fillRect(rect, Qt::transparent);
        }
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_canvas.paint(painter, size, time);
    };
    if (m_canvas.fillsThroughQt()) {
        m_canvas.prepareForPool();
        runInsideRasterPool(work);
    } else {
        work();
    }
}

void runInsideRasterPool(const std::function<void()>& work) {
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool->contains(QThread::currentThread())) {
        work();
        return;
    }
    QSemaphore done;
    if (!pool->tryStart([&work, &done] {
            work();
            done.release();
        })) {
        work();
        return;
    }
    done.acquire();
}
