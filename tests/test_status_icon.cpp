#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

#include "platform/shell/PictureIcon.h"
#include "platform/shell/StatusIconPacer.h"
#include "platform/shell/StatusIconPainter.h"
#include "platform/shell/StatusIconTheme.h"
#include "platform/shell/TrayColorSource.h"
#include "platform/shell/TrayColors.h"
#include "platform/shell/TrayStatusItem.h"
#include "platform/x11/X11TrayColors.h"
#include "support/FakeAppServices.h"

namespace {

TEST(X11TrayColors, ForegroundIsTheFirstOfTheAdvertisedColours) {
    struct Case {
        std::vector<unsigned long> values;
        std::optional<QColor> expected;
    };
    const std::vector<Case> cases = {
        {{0xFFFF, 0xFFFF, 0xFFFF, 0xCCCC, 0, 0, 0xF5F5, 0x7979, 0, 0x4E4E, 0x9A9A, 0x0606},
         QColor(255, 255, 255)},
        {{0x2E2E, 0x3434, 0x3636, 0, 0, 0, 0, 0, 0, 0, 0, 0}, QColor(0x2E, 0x34, 0x36)},
        {{0x10000, 0, 0x8000}, QColor(255, 0, 128)},  // wider than 16 bits: clamped
        {{0xFFFF, 0xFFFF}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(X11TrayColors::foregroundFrom(c.values), c.expected) << c.values.size();
    }
}

TEST(TrayColors, WithoutTrayColoursTheDesktopDecides) {
    struct Case {
        const char* desktop;
        QColor paletteText;
        QColor expected;
    };
    const QColor light(242, 242, 242);
    const std::vector<Case> cases = {
        {"KDE", QColor(20, 20, 20), QColor(20, 20, 20)},
        {"KDE", QColor(230, 230, 230), QColor(230, 230, 230)},
        {"XFCE", QColor(20, 20, 20), QColor(20, 20, 20)},
        {"", QColor(20, 20, 20), QColor(20, 20, 20)},
        {"GNOME", QColor(20, 20, 20), light},  // the top bar is dark in light themes too
        {"ubuntu:GNOME", QColor(20, 20, 20), light},
        {"Unity", QColor(20, 20, 20), light},
        {"GNOME-Classic:GNOME", QColor(20, 20, 20), QColor(20, 20, 20)},
    };
    for (const Case& c : cases) {
        QPalette palette;
        palette.setColor(QPalette::WindowText, c.paletteText);
        EXPECT_EQ(TrayColors::desktopForeground(c.desktop, palette), c.expected) << c.desktop;
    }
    // Without a tray to ask, and off X11 (these tests run offscreen) where the X11 tray says
    // nothing, the palette decides.
    const QPalette saved = QGuiApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::WindowText, QColor(40, 50, 60));
    QGuiApplication::setPalette(palette);
    qunsetenv("XDG_CURRENT_DESKTOP");
    EXPECT_EQ(TrayColors::glyphColor(nullptr), QColor(40, 50, 60));
    X11TrayColors x11;
    EXPECT_EQ(TrayColors::glyphColor(&x11, QRect(0, 0, 22, 22)), QColor(40, 50, 60));
    QGuiApplication::setPalette(saved);
}

// A tray that tells what it wants, or shows what it has.
class FakeTrayColors final : public TrayColorSource {
  public:
    std::optional<QColor> advertised;
    std::vector<quint32> pixels;
    QRect askedArea;

    std::optional<QColor> advertisedForeground() override { return advertised; }
    std::vector<quint32> pixelsAround(const QRect& iconArea) override {
        askedArea = iconArea;
        return pixels;
    }
    std::vector<quint32> panelPixels() override {
        askedPanel = true;
        return pixels;
    }
    bool askedPanel = false;
};

// The advertised colour first, then one legible on the tray's pixels, then the desktop's.
TEST(TrayColors, TheTrayIsAskedBeforeTheDesktop) {
    struct Case {
        const char* what;
        std::optional<QColor> advertised;
        std::vector<quint32> pixels;
        QColor expected;
    };
    const QColor paletteText(40, 50, 60);
    const std::vector<Case> cases = {
        {"advertised", QColor(1, 2, 3), std::vector<quint32>(64, 0x000000), QColor(1, 2, 3)},
        {"dark pixels", std::nullopt, std::vector<quint32>(64, 0x101010), QColor(242, 242, 242)},
        {"light pixels", std::nullopt, std::vector<quint32>(64, 0xF0F0F0), QColor(30, 30, 30)},
        {"nothing", std::nullopt, {}, paletteText},
    };
    const QPalette saved = QGuiApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::WindowText, paletteText);
    QGuiApplication::setPalette(palette);
    qunsetenv("XDG_CURRENT_DESKTOP");
    // Where the icon is unknown (a D-Bus host never says), the panel's pixels stand in.
    for (const QRect& iconArea : {QRect(100, 0, 22, 22), QRect()}) {
        for (const Case& c : cases) {
            FakeTrayColors tray;
            tray.advertised = c.advertised;
            tray.pixels = c.pixels;
            EXPECT_EQ(TrayColors::glyphColor(&tray, iconArea), c.expected) << c.what;
            if (!c.advertised) {
                EXPECT_EQ(tray.askedArea, iconArea) << c.what;
                EXPECT_EQ(tray.askedPanel, !iconArea.isValid()) << c.what;
            }
        }
    }
    QGuiApplication::setPalette(saved);
}

// A tray that advertises no colours: its own pixels decide, its background being most of them.
TEST(TrayColors, TheTraysPixelsChooseALegibleGlyph) {
    const QColor light(242, 242, 242);
    const QColor dark(30, 30, 30);
    struct Case {
        const char* what;
        std::vector<quint32> pixels;
        QColor background;
        QColor glyph;
    };
    std::vector<quint32> tinted(200 * 32, 0x202020);
    std::fill(tinted.begin(), tinted.begin() + 300, 0x101010);  // an icon's dark glyph
    std::fill(tinted.begin() + 300, tinted.begin() + 500, 0xF0F0F0);
    std::vector<quint32> grey(100, 0xD8D8D8);
    for (std::size_t i = 0; i < grey.size(); i += 2) {
        grey[i] = 0xDADADA;  // noise of one shade
    }
    const std::vector<Case> cases = {
        {"dark tinted trayer", tinted, QColor(0x20, 0x20, 0x20), light},
        {"light panel", grey, QColor(0xD9, 0xD9, 0xD9), dark},
        {"black bar", std::vector<quint32>(64, 0x000000), QColor(0, 0, 0), light},
        {"mid grey", std::vector<quint32>(64, 0x808080), QColor(0x80, 0x80, 0x80), dark},
        {"saturated blue", std::vector<quint32>(64, 0x2040C0), QColor(0x20, 0x40, 0xC0), light},
    };
    for (const Case& c : cases) {
        const std::optional<QColor> background = TrayColors::dominantColor(c.pixels);
        ASSERT_TRUE(background) << c.what;
        EXPECT_LE(std::abs(background->red() - c.background.red()), 1) << c.what;
        EXPECT_LE(std::abs(background->blue() - c.background.blue()), 1) << c.what;
        EXPECT_EQ(TrayColors::glyphOn(*background), c.glyph) << c.what;
    }
    EXPECT_FALSE(TrayColors::dominantColor({}));
}

// The rows and the columns that hold ink.
QRect inkBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 100) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

StatusIconPainter::Look countOnly(const QString& count) {
    // No symbol: whatever ink there is belongs to the count.
    return {.symbol = QString(), .dimmed = false, .count = count, .color = Qt::white};
}

TEST(StatusIconPainter, CountDigitsAreReadableOrLeftOut) {
    struct Case {
        int slot;
        QString count;
        bool drawn;
    };
    const std::vector<Case> cases = {
        {22, "8", false},  // a 22-pixel bar has no room for the symbol and 9-pixel digits
        {24, "888", true},      {32, "888", true},     {32, "1,234", true},  {32, "12.3K", true},
        {32, "123,456", false}, {48, "123,456", true}, {64, "12.3万", true}, {32, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.slot) + " " + c.count.toStdString());
        EXPECT_EQ(StatusIconPainter::countFits(c.count, c.slot), c.drawn);
        const QImage image = StatusIconPainter::render(countOnly(c.count), c.slot);
        EXPECT_EQ(image.size(), QSize(c.slot, c.slot));
        const QRect ink = inkBounds(image);
        if (c.drawn) {
            ASSERT_FALSE(ink.isNull());
            EXPECT_GE(ink.height(), StatusIconPainter::kMinDigitPixels);
            EXPECT_GE(ink.left(), 0);
            EXPECT_LE(ink.right(), c.slot - 1);
            EXPECT_GE(ink.top(), c.slot / 2);  // under the symbol
        } else {
            EXPECT_TRUE(ink.isNull());
        }
    }
}

TEST(StatusIconPainter, TheGlyphTakesTheGivenColourAndFillsASmallSlot) {
    for (const QColor color : {QColor(30, 30, 30), QColor(235, 235, 235)}) {
        const StatusIconPainter::Look look{
            .symbol = "waveform", .dimmed = false, .count = "12", .color = color};
        const QImage image = StatusIconPainter::render(look, 22);
        const QRect ink = inkBounds(image);
        EXPECT_GE(ink.height(), 14);  // no count at 22 pixels: the glyph has the slot
        int matching = 0;
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = QColor::fromRgba(image.pixel(x, y));
                if (pixel.alpha() == 255) {
                    ++inked;
                    matching += qAbs(pixel.lightness() - color.lightness()) < 20 ? 1 : 0;
                }
            }
        }
        EXPECT_GT(inked, 20);
        EXPECT_GT(matching, inked * 3 / 4);
    }
}

// The glyph takes the colour the tray the item was given asks for.
TEST(TrayStatusItem, TheGlyphTakesTheTraysColour) {
    QtScheduler scheduler;
    auto tray = std::make_unique<FakeTrayColors>();
    tray->advertised = QColor(200, 40, 10);
    TrayStatusItem item(scheduler, QDBusConnection(QString()), std::move(tray));
    EXPECT_EQ(item.currentLook().color, QColor(200, 40, 10));
}

// Typing changes the count and hops the icon on every key; the tray gets a new picture a few
// times a second at most.
TEST(TrayStatusItem, KeysInABurstMakeOnePicture) {
    FakeScheduler scheduler;
    TrayStatusItem item(scheduler, QDBusConnection(QString()));
    // Past the picture drawn at start and the redraws for the tray's slot after it.
    scheduler.advance(4.0);
    ASSERT_TRUE(scheduler.tasks.empty());
    const int before = item.pictureCount();
    for (int key = 1; key <= 40; ++key) {
        item.setTitle(QStringLiteral(" %1").arg(key));
        item.hop(0.16);
        scheduler.advance(0.005);
    }
    EXPECT_LE(item.pictureCount() - before, 1);
    EXPECT_EQ(item.toolTip(), "Clackwave 40");
    // Once the burst is over, the icon lands again: one more picture, not forty.
    scheduler.advance(2 * StatusIconPacer::kMinRedrawSeconds);
    EXPECT_EQ(item.pictureCount() - before, 2);
    scheduler.advance(2.0);
    EXPECT_EQ(item.pictureCount() - before, 2);
    EXPECT_TRUE(scheduler.tasks.empty());
}

// Typing without a pause: every key changes the count and asks for a hop, 0.16 s long.
struct Picture {
    double time;
    bool lifted;
};

std::vector<Picture> typeSteadily(int keys, double keysPerSecond, double settleSeconds) {
    FakeScheduler scheduler;
    std::vector<Picture> pictures;
    StatusIconPacer* pacerPointer = nullptr;
    StatusIconPacer pacer(scheduler, [&] {
        pictures.push_back({scheduler.now, pacerPointer->lifted()});
    });
    pacerPointer = &pacer;
    for (int key = 0; key < keys; ++key) {
        pacer.requestRedraw();  // the count changed
        pacer.hop(0.16);
        scheduler.advance(1.0 / keysPerSecond);
    }
    scheduler.advance(settleSeconds);
    return pictures;
}

int hopsIn(const std::vector<Picture>& pictures) {
    int hops = 0;
    for (std::size_t i = 1; i < pictures.size(); ++i) {
        hops += pictures[i - 1].lifted && !pictures[i].lifted ? 1 : 0;
    }
    return hops;
}

// Keys stream in faster than pictures may be drawn: the icon keeps hopping, up then down, at the
// pace the redraw cap allows, and stands on the ground once typing stops.
// The status icon is a new picture at nearly every key press; once shown and replaced, nothing
// may keep it, or a long spell of typing piles them up.
TEST(PictureIcon, APictureShownAndLetGoIsFreed) {
    constexpr int kSide = 22;
    bool freed = false;
    const auto pixels = std::make_unique<uchar[]>(kSide * kSide * 4);
    QImage picture(
        pixels.get(), kSide, kSide, kSide * 4, QImage::Format_ARGB32_Premultiplied,
        [](void* data) {
            auto* flag = static_cast<bool*>(data);
            *flag = true;
        },
        &freed);
    // The cleanup is handed the flag; the pixels themselves are the test's.
    picture.fill(Qt::red);
    {
        QPixmap pixmap = QPixmap::fromImage(std::move(picture));
        ASSERT_FALSE(freed) << "the pixmap shares the picture's pixels";
        const QIcon icon = pictureIcon(pixmap);
        pixmap = QPixmap();
        // What trays and menus ask of an icon: its picture at the size of their slot, at
        // another size, and drawn straight into their own.
        EXPECT_EQ(icon.pixmap(QSize(kSide, kSide)).toImage().pixelColor(5, 5), QColor(Qt::red));
        EXPECT_EQ(icon.pixmap(QSize(16, 16)).size(), QSize(16, 16));
        QImage slot(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
        slot.fill(Qt::transparent);
        QPainter painter(&slot);
        icon.paint(&painter, slot.rect());
        painter.end();
        EXPECT_EQ(slot.pixelColor(5, 5), QColor(Qt::red));
    }
    EXPECT_TRUE(freed);
}

TEST(StatusIconPacer, SteadyTypingHopsAgainAndAgainWithinTheRedrawCap) {
    struct Case {
        int keys;
        double keysPerSecond;
        int minHops;
    };
    const std::vector<Case> cases{{150, 15.0, 15}, {60, 30.0, 3}, {20, 2.0, 19}};
    for (const Case& c : cases) {
        const std::vector<Picture> pictures = typeSteadily(c.keys, c.keysPerSecond, 2.0);
        ASSERT_FALSE(pictures.empty());
        for (std::size_t i = 1; i < pictures.size(); ++i) {
            EXPECT_GE(pictures[i].time - pictures[i - 1].time,
                      StatusIconPacer::kMinRedrawSeconds - 1e-9)
                << c.keysPerSecond << " keys/s, picture " << i;
        }
        EXPECT_GE(hopsIn(pictures), c.minHops) << c.keysPerSecond << " keys/s";
        EXPECT_FALSE(pictures.back().lifted) << c.keysPerSecond << " keys/s";
    }
}

// A hop asked for while one runs changes nothing; a lift always gets its landing.
TEST(StatusIconPacer, AHopIsUpThenDownAndNotRestartedWhileItRuns) {
    FakeScheduler scheduler;
    std::vector<bool> lifts;
    StatusIconPacer* pacerPointer = nullptr;
    StatusIconPacer pacer(scheduler, [&] { lifts.push_back(pacerPointer->lifted()); });
    pacerPointer = &pacer;
    pacer.hop(0.16);
    EXPECT_EQ(lifts, std::vector<bool>({true}));
    scheduler.advance(0.1);
    pacer.hop(0.16);  // still up: dropped, and the landing keeps its time
    EXPECT_TRUE(pacer.isHopping());
    scheduler.advance(0.15);
    EXPECT_EQ(lifts, std::vector<bool>({true, false}));
    EXPECT_FALSE(pacer.isHopping());
    scheduler.advance(1.0);
    EXPECT_EQ(lifts.size(), 2u);  // no picture without a change
    pacer.hop(0.16);              // the next change hops again
    scheduler.advance(1.0);
    EXPECT_EQ(lifts, std::vector<bool>({true, false, true, false}));
}

}  // namespace

namespace {

double luminance(const QColor& color) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The status menu is dark like the panel it opens over, and every line of it stays readable,
// the disabled one (the allowed keyboard access) too.
TEST(TrayStatusItem, TheMenuIsDarkAndReadable) {
    FakeScheduler scheduler;
    TrayStatusItem item(scheduler, QDBusConnection(QString()));
    item.popUpMenu({StatusMenuEntry::item(QStringLiteral("Test Animation"), [] {}),
                    StatusMenuEntry::item(QStringLiteral("Keyboard access: Allowed"), nullptr),
                    StatusMenuEntry::makeSeparator(),
                    StatusMenuEntry::item(QStringLiteral("Quit Clackwave"), [] {})});
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->objectName() == "statusMenu" && widget->isVisible()) {
                    menu = qobject_cast<QMenu*>(widget);
                }
            }
            return menu != nullptr;
        },
        2000));
    const QPalette palette = menu->palette();
    EXPECT_LT(palette.color(QPalette::Active, QPalette::Window).lightness(), 60);
    EXPECT_GE(contrast(palette.color(QPalette::Active, QPalette::Window),
                       palette.color(QPalette::Active, QPalette::Text)),
              7.0);
    EXPECT_GE(contrast(palette.color(QPalette::Disabled, QPalette::Window),
                       palette.color(QPalette::Disabled, QPalette::Text)),
              4.5);
    // What is drawn, not only what is set: the middle of the menu is dark.
    const QImage shot = menu->grab().toImage();
    EXPECT_LT(QColor(shot.pixel(shot.width() / 2, shot.height() - 3)).lightness(), 80);
    menu->close();
}

// What a host that draws the file as it is (LXQt) shows in a slot of `pixels`.
QImage drawnAsIs(const QByteArray& svg, int pixels) {
    QSvgRenderer renderer(svg);
    EXPECT_TRUE(renderer.isValid());
    QImage image(pixels, pixels, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

struct Ink {
    QColor color;  // the colour most opaque pixels have
    int opaque = 0;
    int orange = 0;  // pixels of the update badge
    QRect bounds;
};

Ink inkOf(const QImage& image) {
    Ink ink;
    std::vector<quint32> pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) > 0) {
                ink.bounds |= QRect(x, y, 1, 1);
            }
            if (qAlpha(pixel) > 200) {
                ++ink.opaque;
                pixels.push_back(pixel & 0xFFFFFF);
                ink.orange += qRed(pixel) > 200 && qGreen(pixel) > 90 && qGreen(pixel) < 150 &&
                                      qBlue(pixel) < 60
                                  ? 1
                                  : 0;
            }
        }
    }
    ink.color = TrayColors::dominantColor(pixels).value_or(QColor());
    return ink;
}

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 16 && std::abs(a.green() - b.green()) <= 16 &&
           std::abs(a.blue() - b.blue()) <= 16;
}

// Each picture is drawn in the colour written for the panel by hosts that take the file as it
// is, and in Plasma's text colour once Plasma swaps in its own sheet; the hop lifts it, paused
// dims it under a slash, and the badge stays orange.
TEST(StatusIconTheme, EveryPictureTakesTheWrittenColourOrTheHostsOwn) {
    constexpr int kSlot = 32;  // a unit of the 16-unit grid is two pixels
    const QByteArray plasmaSheet = ".ColorScheme-Text { color:#ff0000; }";
    for (const QString& symbol : StatusIconTheme::symbolNames()) {
        const bool slashed = symbol.contains(QLatin1String("slash"));
        const bool badged = symbol.contains(QLatin1String("badge"));
        for (const QColor color : {QColor(30, 30, 30), QColor(242, 242, 242)}) {
            SCOPED_TRACE(symbol.toStdString() + " " + color.name().toStdString());
            const QByteArray svg = StatusIconTheme::svg(symbol, false, color);
            const Ink ground = inkOf(drawnAsIs(svg, kSlot));
            EXPECT_TRUE(near(ground.color, color)) << ground.color.name().toStdString();
            EXPECT_EQ(ground.orange > 20, badged);

            const Ink lifted = inkOf(drawnAsIs(StatusIconTheme::svg(symbol, true, color), kSlot));
            EXPECT_EQ(lifted.bounds.bottom(), ground.bounds.bottom() - 2);
            // Only the badge in the corner may lose a row to the top edge.
            EXPECT_EQ(lifted.opaque - lifted.orange, ground.opaque - ground.orange);

            QByteArray recoloured = svg;
            const qsizetype open = recoloured.indexOf("<style");
            const qsizetype start = recoloured.indexOf('>', open) + 1;
            recoloured.replace(start, recoloured.indexOf("</style>") - start, plasmaSheet);
            const Ink plasma = inkOf(drawnAsIs(recoloured, kSlot));
            EXPECT_TRUE(near(plasma.color, Qt::red)) << plasma.color.name().toStdString();
            EXPECT_EQ(plasma.opaque, ground.opaque);

            // Paused: the bars are dimmed, so far fewer pixels are at full strength.
            const QString running = badged ? "waveform.badge" : "waveform";
            const Ink unpaused =
                inkOf(drawnAsIs(StatusIconTheme::svg(running, false, color), kSlot));
            if (slashed) {
                const int glyph = ground.opaque - ground.orange;
                EXPECT_LT(glyph, (unpaused.opaque - unpaused.orange) / 2);
                EXPECT_GT(glyph, 20);
            } else {
                EXPECT_EQ(ground.opaque, unpaused.opaque);
            }
        }
    }
}

// The theme folder holds every picture of the hop for each symbol in the colour shown; a new
// colour gets a folder of its own, the old one staying for hosts that read it once. A new run
// clears what the last one left.
TEST(StatusIconTheme, TheFolderHoldsEveryPictureInTheColourShown) {
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    StatusIconTheme theme(base.path() + "/status-icons");
    const QColor dark(30, 30, 30);
    const QColor light(242, 242, 242);
    const QString darkPath = theme.pathFor(dark);
    ASSERT_FALSE(darkPath.isEmpty());
    // Plasma takes the folder's parent for the theme's owner only when the folder is "icons".
    EXPECT_TRUE(darkPath.endsWith("/icons"));
    const auto readIcon = [](const QString& themePath, const QString& name) {
        QFile file(themePath + "/hicolor/scalable/status/" + name + ".svg");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    for (const QString& symbol : StatusIconTheme::symbolNames()) {
        for (const bool lifted : {false, true}) {
            const QString name = StatusIconTheme::iconName(symbol, lifted);
            EXPECT_TRUE(name.startsWith("clackwave-") && name.endsWith("-symbolic"));
            EXPECT_EQ(readIcon(darkPath, name), StatusIconTheme::svg(symbol, lifted, dark))
                << name.toStdString();
        }
    }
    EXPECT_EQ(StatusIconTheme::iconName("waveform.slash.badge", true),
              "clackwave-waveform-slash-badge-lifted-symbolic");
    EXPECT_EQ(theme.pathFor(dark), darkPath);
    const QString lightPath = theme.pathFor(light);
    EXPECT_NE(lightPath, darkPath);
    EXPECT_EQ(readIcon(lightPath, "clackwave-waveform-symbolic"),
              StatusIconTheme::svg("waveform", false, light));
    EXPECT_TRUE(QFileInfo::exists(darkPath));
    StatusIconTheme nextRun(base.path() + "/status-icons");
    EXPECT_EQ(nextRun.pathFor(light), lightPath);
    EXPECT_FALSE(QFileInfo::exists(darkPath));
    EXPECT_TRUE(
        QFileInfo::exists(lightPath + "/hicolor/scalable/status/clackwave-waveform-symbolic.svg"));

    // A file where the folder should be: no theme, and no crash.
    QFile blocker(base.path() + "/blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    StatusIconTheme blocked(base.path() + "/blocked");
    EXPECT_TRUE(blocked.pathFor(dark).isEmpty());
}

}  // namespace
