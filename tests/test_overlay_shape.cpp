#include <gtest/gtest.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QPainter>
#include <QTest>
#include <cstdlib>

#include "platform/shell/LitRegion.h"
#include "platform/shell/ShapingPresenter.h"
#include "platform/x11/X11OverlayShape.h"
#include "support/XvfbServer.h"

namespace {

struct Light {
    QRect rect;
    int alpha;
};

// Lights of a colour whose brightest channel is full: premultiplied, that channel is the alpha.
QImage pictureWith(QSize size, const std::vector<Light>& lights) {
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const Light& light : lights) {
        painter.fillRect(light.rect, QColor(40, 200, 255, light.alpha));
    }
    return picture;
}

TEST(LitRegion, RectanglesOfTheLitPixelsBandedByRows) {
    struct Case {
        const char* name;
        QSize size;
        std::vector<Light> lights;
        std::vector<QRect> rects;
    };
    const std::vector<Case> cases = {
        {"nothing lit", {100, 10}, {}, {}},
        {"one light", {100, 10}, {{{10, 2, 5, 3}, 255}}, {{10, 2, 5, 3}}},
        {"too faint to show", {100, 10}, {{{10, 2, 5, 3}, LitRegion::kLitLevel - 1}}, {}},
        {"just bright enough", {100, 10}, {{{10, 2, 5, 3}, LitRegion::kLitLevel}}, {{10, 2, 5, 3}}},
        {"two in the same rows, left first",
         {100, 10},
         {{{50, 4, 4, 2}, 255}, {{5, 4, 3, 2}, 200}},
         {{5, 4, 3, 2}, {50, 4, 4, 2}}},
        {"across a word of bits", {200, 4}, {{{60, 1, 11, 1}, 255}}, {{60, 1, 11, 1}}},
        {"a whole word and up to the edge", {130, 3}, {{{64, 0, 66, 3}, 255}}, {{64, 0, 66, 3}}},
        {"overlapping lights make one band per distinct row",
         {100, 10},
         {{{10, 0, 10, 4}, 255}, {{15, 2, 10, 4}, 255}},
         {{10, 0, 10, 2}, {10, 2, 15, 2}, {15, 4, 10, 2}}},
    };
    for (const Case& c : cases) {
        LitRegion region;
        region.update(pictureWith(c.size, c.lights), {});
        std::vector<QRect> rects = region.rects();
        EXPECT_EQ(rects, c.rects) << c.name;
        EXPECT_EQ(region.isEmpty(), c.rects.empty()) << c.name;
    }
}

TEST(LitRegion, ReadsOnlyWhatChangedAndSaysWhetherTheLightMoved) {
    LitRegion region;
    QImage picture = pictureWith({200, 20}, {{{10, 5, 20, 5}, 255}});
    EXPECT_TRUE(region.update(picture, {}));

    // Light added outside the changed area is not read: the caller says what changed.
    picture = pictureWith({200, 20}, {{{10, 5, 20, 5}, 255}, {{100, 5, 5, 5}, 255}});
    EXPECT_FALSE(region.update(picture, QRegion(0, 0, 50, 20)));
    EXPECT_EQ(region.rects(), (std::vector<QRect>{{10, 5, 20, 5}}));
    EXPECT_TRUE(region.update(picture, QRegion(90, 0, 20, 20)));
    EXPECT_EQ(region.rects(), (std::vector<QRect>{{10, 5, 20, 5}, {100, 5, 5, 5}}));

    // Repainted the same: nothing to tell the display.
    EXPECT_FALSE(region.update(picture, QRegion(0, 0, 200, 20)));

    // Faded away.
    EXPECT_TRUE(region.update(pictureWith({200, 20}, {}), QRegion(0, 0, 200, 20)));
    EXPECT_TRUE(region.isEmpty());

    // A picture of another size is read whole, whatever is said to have changed.
    EXPECT_TRUE(region.update(pictureWith({300, 20}, {{{250, 0, 10, 1}, 255}}), {}));
    EXPECT_EQ(region.rects(), (std::vector<QRect>{{250, 0, 10, 1}}));
}

class RecordingShape final : public OverlayShape {
  public:
    void attach(quintptr window) override { attached = window; }
    void frameShown(const QImage& picture, QPoint origin, const QRegion& changed) override {
        frames.push_back({picture.size(), origin, changed});
    }
    struct Frame {
        QSize size;
        QPoint origin;
        QRegion changed;
    };
    quintptr attached = 0;
    std::vector<Frame> frames;
};

class PictureOnly final : public FramePresenter {
  public:
    explicit PictureOnly(std::vector<QRegion>& presented) : m_presented(presented) {}
    Picture picture(quintptr, QSize pixelSize) override {
        const bool fresh = m_image.size() != pixelSize;
        if (fresh) {
            m_image = QImage(pixelSize, QImage::Format_ARGB32_Premultiplied);
        }
        return {&m_image, fresh};
    }
    void present(const QRegion& region, QPoint) override { m_presented.push_back(region); }
    void release() override { m_image = QImage(); }

  private:
    QImage m_image;
    std::vector<QRegion>& m_presented;
};

// Every presented frame reaches the shape first; a fresh picture counts as changed everywhere.
TEST(ShapingPresenter, TheShapeSeesEveryFrameBeforeTheWindowDoes) {
    auto shape = std::make_shared<RecordingShape>();
    std::vector<QRegion> presented;
    ShapingPresenter presenter(std::make_unique<PictureOnly>(presented), shape);

    presenter.picture(7, {300, 70});
    presenter.present(QRegion(10, 10, 5, 5), {0, 0});
    presenter.picture(7, {300, 70});
    presenter.present(QRegion(20, 10, 5, 5), {0, 4});
    presenter.release();
    presenter.picture(7, {300, 70});
    presenter.present(QRegion(30, 10, 5, 5), {0, 4});

    ASSERT_EQ(shape->frames.size(), 3u);
    EXPECT_EQ(presented.size(), 3u);
    EXPECT_EQ(shape->frames[0].changed, QRegion(0, 0, 300, 70));
    EXPECT_EQ(shape->frames[1].changed, QRegion(20, 10, 5, 5));
    EXPECT_EQ(shape->frames[1].origin, QPoint(0, 4));
    EXPECT_EQ(shape->frames[2].changed, QRegion(0, 0, 300, 70));
}

// A window on a real server: cut to its light while no compositor owns the screen's selection,
// whole while one does, and cut again once it is gone.
class X11OverlayShapeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
        display = server.display().toLocal8Bit();
        connection = xcb_connect(display.constData(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(connection), 0);
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 1000, 400, 70, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(connection, window);
        xcb_flush(connection);
    }
    void TearDown() override { xcb_disconnect(connection); }

    // The window's bounding shape: none when it is whole.
    std::optional<std::vector<QRect>> boundingShape() {
        xcb_shape_query_extents_reply_t* extents = xcb_shape_query_extents_reply(
            connection, xcb_shape_query_extents(connection, window), nullptr);
        const bool shaped = extents != nullptr && extents->bounding_shaped != 0;
        std::free(extents);
        if (!shaped) {
            return std::nullopt;
        }
        std::vector<QRect> rects;
        xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(
            connection, xcb_shape_get_rectangles(connection, window, XCB_SHAPE_SK_BOUNDING),
            nullptr);
        if (reply != nullptr) {
            const xcb_rectangle_t* list = xcb_shape_get_rectangles_rectangles(reply);
            for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i) {
                rects.emplace_back(list[i].x, list[i].y, list[i].width, list[i].height);
            }
            std::free(reply);
        }
        return rects;
    }
    // The shape is set on the shape keeper's own connection, which the server may read after
    // this one's query: wait a moment for the expected shape before comparing.
    std::optional<std::vector<QRect>> settledShape(
        const std::optional<std::vector<QRect>>& expected) {
        (void)QTest::qWaitFor([&] { return boundingShape() == expected; }, 2000);
        return boundingShape();
    }
    // A compositing manager, as far as the selection tells: a window that owns it.
    xcb_window_t startCompositor() {
        const xcb_window_t owner = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, owner, root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, 13, "_NET_WM_CM_S0"), nullptr);
        xcb_set_selection_owner(connection, owner, atom->atom, XCB_CURRENT_TIME);
        std::free(atom);
        xcb_flush(connection);
        return owner;
    }

    XvfbServer server;
    QByteArray display;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_window_t window = 0;
};

TEST_F(X11OverlayShapeTest, ShowsOnlyTheLightWhereNoCompositorRuns) {
    X11OverlayShape shape(display);
    ASSERT_TRUE(shape.isConnected());
    EXPECT_FALSE(shape.compositorRuns());
    EXPECT_EQ(boundingShape(), std::nullopt) << "shaped before being given the window";

    shape.attach(window);
    EXPECT_EQ(settledShape(std::vector<QRect>{}), std::vector<QRect>{})
        << "a strip with no frame yet must show nothing";

    const QImage first = pictureWith({400, 70}, {{{100, 20, 30, 50}, 255}});
    shape.frameShown(first, {0, 0}, QRegion(first.rect()));
    EXPECT_EQ(settledShape((std::vector<QRect>{{100, 20, 30, 50}})),
              (std::vector<QRect>{{100, 20, 30, 50}}));

    const QImage second =
        pictureWith({400, 70}, {{{100, 20, 30, 50}, 255}, {{300, 60, 8, 10}, 90}});
    shape.frameShown(second, {0, 0}, QRegion(300, 60, 8, 10));
    const std::vector<QRect> both{{100, 20, 30, 40}, {100, 60, 30, 10}, {300, 60, 8, 10}};
    EXPECT_EQ(settledShape(both), both);

    const xcb_window_t compositor = startCompositor();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shape.compositorRuns(); }, 5000));
    EXPECT_EQ(settledShape(std::nullopt), std::nullopt)
        << "still cut although a compositor blends it";

    // Frames while it runs are left to the compositor; once it goes, what they lit is not
    // known, so nothing shows until the next frame says.
    shape.frameShown(first, {0, 0}, QRegion(300, 60, 8, 10));
    xcb_destroy_window(connection, compositor);
    xcb_flush(connection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shape.compositorRuns(); }, 5000));
    EXPECT_EQ(settledShape(std::vector<QRect>{}), std::vector<QRect>{});
    shape.frameShown(first, {0, 0}, QRegion(300, 60, 8, 10));
    EXPECT_EQ(settledShape((std::vector<QRect>{{100, 20, 30, 50}})),
              (std::vector<QRect>{{100, 20, 30, 50}}));
}

TEST_F(X11OverlayShapeTest, LeavesTheWindowWholeUnderARunningCompositor) {
    startCompositor();
    X11OverlayShape shape(display);
    ASSERT_TRUE(shape.isConnected());
    EXPECT_TRUE(shape.compositorRuns());
    shape.attach(window);
    const QImage picture = pictureWith({400, 70}, {{{0, 0, 10, 10}, 255}});
    shape.frameShown(picture, {0, 0}, QRegion(picture.rect()));
    EXPECT_EQ(boundingShape(), std::nullopt);
}

}  // namespace
