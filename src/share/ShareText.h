#pragma once

#include <QString>
#include <QStringList>

#include "base/Clock.h"

// The short recommendation a user pastes into a chat: a ready-made sentence with today's count,
// a blank line and the site link. Which sentence changes from minute to minute.
namespace ShareText {

QString compose(qint64 todayCount, const Clock& clock = SystemClock::instance());

// The sentences, "{n}" marking the count.
const QStringList& chineseTemplates();
const QStringList& englishTemplates();

// Which sentence a count gets in a given minute since 1970, for a pool of `poolSize`.
int templateIndex(qint64 todayCount, quint64 minutesSinceEpoch, int poolSize);
// The first SplitMix64 output for `seed`, with the state forced odd.
quint64 mix(quint64 seed);
// The count with digit groups separated by ",".
QString formatCount(qint64 count);

}  // namespace ShareText
