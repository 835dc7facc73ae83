#pragma once

#include <QNetworkReply>
#include <QString>
#include <optional>

// What a finished reply amounts to: a transport failure (a short text in the user's language),
// or an HTTP status (-1 for none).
struct ReplyOutcome {
    std::optional<QString> transportError;
    int status = -1;

    static ReplyOutcome of(QNetworkReply& reply);
};

// What the user reads when a request ran out of time, worded as the system words its own.
QString requestTimedOutText();

// Qt's own descriptions are English and name hosts and sockets; the user reads one of a few short
// texts in the panel's language instead.
QString transportErrorText(QNetworkReply::NetworkError error);
