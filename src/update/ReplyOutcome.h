#pragma once

#include <QString>
#include <optional>

class QNetworkReply;

// What a finished reply amounts to: a transport failure, or an HTTP status (-1 for none).
struct ReplyOutcome {
    std::optional<QString> transportError;
    int status = -1;

    static ReplyOutcome of(QNetworkReply& reply);
};

// What the user reads when a request ran out of time, worded as the system words its own.
QString requestTimedOutText();
