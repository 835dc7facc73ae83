#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

class QObject;

// One GET of a small document from a web service: the body, or what went wrong. The caller says
// how large the answer may be and how long the whole request may take; past either the request
// is abandoned. Every request goes to the network; nothing is cached on the way.
class HttpFetcher {
  public:
    struct Limits {
        qint64 maxBytes = 0;
        std::chrono::milliseconds timeout{0};
    };

    struct Reply {
        // The status the server answered with; none when no HTTP answer came.
        std::optional<int> httpStatus;
        // Why the transfer did not complete: refused, cut off, abandoned, an error status.
        std::optional<QString> error;
        // The answer was, or announced it would be, larger than allowed. An answer that arrived
        // whole in one piece may end without an error all the same; its body is dropped.
        bool tooLarge = false;
        // The whole body, when the transfer completed within the limits.
        QByteArray body;
    };

    using Done = std::function<void(const Reply& reply)>;

    virtual ~HttpFetcher() = default;

    // Calls `done` once from the event loop when the request ends, unless `context` is gone by
    // then.
    virtual void fetch(const QUrl& url, const Limits& limits, QObject* context, Done done) = 0;
};
