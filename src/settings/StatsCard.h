#pragma once

#include <QWidget>
#include <functional>

class TypingStats;
class WeekChart;
class QLabel;

// The look page's statistics: a header with the Share button, four figures (today, per minute,
// streak, best day) and the week chart. It only reads the statistics and redraws when they
// change.
class StatsCard : public QWidget {
    Q_OBJECT

  public:
    StatsCard(TypingStats& stats, std::function<void()> onShare, QWidget* parent = nullptr);

    // The four value texts in order, as shown.
    QStringList figureTexts() const;
    WeekChart* chart() const { return m_chart; }

  private:
    void refresh();

    TypingStats& m_stats;
    std::function<void()> m_onShare;
    QList<QLabel*> m_values;
    WeekChart* m_chart = nullptr;
};
