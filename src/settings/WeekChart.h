#pragma once

#include <QList>
#include <QWidget>

#include "model/TypingStats.h"

// Seven small bars, oldest day first and today last and highlighted, each as tall as its share
// of the week's best day (never under 2 points), with the weekday under it.
class WeekChart : public QWidget {
  public:
    static constexpr double kLabelHeight = 10;
    static constexpr double kLabelSpacing = 3;

    explicit WeekChart(QList<DayCount> days, QWidget* parent = nullptr);
    void setDays(QList<DayCount> days);
    const QList<DayCount>& days() const { return m_days; }

    // The largest count, at least 1.
    static qint64 peak(const QList<DayCount>& days);
    // The bar height of a count in a bar area of `areaHeight`.
    static double barHeight(qint64 count, qint64 peak, double areaHeight);
    // One-letter weekday in Chinese ("一"), three letters in English ("Mon").
    static QString weekdayLabel(const QDate& date);
    // "5 次" / "5 keys".
    static QString tooltipText(qint64 count);

    // The column under a point, or -1.
    int columnAt(const QPoint& point) const;
    QRectF columnRect(int index) const;
    QRectF barRect(int index) const;

    QSize sizeHint() const override { return {400, 46}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

  private:
    QList<DayCount> m_days;
};
