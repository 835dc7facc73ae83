#pragma once

#include <QString>

// A count short enough for the status title, the statistics card and the poster: grouped
// digits below 10 000, then "1.2万" in Chinese or "12.3K" in English.
QString compactCount(qint64 count);
