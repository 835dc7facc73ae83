#include "platform/shell/Symbols.h"

#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QPainter>

namespace Symbols {
namespace {

const char* const kFontFile =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

// One line per name the interface uses; the right side is the nearest Material glyph.
const QHash<QString, char16_t>& table() {
    static const QHash<QString, char16_t> map = {
        {"waveform", 0xe1b8},                           // graphic_eq
        {"waveform.path", 0xe6e1},                      // show_chart
        {"sparkles", 0xe65f},                           // auto_awesome
        {"sparkle", 0xe3e4},                            // flare
        {"command", 0xe312},                            // keyboard, not a Mac key
        {"slider.horizontal.3", 0xe429},                // tune
        {"keyboard", 0xe312},                           // keyboard
        {"keyboard.fill", 0xe312},                      // keyboard
        {"keyboard.badge.ellipsis", 0xf028},            // keyboard_alt
        {"power", 0xe8ac},                              // power_settings_new
        {"arrow.counterclockwise", 0xe042},             // replay
        {"arrow.down.circle.fill", 0xf181},             // arrow_circle_down
        {"checkmark", 0xe5ca},                          // check
        {"checkmark.circle.fill", 0xe86c},              // check_circle
        {"xmark.circle.fill", 0xe5c9},                  // cancel
        {"doc.on.doc", 0xe14d},                         // content_copy
        {"square.and.arrow.down", 0xe171},              // save_alt
        {"square.and.arrow.up", 0xe6b8},                // ios_share
        {"text.bubble", 0xe0d8},                        // textsms
        {"speaker.wave.1", 0xe04d},                     // volume_down
        {"speaker.slash.fill", 0xe04f},                 // volume_off
        {"speaker.wave.2", 0xe050},                     // volume_up
        {"rectangle.on.rectangle", 0xe3e0},             // filter_none
        {"hand.tap.fill", 0xe913},                      // touch_app
        {"pianokeys", 0xe521},                          // piano
        {"drop.fill", 0xe798},                          // water_drop
        {"square.fill", 0xe047},                        // stop
        {"circle.circle", 0xe837},                      // radio_button_checked
        {"wave.3.right", 0xe176},                       // waves
        {"wand.and.stars", 0xe663},                     // auto_fix_high
        {"circle.fill", 0xe061},                        // fiber_manual_record
        {"bolt.fill", 0xea0b},                          // bolt
        {"gift.fill", 0xe8f6},                          // card_giftcard
        {"bell.fill", 0xe7f4},                          // notifications
        {"bird.fill", 0xe00b},                          // flutter_dash
        {"chart.bar.fill", 0xe26b},                     // bar_chart
        {"dot.radiowaves.forward", 0xe1e2},             // wifi_tethering
        {"music.note", 0xe405},                         // music_note
        {"camera.macro", 0xe545},                       // local_florist
        {"leaf.fill", 0xea35},                          // eco
        {"bubble.left.and.bubble.right.fill", 0xe0bf},  // forum
        {"pawprint.fill", 0xe91d},                      // pets
        {"arrow.up.and.down", 0xea16},                  // height
        {"arrow.left.and.right", 0xe41c},               // straighten
        {"arrow.left.arrow.right", 0xe8d4},             // swap_horiz
    };
    return map;
}

struct ParsedName {
    QString base;
    bool slash = false;
    bool badge = false;
};

// Modifiers are peeled off the end, so "waveform.slash.badge" is waveform + slash + badge. A name
// that is itself in the table wins over reading its tail as a modifier.
ParsedName parse(const QString& name) {
    ParsedName parsed{name};
    for (;;) {
        if (table().contains(parsed.base)) {
            return parsed;
        }
        if (parsed.base.endsWith(QLatin1String(".badge")) && !parsed.badge) {
            parsed.badge = true;
            parsed.base.chop(6);
        } else if (parsed.base.endsWith(QLatin1String(".slash")) && !parsed.slash) {
            parsed.slash = true;
            parsed.base.chop(6);
        } else {
            return parsed;
        }
    }
}

QString family() {
    static const QString loaded = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kFontFile));
        const QStringList families =
            id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
    }();
    return loaded;
}

}  // namespace

char16_t materialCodePoint(const QString& baseName) {
    return table().value(baseName, 0);
}

bool exists(const QString& name) {
    return materialCodePoint(parse(name).base) != 0;
}

QFont font(qreal pixelSize) {
    QFont f(family());
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

QString glyph(const QString& name) {
    const char16_t code = materialCodePoint(parse(name).base);
    return code == 0 ? QString() : QString(QChar(code));
}

namespace {

// Slash and badge cut a gap into the glyph, so they are composed on their own transparent layer
// and never clear what the caller painted before.
void paintModifiers(QPainter& painter, const QRectF& box, const ParsedName& parsed,
                    const QColor& color) {
    const qreal unit = box.height() / 24.0;
    if (parsed.slash) {
        const QPointF from(box.left() + 3 * unit, box.top() + 3 * unit);
        const QPointF to(box.right() - 3 * unit, box.bottom() - 3 * unit);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(QPen(Qt::transparent, 4.5 * unit, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(from + QPointF(0, -1.6 * unit), to + QPointF(0, -1.6 * unit));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(QPen(color, 2.0 * unit, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(from, to);
    }
    if (parsed.badge) {
        const qreal radius = 4.5 * unit;
        const QPointF centre(box.right() - radius, box.top() + radius);
        painter.setPen(Qt::NoPen);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setBrush(Qt::black);
        painter.drawEllipse(centre, radius + 1.5 * unit, radius + 1.5 * unit);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setBrush(color);
        painter.drawEllipse(centre, radius, radius);
    }
}

}  // namespace

void paint(QPainter& painter, const QRectF& box, const QString& name, const QColor& color) {
    const ParsedName parsed = parse(name);
    const char16_t code = materialCodePoint(parsed.base);
    if (code == 0 || box.isEmpty()) {
        return;
    }
    const QString text{QChar(code)};
    if (!parsed.slash && !parsed.badge) {
        painter.save();
        painter.setFont(font(box.height()));
        painter.setPen(color);
        painter.drawText(box, Qt::AlignCenter, text);
        painter.restore();
        return;
    }
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage layer((box.size() * scale).toSize().expandedTo(QSize(1, 1)),
                 QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(scale);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHint(QPainter::Antialiasing);
        const QRectF local(QPointF(0, 0), box.size());
        layerPainter.setFont(font(box.height()));
        layerPainter.setPen(color);
        layerPainter.drawText(local, Qt::AlignCenter, text);
        paintModifiers(layerPainter, local, parsed, color);
    }
    painter.drawImage(box.topLeft(), layer);
}

QPixmap pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio) {
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QPixmap result(pixels, pixels);
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    paint(painter, QRectF(0, 0, size, size), name, color);
    return result;
}

}  // namespace Symbols
