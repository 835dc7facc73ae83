#include "animation/OverlayFrame.h"

#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

QSize pixelSize(QSizeF size, double ratio) {
    return QSize(static_cast<int>(std::ceil(size.width() * ratio)),
                 static_cast<int>(std::ceil(size.height() * ratio)))
        .expandedTo(QSize(1, 1));
}

}  // namespace

QRegion OverlayFrame::lightAt(QSizeF size, double time) const {
    return m_canvas.frameBounds(size, time).toAlignedRect() & QRect(QPoint(0, 0), size.toSize());
}

QRegion OverlayFrame::changes(QSizeF size, double time) {
    m_next = Bounds{size, time, lightAt(size, time)};
    return m_lit | m_next->light;
}

void OverlayFrame::paint(QPaintDevice& picture, QPoint origin, const QRegion& region, QSizeF size,
                         double time) {
    const QRegion drawn = region & QRect(QPoint(0, 0), size.toSize());
    // The model may have changed since changes() unless this paint follows it at once.
    const bool asked = m_next && m_next->size == size && m_next->time == time;
    const QRegion light = asked ? m_next->light : lightAt(size, time);
    m_next.reset();
    // A plain rectangle is the cheaper clip. It serves when, inside it but outside the region,
    // neither the picture holds light nor the frame puts any: painting there changes nothing.
    const QRect box = drawn.boundingRect();
    const bool boxServes = (((m_lit | light) & box) - drawn).isEmpty();
    m_lit = (m_lit - drawn) | (drawn & light);
    if (drawn.isEmpty()) {
        return;
    }
    const auto work = [&] {
        QPainter painter(&picture);
        painter.translate(origin);
        if (boxServes) {
            painter.setClipRect(box);
        } else {
            painter.setClipRegion(drawn);
        }
        m_canvas.paint(painter, size, time);
    };
    if (m_canvas.fillsThroughQt() && picture.devType() == QInternal::Image) {
        m_canvas.prepareForPool();
        runInsideRasterPool(work);
    } else {
        work();
    }
}

QRegion OverlayFrame::advance(QSizeF size, double ratio, double time) {
    QRegion whole;
    if (m_image.size() != pixelSize(size, ratio) || m_image.devicePixelRatio() != ratio) {
        m_image = QImage(pixelSize(size, ratio), QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(ratio);
        m_image.fill(Qt::transparent);
        whole = QRect(QPoint(0, 0), size.toSize());
    }
    return advance(m_image, whole, size, time);
}

QRegion OverlayFrame::advance(QImage& picture, const QRegion& also, QSizeF size, double time) {
    const QRegion dirty = changes(size, time) | also;
    if (!dirty.isEmpty()) {
        clearRegion(picture, dirty);  // as the window's backing store clears before a paint
        paint(picture, QPoint(0, 0), dirty, size, time);
    }
    return dirty;
}

QRegion toPixels(const QRegion& region, double ratio) {
    QRegion pixels;
    for (const QRect& rect : region) {
        pixels += toPixels(rect, ratio);
    }
    return pixels;
}

QRect toPixels(const QRect& rect, double ratio) {
    return QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio).toAlignedRect();
}

void clearRegion(QImage& picture, const QRegion& region) {
    const double ratio = picture.devicePixelRatio();
    // At a fractional ratio only Qt knows which pixels its fill of a rectangle takes; a picture
    // without alpha keeps Qt's fill too (the backing store of a window without alpha).
    if (!picture.hasAlphaChannel() || picture.depth() != 32 || ratio != std::round(ratio)) {
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& rect : region) {
            painter.fillRect(rect, Qt::transparent);
        }
        return;
    }
    // Transparent is all zero bits; a painter would cost more than the fill on a strip this
    // size.
    for (const QRect& rect : region) {
        const QRect pixels = toPixels(rect, ratio) & picture.rect();
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
            std::fill(row + pixels.left(), row + pixels.right() + 1, 0u);
        }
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
