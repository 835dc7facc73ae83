#include "settings/StatsCard.h"

// Options structs are filled by name; the fields left out keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "base/Localization.h"
#include "model/CompactCount.h"
#include "model/TypingStats.h"
#include "settings/PanelStyle.h"
#include "settings/PanelWidgets.h"
#include "settings/WeekChart.h"

StatsCard::StatsCard(TypingStats& stats, std::function<void()> onShare, QWidget* parent)
    : QWidget(parent), m_stats(stats), m_onShare(std::move(onShare)) {
    using namespace PanelStyle;
    setObjectName(QStringLiteral("statsCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    header->addWidget(PanelStyle::label(AppLanguage::text("打字统计", "Typing Stats"),
                                        PanelStyle::trackedFont(11, QFont::DemiBold, 0.8),
                                        secondary(), this));
    header->addWidget(new Hairline(0.08, this), 1, Qt::AlignVCenter);
    auto* share = new PanelButton(AppLanguage::text("分享", "Share"),
                                  {.symbol = QStringLiteral("square.and.arrow.up"),
                                   .pointSize = 10,
                                   .weight = QFont::Medium,
                                   .color = secondary(),
                                   .fill = white(0.08),
                                   .edge = white(0.12),
                                   .edgeWidth = 0.6,
                                   .cornerRadius = -1,
                                   .padding = QMargins(8, 3, 8, 3)},
                                  this);
    share->setObjectName(QStringLiteral("shareButton"));
    share->setToolTip(
        AppLanguage::text("生成一张今日打字海报", "Create a poster of today's typing"));
    connect(share, &PanelButton::clicked, this, [this] {
        if (m_onShare) {
            m_onShare();
        }
    });
    header->addWidget(share);
    column->addLayout(header);

    auto* figures = new QHBoxLayout();
    figures->setSpacing(0);
    const QStringList captions = {
        AppLanguage::text("今日按键", "Today"), AppLanguage::text("每分钟", "Per Min"),
        AppLanguage::text("连续天数", "Streak"), AppLanguage::text("单日最高", "Best Day")};
    for (const QString& caption : captions) {
        auto* cell = new QVBoxLayout();
        cell->setSpacing(2);
        auto* value = PanelStyle::label(QString(), PanelStyle::monospacedDigitFont(17, QFont::Bold),
                                        primary(), this);
        value->setObjectName(QStringLiteral("figureValue"));
        m_values.append(value);
        cell->addWidget(value);
        cell->addWidget(PanelStyle::label(caption, PanelStyle::font(9), tertiary(), this));
        figures->addLayout(cell, 1);
    }
    column->addLayout(figures);

    m_chart = new WeekChart(stats.lastSevenDays(), this);
    column->addWidget(m_chart);

    connect(&stats, &TypingStats::todayChanged, this, &StatsCard::refresh);
    connect(&stats, &TypingStats::keysPerMinuteChanged, this, &StatsCard::refresh);
    connect(&stats, &TypingStats::streakChanged, this, &StatsCard::refresh);
    connect(&stats, &TypingStats::bestChanged, this, &StatsCard::refresh);
    connect(&stats, &TypingStats::lastSevenDaysChanged, this,
            [this] { m_chart->setDays(m_stats.lastSevenDays()); });
    refresh();
}

void StatsCard::refresh() {
    m_values[0]->setText(compactCount(m_stats.today()));
    m_values[1]->setText(QString::number(m_stats.keysPerMinute()));
    m_values[2]->setText(QString::number(m_stats.streak()));
    m_values[3]->setText(compactCount(m_stats.best()));
}

QStringList StatsCard::figureTexts() const {
    QStringList texts;
    for (const QLabel* value : m_values) {
        texts.append(value->text());
    }
    return texts;
}
