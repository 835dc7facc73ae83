#pragma once

#include <QImage>
#include <QPainter>
#include <QSizeF>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "animation/raster/GlowUpscale.h"

class GlowLayer;

// Draws one frame in two strata: crisp shapes, and glow layers that are blurred before they are
// laid under the crisp shapes. Glow layers with the same blur share one offscreen image and one
// blur pass; each is drawn at reduced resolution so the blur costs the same for every radius.
// Everything is rendered at the target's pixel density.
//
// flush() lays what has been drawn so far onto the target (glow, then crisp) and starts fresh
// strata, for a renderer whose later parts must lie over the glow of earlier ones.
//
// Only what falls inside the target painter's clip is blurred and laid down, so a partial
// update of the view costs less. The scratch images live from frame to frame; one compositor
// serves one view.
class LayerCompositor {
  public:
    LayerCompositor();
    ~LayerCompositor();
    LayerCompositor(const LayerCompositor&) = delete;
    LayerCompositor& operator=(const LayerCompositor&) = delete;

    // Starts a frame of `size` logical points drawn into `target` at its current transform. With
    // flipEdge the crisp painter's y axis points up from the bottom of the frame.
    void begin(QPainter& target, QSizeF size, bool flipEdge);
    // Composites everything and releases the target.
    void end();
    // Lets go of the scratch images between frames; the next frame makes them again.
    void release();
    void flush();

    // The crisp painter, in logical points (after the edge flip).
    QPainter& painter() { return m_crispPainter; }
    // A layer blurred with this radius (points, a Gaussian's deviation) and laid with this
    // opacity. Its painter starts with the crisp painter's current transform.
    GlowLayer glowLayer(double blur, double opacity = 1.0);

    double pixelScale() const { return m_pixelScale; }

    // How far past what is drawn into it a glow layer of this blur (points) can carry light,
    // in points, at this pixel density.
    static double glowReach(double blur, double pixelScale);
    QSizeF size() const { return m_size; }

  private:
    struct Bucket;
    struct BucketKey {
        int reduction;
        std::array<int, 3> boxes;
        auto operator<=>(const BucketKey&) const = default;
    };

    static BucketKey keyFor(double blur, double pixelScale);
    Bucket& bucketFor(double blur);
    void composite(Bucket& bucket);
    void layDirect(const Bucket& bucket, const QRect& area, const QRect& source);
    void compositeCrisp();
    void layCrispDirect();
    void endPainters();

    QPainter* m_target = nullptr;
    QSizeF m_size;
    double m_pixelScale = 1.0;
    QImage m_crisp;
    QPainter m_crispPainter;
    bool m_crispClean = false;  // nothing left in m_crisp since the last frame
    QRect m_clip;               // the target's clip in m_crisp's pixels
    std::map<BucketKey, std::unique_ptr<Bucket>> m_buckets;
    std::vector<Bucket*> m_used;  // in order of first use since the last flush
    // The target's pixels when the glow can be enlarged onto them directly, for this flush.
    std::optional<GlowUpscale::DirectTarget> m_direct;
    std::vector<std::uint32_t> m_upscaleRow;
};

// An open glow layer: draw into it through ->. Closing it (destruction) restores the shared
// layer painter for the next user.
class GlowLayer {
  public:
    GlowLayer(QPainter* painter, int* openCount) : m_painter(painter), m_openCount(openCount) {
        ++*m_openCount;
    }
    GlowLayer(GlowLayer&& other) noexcept
        : m_painter(std::exchange(other.m_painter, nullptr)),
          m_openCount(std::exchange(other.m_openCount, nullptr)) {}
    GlowLayer& operator=(GlowLayer&&) = delete;
    GlowLayer(const GlowLayer&) = delete;
    ~GlowLayer() {
        if (m_painter && m_painter->isActive()) {
            m_painter->restore();
        }
        if (m_openCount) {
            --*m_openCount;
        }
    }
    QPainter* operator->() { return m_painter; }
    QPainter& painter() { return *m_painter; }

  private:
    QPainter* m_painter;
    int* m_openCount;
};
