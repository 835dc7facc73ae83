#include "share/ShareCardView.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QLocale>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "BuildConfig.h"
#include "animation/ResonanceCanvas.h"
#include "base/Localization.h"
#include "model/AppSettings.h"
#include "model/CompactCount.h"
#include "platform/shell/UiFonts.h"
#include "share/PosterShadow.h"

namespace {

constexpr double kInsetX = 28;
constexpr double kInsetTop = 30;
constexpr double kColumnWidth = ShareCardView::width - 2 * kInsetX;
constexpr double kStageHeight = 64;
constexpr double kWeekRowHeight = 54;
constexpr double kHeroSpacing = 6;

QColor white(double opacity) {
    QColor color(255, 255, 255);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

QColor srgb(double red, double green, double blue) {
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green),
                            static_cast<float>(blue), 1.0f);
}

QFont posterFont(const QPaintDevice* device, double points, QFont::Weight weight) {
    return ShareCardView::posterFont(device, points, weight);
}

struct Fonts {
    explicit Fonts(const QPaintDevice* d)
        : title(posterFont(d, 13, QFont::DemiBold)),
          date(posterFont(d, 9.5, QFont::Medium)),
          heroLead(posterFont(d, 13, QFont::Medium)),
          heroNumber(posterFont(d, 78, QFont::Bold)),
          heroUnit(posterFont(d, 18, QFont::DemiBold)),
          tagline(posterFont(d, 12.5, QFont::Medium)),
          metricValue(posterFont(d, 19, QFont::Bold)),
          metricLabel(posterFont(d, 9, QFont::Medium)),
          weekTitle(posterFont(d, 9.5, QFont::DemiBold)),
          weekTotal(posterFont(d, 9.5, QFont::Medium)),
          dayLabel(posterFont(d, 8, QFont::Medium)),
          todayLabel(posterFont(d, 8, QFont::Bold)),
          footerLead(posterFont(d, 10, QFont::DemiBold)),
          footerNote(posterFont(d, 9, QFont::Medium)),
          device(d) {
        heroNumber.setLetterSpacing(QFont::AbsoluteSpacing, -3);
    }
    QFont title, date, heroLead, heroNumber, heroUnit, tagline, metricValue, metricLabel, weekTitle,
        weekTotal, dayLabel, todayLabel, footerLead, footerNote;
    const QPaintDevice* device;

    QFontMetricsF metrics(const QFont& font) const {
        return QFontMetricsF(font, const_cast<QPaintDevice*>(device));
    }
    double lineHeight(const QFont& font) const { return metrics(font).height(); }
    double textWidth(const QFont& font, const QString& text) const {
        return metrics(font).horizontalAdvance(text);
    }
};

// Draws one line of text with its line box's top-left corner at `topLeft`.
void drawLine(QPainter& painter, const Fonts& fonts, const QFont& font, const QColor& color,
              QPointF topLeft, const QString& text) {
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + fonts.metrics(font).ascent()), text);
}

// Draws a line of text centred horizontally on `centerX`.
void drawCentered(QPainter& painter, const Fonts& fonts, const QFont& font, const QColor& color,
                  double centerX, double top, const QString& text) {
    drawLine(painter, fonts, font, color, QPointF(centerX - fonts.textWidth(font, text) / 2, top),
             text);
}

// `font` at `scale` of its size, its letter spacing scaled alike.
QFont scaledFont(const QFont& font, double scale, double letterSpacing) {
    QFont result = font;
    result.setPointSizeF(font.pointSizeF() * scale);
    if (letterSpacing != 0) {
        result.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing * scale);
    }
    return result;
}

// The largest scale, from 1 down to `floor`, at which `text` fits `room`. Each try is measured
// at its own size: glyph advances do not shrink exactly in step with the size.
double fittingScale(const Fonts& fonts, const QFont& font, double letterSpacing,
                    const QString& text, double room, double floor) {
    double scale = 1;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const double width = fonts.textWidth(scaledFont(font, scale, letterSpacing), text);
        if (width <= room || scale <= floor) {
            break;
        }
        scale = std::max(floor, std::min(scale * 0.995, scale * room / width));
    }
    return scale;
}

QString tr(const char* chinese, const char* english) {
    return AppLanguage::text(chinese, english);
}

QString heroLead() {
    return tr("今天，我敲了", "Today I typed");
}
QString heroUnit() {
    return tr("下", "keys");
}

QPainterPath roundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A border drawn inside the shape's edge, as wide as `lineWidth`.
void strokeInside(QPainter& painter, const QRectF& rect, double radius, double lineWidth,
                  const QColor& color) {
    const double half = lineWidth / 2;
    painter.setPen(QPen(color, lineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), std::max(0.0, radius - half),
                            std::max(0.0, radius - half));
}

quint64 xorshiftStep(quint64& state) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

}  // namespace

// ---- pure helpers -----------------------------------------------------------------------

// Sizes on the poster are points; the painter maps one point to one logical unit, whatever
// resolution the device has.
QFont ShareCardView::posterFont(const QPaintDevice* device, double points, QFont::Weight weight) {
    QFont font(UiFonts::families());
    font.setPointSizeF(points * 72.0 / device->logicalDpiY());
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QString ShareCardView::heroNumber(qint64 count) {
    const QLocale locale;
    QString text = locale.toString(count);
    if (text.isEmpty()) {
        return QString::number(count);
    }
    const QString separator = locale.groupSeparator();
    if (!separator.isEmpty()) {
        text.replace(separator, QString(QChar(0x2009)));
    }
    return text;
}

QString ShareCardView::weekday(const QDate& day) {
    const QLocale locale(AppLanguage::isChinese() ? QStringLiteral("zh_CN")
                                                  : QStringLiteral("en_US"));
    return locale.dayName(day.dayOfWeek(), QLocale::NarrowFormat);
}

QString ShareCardView::dateText(const QDate& date) {
    if (AppLanguage::isChinese()) {
        return QLocale(QStringLiteral("zh_CN")).toString(date, QStringLiteral("yyyy.MM.dd · dddd"));
    }
    return QLocale(QStringLiteral("en_US")).toString(date, QStringLiteral("dddd · MMM d, yyyy"));
}

QString ShareCardView::tagline(qint64 today) {
    if (today <= 499) {
        return tr("热身完毕，灵感正在路上 ✦", "Warmed up — inspiration is on its way ✦");
    }
    if (today <= 2999) {
        return tr("指尖已经找到节奏了 ♪", "Your fingers found the rhythm ♪");
    }
    if (today <= 9999) {
        return tr("今天是一首完整的键盘协奏曲 ♫", "Today was a full keyboard concerto ♫");
    }
    if (today <= 24999) {
        return tr("灵感满格，键盘在为你喝彩 ✦", "Full of ideas — your keyboard is cheering ✦");
    }
    return tr("传说级演奏家，今天的键盘属于你",
              "Legendary performer — the keyboard is yours today");
}

qint64 ShareCardView::weekPeak(const QList<DayCount>& days) {
    qint64 peak = 1;
    for (const DayCount& day : days) {
        peak = std::max(peak, day.count);
    }
    return peak;
}

double ShareCardView::weekBarHeight(qint64 count, qint64 peak) {
    return std::max(
        2.0, static_cast<double>(count) * 40.0 / static_cast<double>(std::max<qint64>(1, peak)));
}

std::vector<ShareCardView::GrainDot> ShareCardView::grain(double canvasWidth, double canvasHeight) {
    std::vector<GrainDot> dots;
    dots.reserve(grainDotCount);
    quint64 state = grainSeed;
    for (int i = 0; i < grainDotCount; ++i) {
        const quint64 r1 = xorshiftStep(state);
        const quint64 r2 = xorshiftStep(state);
        const quint64 r3 = xorshiftStep(state);
        dots.push_back({static_cast<double>(r1 % 10000) / 10000.0 * canvasWidth,
                        static_cast<double>(r2 % 10000) / 10000.0 * canvasHeight,
                        static_cast<double>(r3 % 10000) / 10000.0 * 0.05 + 0.02});
    }
    return dots;
}

double ShareCardView::hueAt(const Theme& theme, double fraction) {
    return std::fmod(theme.hueBase + fraction * theme.hueSpan, 360.0) / 360.0;
}

double ShareCardView::posterSaturation(const Theme& theme) {
    return std::max(0.35, theme.saturation);
}

QColor ShareCardView::accent(const Theme& theme) {
    return Theme::hsbColor(hueAt(theme, 0.25), posterSaturation(theme), 1.0);
}

QColor ShareCardView::accent2(const Theme& theme) {
    return Theme::hsbColor(hueAt(theme, 0.85), posterSaturation(theme), 1.0);
}

ShareCardView::StagePainter& ShareCardView::stagePainter() {
    static StagePainter painter = [](QPainter& stage, const QSizeF& size, EqualizerModel& model,
                                     AppSettings& settings, double time) {
        ResonanceCanvas(model, settings).paint(stage, size, time);
    };
    return painter;
}

// ---- layout ------------------------------------------------------------------------------

ShareCardView::Layout ShareCardView::layout(const QPaintDevice* device) const {
    const Fonts fonts(device);
    Layout result;

    const double headerHeight =
        std::max(26.0, fonts.lineHeight(fonts.title) + 1 + fonts.lineHeight(fonts.date));

    // The count shrinks (down to half) rather than wrap when it is too wide for the line; past
    // half size it is cut short rather than spill out of the poster.
    const QString number = heroNumber(stats.today());
    const double numberRoom =
        kColumnWidth - kHeroSpacing - fonts.textWidth(fonts.heroUnit, heroUnit());
    result.heroNumberScale = fittingScale(fonts, fonts.heroNumber, -3, number, numberRoom, 0.5);
    result.heroNumberFont = scaledFont(fonts.heroNumber, result.heroNumberScale, -3);
    const QFontMetricsF numberMetrics = fonts.metrics(result.heroNumberFont);
    result.heroNumberText = number;
    if (numberMetrics.horizontalAdvance(number) > numberRoom) {
        result.heroNumberText = numberMetrics.elidedText(number, Qt::ElideRight, numberRoom);
    }
    const double numberWidth = numberMetrics.horizontalAdvance(result.heroNumberText);
    const QFontMetricsF unitMetrics = fonts.metrics(fonts.heroUnit);
    const double rowAscent = std::max(numberMetrics.ascent(), unitMetrics.ascent());
    const double rowHeight = rowAscent + std::max(numberMetrics.descent(), unitMetrics.descent());

    // A long encouragement line shrinks to the column's width.
    const QString line = tagline(stats.today());
    result.taglineFont = scaledFont(
        fonts.tagline, fittingScale(fonts, fonts.tagline, 0, line, kColumnWidth, 0.5), 0);
    const double taglineHeight = fonts.lineHeight(result.taglineFont);
    const double heroHeight =
        fonts.lineHeight(fonts.heroLead) + kHeroSpacing + rowHeight + kHeroSpacing + taglineHeight;

    const double metricContent =
        fonts.lineHeight(fonts.metricValue) + 3 + fonts.lineHeight(fonts.metricLabel);
    const double metricsHeight = 12 + std::max(26.0, metricContent) + 12;
    const double weekTitleHeight =
        std::max(fonts.lineHeight(fonts.weekTitle), fonts.lineHeight(fonts.weekTotal));
    const double weekHeight = weekTitleHeight + 8 + kWeekRowHeight;
    const double footerHeight =
        14 + std::max(fonts.lineHeight(fonts.footerLead), fonts.lineHeight(fonts.footerNote)) + 14;

    // The two flexible spacers share what the fixed pieces leave free.
    const double fixed = headerHeight + heroHeight + metricsHeight + 18 + weekHeight + 14 +
                         kStageHeight + footerHeight;
    const double spacer = std::max(0.0, (height - kInsetTop - fixed) / 2);

    double y = kInsetTop;
    result.header = QRectF(kInsetX, y, kColumnWidth, headerHeight);
    y += headerHeight + spacer;
    result.hero = QRectF(kInsetX, y, kColumnWidth, heroHeight);
    result.heroNumber = QRectF(
        kInsetX,
        y + fonts.lineHeight(fonts.heroLead) + kHeroSpacing + rowAscent - numberMetrics.ascent(),
        numberWidth, numberMetrics.height());
    result.tagline = QRectF(kInsetX, y + heroHeight - taglineHeight,
                            fonts.textWidth(result.taglineFont, line), taglineHeight);
    y += heroHeight + spacer;
    result.metrics = QRectF(kInsetX, y, kColumnWidth, metricsHeight);
    y += metricsHeight + 18;
    result.weekBars = QRectF(kInsetX, y, kColumnWidth, weekHeight);
    const QList<DayCount> days = stats.lastSevenDays();
    const qint64 peak = weekPeak(days);
    const double rowBottom = y + weekTitleHeight + 8 + kWeekRowHeight;
    for (qsizetype i = 0; i < days.size(); ++i) {
        const bool isToday = i == days.size() - 1;
        const double labelHeight = fonts.lineHeight(isToday ? fonts.todayLabel : fonts.dayLabel);
        const double centerX = kInsetX + (static_cast<double>(i) + 0.5) * kColumnWidth /
                                             static_cast<double>(days.size());
        const double barHeight = weekBarHeight(days[i].count, peak);
        result.dayBars.append(
            QRectF(centerX - 4, rowBottom - labelHeight - 5 - barHeight, 8, barHeight));
    }
    y += weekHeight + 14;
    result.stage = QRectF(0, y, width, kStageHeight);
    y += kStageHeight;
    result.footer = QRectF(kInsetX, y, kColumnWidth, footerHeight);
    return result;
}

// ---- drawing -----------------------------------------------------------------------------

void ShareCardView::paint(QPainter& painter) const {
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    const Layout frames = layout(painter.device());
    paintBackground(painter);
    paintHeader(painter, frames.header);
    paintHero(painter, frames);
    paintMetrics(painter, frames.metrics);
    paintWeekBars(painter, frames);
    paintStage(painter, frames.stage);
    paintFooter(painter, frames.footer);
    painter.restore();
}

void AppIconMark::paint(QPainter& painter, const QRectF& frame) const {
    painter.save();
    QLinearGradient fill(frame.topLeft(), frame.bottomLeft());
    fill.setColorAt(0, srgb(0.16, 0.16, 0.16));
    fill.setColorAt(1, srgb(0.07, 0.07, 0.07));
    painter.fillPath(roundedRect(frame, 7), fill);
    strokeInside(painter, frame, 7, 0.5, white(0.14));

    constexpr std::array<double, 6> heights = {0.35, 0.7, 1.0, 0.6, 0.85, 0.45};
    constexpr double barWidth = 2;
    constexpr double spacing = 1.6;
    const double rowWidth = heights.size() * barWidth + (heights.size() - 1) * spacing;
    double x = frame.center().x() - rowWidth / 2;
    for (double h : heights) {
        const double barHeight = h * 15;
        const QRectF bar(x, frame.center().y() - barHeight / 2, barWidth, barHeight);
        QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
        gradient.setColorAt(0, accent2);
        gradient.setColorAt(1, accent);
        painter.fillPath(roundedRect(bar, barWidth / 2), gradient);
        x += barWidth + spacing;
    }
    painter.restore();
}

void ShareCardView::paintBackground(QPainter& painter) const {
    const QRectF all(0, 0, width, height);
    painter.fillRect(all, srgb(0.035, 0.04, 0.075));

    // Fading to the same colour at zero opacity keeps the glow's edge from going grey.
    auto glow = [&](QPointF center, double radius, const QColor& color, double opacity) {
        QRadialGradient gradient(center, radius);
        gradient.setColorAt(0, withOpacity(color, opacity));
        gradient.setColorAt(1, withOpacity(color, 0));
        // Nothing lies past the radius, so only the circle's box is filled.
        const QRectF reach(center - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
        painter.fillRect(all.intersected(reach), gradient);
    };
    glow(QPointF(0.12 * width, 0.08 * height), 300, accent(theme), 0.45);
    glow(QPointF(0.95 * width, 0.55 * height), 280, accent2(theme), 0.38);

    QPainterPath grid;
    for (double x = 0; x <= width; x += 24) {
        grid.moveTo(x, 0);
        grid.lineTo(x, height);
    }
    for (double y = 0; y <= height; y += 24) {
        grid.moveTo(0, y);
        grid.lineTo(width, y);
    }
    painter.strokePath(grid, QPen(white(0.028), 0.5));

    for (const GrainDot& dot : grain(width, height)) {
        painter.fillRect(QRectF(dot.x, dot.y, 0.8, 0.8), white(dot.opacity));
    }

    QLinearGradient sheen(QPointF(0, 0), QPointF(width, 0));
    sheen.setColorAt(0, white(0));
    sheen.setColorAt(0.5, white(0.25));
    sheen.setColorAt(1, white(0));
    painter.fillRect(QRectF(0, 0, width, 0.6), sheen);
}

void ShareCardView::paintHeader(QPainter& painter, const QRectF& frame) const {
    const Fonts fonts(painter.device());
    const QRectF icon(frame.left(), frame.center().y() - 13, 26, 26);
    AppIconMark{accent(theme), accent2(theme)}.paint(painter, icon);

    const double textHeight = fonts.lineHeight(fonts.title) + 1 + fonts.lineHeight(fonts.date);
    const double left = icon.right() + 10;
    const double top = frame.center().y() - textHeight / 2;
    drawLine(painter, fonts, fonts.title, white(1), QPointF(left, top),
             QStringLiteral("Clackwave"));
    drawLine(painter, fonts, fonts.date, white(0.5),
             QPointF(left, top + fonts.lineHeight(fonts.title) + 1),
             dateText(QDate::currentDate()));
}

void ShareCardView::paintHero(QPainter& painter, const Layout& frames) const {
    const Fonts fonts(painter.device());
    const QRectF& frame = frames.hero;
    const double s = posterSaturation(theme);
    drawLine(painter, fonts, fonts.heroLead, white(0.62), frame.topLeft(), heroLead());

    const QFont& numberFont = frames.heroNumberFont;
    const QFontMetricsF numberMetrics = fonts.metrics(numberFont);
    const QRectF box = frames.heroNumber;
    const double baseline = box.top() + numberMetrics.ascent();
    const QString& number = frames.heroNumberText;
    QPainterPath glyphs;
    glyphs.addText(QPointF(box.left(), baseline), numberFont, number);
    PosterShadow::draw(painter, glyphs, withOpacity(accent(theme), 0.55), 22, QPointF(0, 6));
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, white(1));
    fill.setColorAt(1, Theme::hsbColor(hueAt(theme, 0.85), 0.65 * s, 1.0));
    painter.fillPath(glyphs, fill);

    const double numberAdvance = numberMetrics.horizontalAdvance(number);
    painter.setFont(fonts.heroUnit);
    painter.setPen(white(0.75));
    painter.drawText(QPointF(box.left() + numberAdvance + kHeroSpacing, baseline), heroUnit());

    drawLine(painter, fonts, frames.taglineFont, Theme::hsbColor(hueAt(theme, 0.25), 0.55 * s, 1.0),
             frames.tagline.topLeft(), tagline(stats.today()));
}

void ShareCardView::paintMetrics(QPainter& painter, const QRectF& frame) const {
    const Fonts fonts(painter.device());
    painter.fillPath(roundedRect(frame, 14), white(0.045));
    strokeInside(painter, frame, 14, 0.6, white(0.08));

    const struct {
        QString value;
        QString label;
    } columns[] = {
        {QString::number(stats.keysPerMinute()), tr("每分钟按键", "Keys / Min")},
        {QString::number(stats.streak()), tr("连续打字天数", "Day Streak")},
        {compactCount(stats.best()), tr("单日最高", "Best Day")},
    };
    constexpr double dividerWidth = 0.6;
    const double columnWidth = (frame.width() - 2 * dividerWidth) / 3;
    const double valueHeight = fonts.lineHeight(fonts.metricValue);
    const double contentHeight = valueHeight + 3 + fonts.lineHeight(fonts.metricLabel);
    const double centerY = frame.center().y();
    double x = frame.left();
    for (int i = 0; i < 3; ++i) {
        const double top = centerY - contentHeight / 2;
        drawCentered(painter, fonts, fonts.metricValue, white(1), x + columnWidth / 2, top,
                     columns[i].value);
        drawCentered(painter, fonts, fonts.metricLabel, white(0.48), x + columnWidth / 2,
                     top + valueHeight + 3, columns[i].label);
        x += columnWidth;
        if (i < 2) {
            painter.fillRect(QRectF(x, centerY - 13, dividerWidth, 26), white(0.1));
            x += dividerWidth;
        }
    }
}

void ShareCardView::paintWeekBars(QPainter& painter, const Layout& frames) const {
    const Fonts fonts(painter.device());
    const QRectF& frame = frames.weekBars;
    const QList<DayCount> days = stats.lastSevenDays();
    qint64 total = 0;
    for (const DayCount& day : days) {
        total += day.count;
    }
    const double titleHeight =
        std::max(fonts.lineHeight(fonts.weekTitle), fonts.lineHeight(fonts.weekTotal));
    drawLine(
        painter, fonts, fonts.weekTitle, white(0.55),
        QPointF(frame.left(), frame.top() + (titleHeight - fonts.lineHeight(fonts.weekTitle)) / 2),
        tr("近 7 天", "Last 7 days"));
    const QString totalText = tr("合计 ", "Total ") + compactCount(total);
    drawLine(painter, fonts, fonts.weekTotal, white(0.4),
             QPointF(frame.right() - fonts.textWidth(fonts.weekTotal, totalText),
                     frame.top() + (titleHeight - fonts.lineHeight(fonts.weekTotal)) / 2),
             totalText);

    const QColor first = accent(theme);
    for (qsizetype i = 0; i < days.size() && i < frames.dayBars.size(); ++i) {
        const bool isToday = i == days.size() - 1;
        const QRectF& bar = frames.dayBars[i];
        const QPainterPath shape = roundedRect(bar, 1.5);
        QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
        if (isToday) {
            PosterShadow::draw(painter, shape, withOpacity(first, 0.8), 7);
            fill.setColorAt(0, accent2(theme));
            fill.setColorAt(1, first);
        } else {
            fill.setColorAt(0, white(0.32));
            fill.setColorAt(1, white(0.12));
        }
        painter.fillPath(shape, fill);
        // The label sits under its bar, at the bottom of the row.
        const QFont& labelFont = isToday ? fonts.todayLabel : fonts.dayLabel;
        const QString label = isToday ? tr("今", "Today") : weekday(days[i].day.date());
        drawCentered(painter, fonts, labelFont, white(isToday ? 0.95 : 0.35), bar.center().x(),
                     bar.bottom() + 5, label);
    }
}

void ShareCardView::paintStage(QPainter& painter, const QRectF& frame) const {
    // The strip is drawn on its own layer so that both ends can fade out.
    const double scale = painter.device()->devicePixelRatioF() * painter.worldTransform().m11();
    QImage layer(QSize(static_cast<int>(std::ceil(frame.width() * scale)),
                       static_cast<int>(std::ceil(frame.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) {
        return;
    }
    layer.setDevicePixelRatio(scale);
    layer.fill(Qt::transparent);
    {
        QPainter stage(&layer);
        stage.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        stagePainter()(stage, frame.size(), model, settings, time);
        stage.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient mask(QPointF(0, 0), QPointF(frame.width(), 0));
        mask.setColorAt(0, QColor(0, 0, 0, 0));
        mask.setColorAt(1.0 / 3.0, QColor(0, 0, 0, 255));
        mask.setColorAt(2.0 / 3.0, QColor(0, 0, 0, 255));
        mask.setColorAt(1, QColor(0, 0, 0, 0));
        stage.fillRect(QRectF(QPointF(0, 0), frame.size()), mask);
    }
    painter.drawImage(frame.topLeft(), layer);
}

QString ShareCardView::footerNote() {
    // A poster is a picture: the address is written as people type it, without the scheme.
    QString host = QUrl(QString::fromUtf8(BuildConfig::siteLink)).host();
    if (host.isEmpty()) {
        host = QStringLiteral("Clackwave");
    }
    return AppLanguage::isChinese() ? QStringLiteral("官网 ") + host
                                    : QStringLiteral("Get it at ") + host;
}

void ShareCardView::paintFooter(QPainter& painter, const QRectF& frame) const {
    const Fonts fonts(painter.device());
    painter.fillRect(QRectF(frame.left(), frame.top(), frame.width(), 0.6), white(0.08));
    const double rowHeight =
        std::max(fonts.lineHeight(fonts.footerLead), fonts.lineHeight(fonts.footerNote));
    const double centerY = frame.top() + 14 + rowHeight / 2;
    drawLine(painter, fonts, fonts.footerLead, white(0.7),
             QPointF(frame.left(), centerY - fonts.lineHeight(fonts.footerLead) / 2),
             tr("打字，就是演奏", "Every keystroke, a note."));
    const QString note = footerNote();
    drawLine(painter, fonts, fonts.footerNote, white(0.4),
             QPointF(frame.right() - fonts.textWidth(fonts.footerNote, note),
                     centerY - fonts.lineHeight(fonts.footerNote) / 2),
             note);
}
