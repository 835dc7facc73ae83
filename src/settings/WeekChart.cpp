#include "settings/WeekChart.h"

#include <QHelpEvent>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QToolTip>

#include "base/Localization.h"
#include "settings/PanelStyle.h"

namespace {
constexpr double kColumnSpacing = 6;
constexpr double kBarWidth = 8;
}  // namespace

WeekChart::WeekChart(QList<DayCount> days, QWidget* parent)
    : QWidget(parent), m_days(std::move(days)) {
    setFixedHeight(46);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
}

void WeekChart::setDays(QList<DayCount> days) {
    m_days = std::move(days);
    update();
}

qint64 WeekChart::peak(const QList<DayCount>& days) {
    qint64 result = 1;
    for (const DayCount& day : days) {
        result = std::max(result, day.count);
    }
    return result;
}

double WeekChart::barHeight(qint64 count, qint64 peak, double areaHeight) {
    return std::max(static_cast<double>(count) * areaHeight / static_cast<double>(peak), 2.0);
}

QString WeekChart::weekdayLabel(const QDate& date) {
    // Made once: the language is fixed for the life of the process.
    static const QLocale chinese(QLocale::Chinese, QLocale::China);
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return AppLanguage::isChinese() ? chinese.dayName(date.dayOfWeek(), QLocale::NarrowFormat)
                                    : english.dayName(date.dayOfWeek(), QLocale::ShortFormat);
}

QString WeekChart::tooltipText(qint64 count) {
    return QString::number(count) + AppLanguage::text(" 次", " keys");
}

QRectF WeekChart::columnRect(int index) const {
    const int n = static_cast<int>(m_days.size());
    if (n == 0) {
        return {};
    }
    const double columnWidth = (width() - kColumnSpacing * (n - 1)) / n;
    return QRectF(index * (columnWidth + kColumnSpacing), 0, columnWidth, height());
}

QRectF WeekChart::barRect(int index) const {
    const QRectF column = columnRect(index);
    const double area = height() - kLabelHeight - kLabelSpacing;
    const double h = barHeight(m_days[index].count, peak(m_days), area);
    return QRectF(column.center().x() - kBarWidth / 2.0, area - h, kBarWidth, h);
}

int WeekChart::columnAt(const QPoint& point) const {
    for (int i = 0; i < m_days.size(); ++i) {
        if (columnRect(i).contains(point)) {
            return i;
        }
    }
    return -1;
}

bool WeekChart::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = columnAt(help->pos());
        if (index >= 0) {
            QToolTip::showText(help->globalPos(), tooltipText(m_days[index].count), this,
                               columnRect(index).toRect());
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

void WeekChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int last = static_cast<int>(m_days.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        const QRectF bar = barRect(i);
        const QPainterPath shape = PanelStyle::continuousRoundedRect(bar, 1.5);
        const bool today = i == last;
        if (today) {
            PanelStyle::paintGlow(painter, shape, PanelStyle::withOpacity(PanelStyle::cyan(), 0.6),
                                  4);
            QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
            fill.setColorAt(0, PanelStyle::cyan());
            fill.setColorAt(1, PanelStyle::blue());
            painter.fillPath(shape, fill);
        } else {
            painter.fillPath(shape, PanelStyle::white(m_days[i].count > 0 ? 0.28 : 0.1));
        }
        const QRectF column = columnRect(i);
        const QRectF labelRect(column.left(), height() - kLabelHeight, column.width(),
                               kLabelHeight);
        painter.setFont(PanelStyle::font(8, today ? QFont::DemiBold : QFont::Normal));
        painter.setPen(today ? PanelStyle::primary() : PanelStyle::tertiary());
        painter.drawText(
            labelRect, Qt::AlignCenter,
            today ? AppLanguage::text("今", "Today") : weekdayLabel(m_days[i].day.date()));
    }
}
