#include "animation/raster/LayerCompositor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "animation/raster/BoxBlur.h"

namespace {

// The blur runs on an image reduced until the deviation is about this many pixels: smaller
// reductions cost more, larger ones start to show the coarse grid. Blurs of a pixel and a half
// or more are worth halving at least: they cover most of the groove style's layers.
constexpr double targetSigmaPixels = 1.5;
constexpr double halvedFromSigma = 1.4;
constexpr int maxReduction = 16;
constexpr std::size_t maxCachedBuckets = 48;
// A bucket no frame has drawn into for this long (about two seconds of animation) belongs to a
// style or a moment that has passed: its image goes rather than waiting for the view to go still.
constexpr int maxIdleFrames = 120;

QImage transparentImage(int width, int height) {
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

}  // namespace

struct LayerCompositor::Bucket {
    BucketKey key;
    QImage image;
    QPainter painter;
    int margin = 0;        // pixels of room around the frame for light to spread into
    double scaleX = 1.0;   // bucket pixels per logical point
    double scaleY = 1.0;   // the same, rounded so the frame is a whole number of rows high
    int openLayers = 0;    // GlowLayer handles alive on this bucket's painter
    bool pending = false;  // drawn into since the last flush
    bool usedThisFrame = false;
    int idleFrames = 0;  // frames since one last drew into it
};

LayerCompositor::LayerCompositor() = default;

LayerCompositor::~LayerCompositor() {
    endPainters();
}

void LayerCompositor::endPainters() {
    if (m_crispPainter.isActive()) {
        m_crispPainter.end();
    }
    for (auto& [key, bucket] : m_buckets) {
        // A glow layer still open here would end its painter with a saved state.
        Q_ASSERT(bucket->openLayers == 0);
        if (bucket->painter.isActive()) {
            bucket->painter.end();
        }
    }
}

void LayerCompositor::release() {
    endPainters();
    m_used.clear();
    m_buckets.clear();
    m_crisp = QImage();
    m_crispClean = false;
}

void LayerCompositor::begin(QPainter& target, QSizeF size, bool flipEdge) {
    m_target = &target;
    m_size = size;
    // Pixel density: the device's ratio times whatever scale the caller has already applied.
    const QTransform& world = target.worldTransform();
    const double transformScale = std::hypot(world.m11(), world.m12());
    const double deviceRatio = target.device() ? target.device()->devicePixelRatioF() : 1.0;
    m_pixelScale = std::max(deviceRatio * (transformScale > 0 ? transformScale : 1.0), 0.01);

    const int width = static_cast<int>(std::ceil(size.width() * m_pixelScale));
    const int height = static_cast<int>(std::ceil(size.height() * m_pixelScale));
    // A frame left unfinished (its painter ended elsewhere) must not leak into this one.
    endPainters();
    if (m_crisp.width() != std::max(width, 1) || m_crisp.height() != std::max(height, 1)) {
        m_crisp = transparentImage(width, height);
        // A new frame size invalidates every bucket image.
        m_buckets.clear();
    } else if (!m_crispClean) {
        m_crisp.fill(Qt::transparent);
    }
    m_crispClean = false;
    // A partial update: only what lies inside the target's clip is laid down (and blurred).
    m_clip = m_crisp.rect();
    if (target.hasClipping()) {
        const QRectF clip = target.clipBoundingRect();
        m_clip &= QRectF(clip.topLeft() * m_pixelScale, clip.bottomRight() * m_pixelScale)
                      .toAlignedRect();
    }
    m_crispPainter.begin(&m_crisp);
    m_crispPainter.setRenderHint(QPainter::Antialiasing);
    m_crispPainter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_crispPainter.scale(m_pixelScale, m_pixelScale);
    if (flipEdge) {
        m_crispPainter.translate(0, size.height());
        m_crispPainter.scale(1, -1);
    }
    m_used.clear();
    for (auto& [key, bucket] : m_buckets) {
        bucket->usedThisFrame = false;
        if (bucket->pending) {
            // Left over from an unfinished frame.
            bucket->image.fill(Qt::transparent);
            bucket->pending = false;
        }
    }
}

LayerCompositor::BucketKey LayerCompositor::keyFor(double blur, double pixelScale) {
    // Radii snap to steps of a half octave, so that layers of nearly the same blur (sparks of
    // slightly different sizes) share one image and one pass; a step is too small to see.
    double sigma = std::max(blur, 0.0) * pixelScale;
    if (sigma > 0.3) {
        sigma = std::exp2(std::round(2.0 * std::log2(sigma)) / 2.0);
    }
    const int reduction =
        std::clamp(std::max(static_cast<int>(std::lround(sigma / targetSigmaPixels)),
                            sigma >= halvedFromSigma ? 2 : 1),
                   1, maxReduction);
    // Drawing at reduced size and scaling back up soften by themselves (a box of the reduction,
    // then a tent of it: a variance of reduction squared over four); the boxes add the rest.
    const double resampling = reduction > 1 ? reduction * reduction / 4.0 : 0.0;
    const double remaining = std::sqrt(std::max(sigma * sigma - resampling, 0.0));
    return BucketKey{reduction, BoxBlur::boxesForSigma(remaining / reduction)};
}

double LayerCompositor::glowReach(double blur, double pixelScale) {
    const BucketKey key = keyFor(blur, pixelScale);
    // The boxes, then a reduced pixel each for drawing into the coarse grid and for the
    // smooth scaling back up.
    return (BoxBlur::reach(key.boxes) + 2) * key.reduction / pixelScale;
}

LayerCompositor::Bucket& LayerCompositor::bucketFor(double blur) {
    const BucketKey key = keyFor(blur, m_pixelScale);
    auto found = m_buckets.find(key);
    if (found == m_buckets.end()) {
        auto bucket = std::make_unique<Bucket>();
        bucket->key = key;
        bucket->margin = BoxBlur::reach(key.boxes) + 1;
        // Whole rows keep both screen edges on a row boundary, so a picture on the bottom edge
        // is the exact mirror of the same picture on the top edge.
        bucket->scaleX = m_pixelScale / key.reduction;
        const int height = std::max(
            1, static_cast<int>(std::lround(m_size.height() * m_pixelScale / key.reduction)));
        bucket->scaleY = height / m_size.height();
        const int width = static_cast<int>(std::ceil(m_size.width() * bucket->scaleX));
        bucket->image = transparentImage(width + 2 * bucket->margin, height + 2 * bucket->margin);
        found = m_buckets.emplace(key, std::move(bucket)).first;
    }
    Bucket& bucket = *found->second;
    // A bucket's painter stays open for the whole frame, so a flush never ends a painter that
    // a glow layer still holds.
    if (!bucket.painter.isActive()) {
        bucket.painter.begin(&bucket.image);
        bucket.painter.setRenderHint(QPainter::Antialiasing);
    }
    bucket.usedThisFrame = true;
    if (!bucket.pending) {
        bucket.pending = true;
        m_used.push_back(&bucket);
    }
    return bucket;
}

GlowLayer LayerCompositor::glowLayer(double blur, double opacity) {
    Bucket& bucket = bucketFor(blur);
    QPainter& painter = bucket.painter;
    painter.save();
    // Logical points -> crisp frame (edge flip and the renderer's own moves) -> bucket pixels.
    const QTransform toBucket = QTransform::fromScale(1.0 / m_pixelScale, 1.0 / m_pixelScale) *
                                QTransform::fromScale(bucket.scaleX, bucket.scaleY) *
                                QTransform::fromTranslate(bucket.margin, bucket.margin);
    painter.setWorldTransform(m_crispPainter.worldTransform() * toBucket);
    painter.setOpacity(std::clamp(opacity, 0.0, 1.0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::NoBrush);
    return GlowLayer(&painter, &bucket.openLayers);
}

void LayerCompositor::composite(Bucket& bucket) {
    bucket.pending = false;
    const int reach = BoxBlur::reach(bucket.key.boxes);
    // Light scattered across the frame (sparks at many keys) is blurred piece by piece; pieces
    // closer than twice the reach are one piece, so no light is blurred twice.
    const std::vector<QRect> pieces =
        BoxBlur::opaqueRegions(bucket.image, std::max(16, 4 * reach), 2 * reach + 2);
    // Only the part over the frame is laid down; light spilling past the frame is cut, as on
    // the overlay's own window. Of that, only the part in the clip, give or take a pixel for
    // the smooth scaling.
    const QRectF frameInBucket(bucket.margin, bucket.margin, m_size.width() * bucket.scaleX,
                               m_size.height() * bucket.scaleY);
    const double toBucketX = bucket.scaleX / m_pixelScale;
    const double toBucketY = bucket.scaleY / m_pixelScale;
    const QRectF clipInBucket =
        QRectF(m_clip.x() * toBucketX + bucket.margin - 1,
               m_clip.y() * toBucketY + bucket.margin - 1, m_clip.width() * toBucketX + 2,
               m_clip.height() * toBucketY + 2)
            .intersected(frameInBucket);
    for (const QRect& drawn : pieces) {
        const QRect area =
            drawn.adjusted(-reach, -reach, reach, reach).intersected(bucket.image.rect());
        const QRectF source = QRectF(area).intersected(clipInBucket);
        if (!source.isEmpty()) {
            // What lies within reach of the visible part is all its blur depends on.
            const QRect needed = source.toAlignedRect().adjusted(-reach, -reach, reach, reach);
            BoxBlur::blur(bucket.image, bucket.key.boxes, area.intersected(needed));
            if (m_direct) {
                layDirect(bucket, area, source.toAlignedRect());
            } else {
                const QRectF target((source.x() - bucket.margin) / bucket.scaleX,
                                    (source.y() - bucket.margin) / bucket.scaleY,
                                    source.width() / bucket.scaleX,
                                    source.height() / bucket.scaleY);
                m_target->drawImage(target, bucket.image, source);
            }
        }
        // Clear only what was touched, for the next use.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(bucket.image.scanLine(y));
            std::fill(row + area.left(), row + area.right() + 1, 0u);
        }
    }
}

void LayerCompositor::layDirect(const Bucket& bucket, const QRect& area, const QRect& source) {
    // The pixels Qt's smooth drawing of the piece would cover, cut to the frame and to the
    // clip's own rectangles. Samples past the source repeat its edge, as Qt's do: light on a
    // piece's edge reaches the edge of the enlarged piece instead of fading out.
    GlowUpscale::Mapping mapping;
    mapping.reduction = bucket.key.reduction;
    mapping.rowScale = m_pixelScale / bucket.scaleY;
    mapping.target = m_direct->origin;
    mapping.layer = QPoint(bucket.margin, bucket.margin);
    mapping.frame = source;
    const QPoint origin = m_direct->origin;
    // Rows whose centres fall inside the piece, as a fill of its enlarged rectangle takes them.
    const auto firstRowAt = [&](int layerRow) {
        return static_cast<int>(
            std::ceil((layerRow - bucket.margin) * mapping.rowScale + origin.y() - 0.5));
    };
    const QRect piece(
        QPoint(origin.x() + (area.left() - bucket.margin) * mapping.reduction,
               firstRowAt(area.top())),
        QPoint(origin.x() + (area.right() + 1 - bucket.margin) * mapping.reduction - 1,
               firstRowAt(area.bottom() + 1) - 1));
    const QRect frame(origin, QSize(qRound(m_size.width() * m_pixelScale),
                                    qRound(m_size.height() * m_pixelScale)));
    for (const QRect& clip : m_direct->clip) {
        GlowUpscale::lay(bucket.image, mapping, *m_direct->image, piece & frame & clip,
                         m_upscaleRow);
    }
}

void LayerCompositor::compositeCrisp() {
    // Read and cleared under the open crisp painter: the raster engine draws straight into the
    // image, and keeping the painter keeps the renderer's own saved states.
    if (m_direct) {
        layCrispDirect();
        return;
    }
    const QRect drawn = BoxBlur::opaqueBounds(m_crisp, m_clip);
    if (drawn.isEmpty()) {
        return;
    }
    const QRectF target(drawn.x() / m_pixelScale, drawn.y() / m_pixelScale,
                        drawn.width() / m_pixelScale, drawn.height() / m_pixelScale);
    m_target->drawImage(target, m_crisp, QRectF(drawn));
    // Outside a partial update's clip the image is left as drawn; the next frame clears it all.
    for (int y = drawn.top(); y <= drawn.bottom(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(m_crisp.scanLine(y));
        std::fill(row + drawn.left(), row + drawn.right() + 1, 0u);
    }
}

void LayerCompositor::layCrispDirect() {
    // One pass lays and clears: no search for the drawn part first, no second pass to clear it.
    // The crisp image lies pixel for pixel on the target.
    const QPoint origin = m_direct->origin;
    auto* crispRows = reinterpret_cast<std::uint32_t*>(m_crisp.bits());
    const qsizetype crispStride = m_crisp.bytesPerLine() / 4;
    auto* targetRows = reinterpret_cast<std::uint32_t*>(m_direct->image->bits());
    const qsizetype targetStride = m_direct->image->bytesPerLine() / 4;
    const QRegion shown = m_direct->clip.translated(-origin) & m_clip;
    for (const QRect& rect : shown) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            GlowUpscale::layAndClear(
                crispRows + y * crispStride + rect.left(),
                targetRows + (y + origin.y()) * targetStride + (rect.left() + origin.x()),
                rect.width());
        }
    }
    // What the target's clip hides is cleared all the same, as the drawn part is on Qt's path.
    for (const QRect& rect : QRegion(m_clip) - shown) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            auto* row = crispRows + y * crispStride;
            std::fill(row + rect.left(), row + rect.right() + 1, 0u);
        }
    }
}

void LayerCompositor::flush() {
    if (!m_target) {
        return;
    }
    m_target->save();
    m_target->setRenderHint(QPainter::SmoothPixmapTransform);
    m_target->setOpacity(1.0);
    m_target->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_direct = GlowUpscale::directTarget(*m_target, m_pixelScale);
    std::vector<Bucket*> stillOpen;
    for (Bucket* bucket : m_used) {
        composite(*bucket);
        // A layer held open across the flush may still be drawn into.
        if (bucket->openLayers > 0) {
            bucket->pending = true;
            stillOpen.push_back(bucket);
        }
    }
    m_used = std::move(stillOpen);
    compositeCrisp();
    m_direct.reset();
    m_target->restore();
}

void LayerCompositor::end() {
    flush();
    endPainters();
    // Everything drawn has been laid down and cleared, unless the clip left some of it.
    m_crispClean = m_target != nullptr && m_clip == m_crisp.rect();
    m_target = nullptr;
    for (auto& [key, bucket] : m_buckets) {
        bucket->idleFrames = bucket->usedThisFrame ? 0 : bucket->idleFrames + 1;
    }
    const bool full = m_buckets.size() > maxCachedBuckets;
    std::erase_if(m_buckets, [full](const auto& entry) {
        return (full && !entry.second->usedThisFrame) || entry.second->idleFrames > maxIdleFrames;
    });
}
