#pragma once

#include <QPointer>
#include <utility>
#include <vector>

#include "platform/net/HttpFetcher.h"

// A fetcher the test answers by hand: every request waits until answer() ends it, the way the
// network would, later and only while its asker is still there.
class FakeHttpFetcher final : public HttpFetcher {
  public:
    struct Request {
        QUrl url;
        Limits limits;
        QPointer<QObject> context;
        Done done;
    };

    void fetch(const QUrl& url, const Limits& limits, QObject* context, Done done) override {
        requests.push_back({url, limits, context, std::move(done)});
    }

    std::size_t waiting() const { return requests.size() - m_answered; }

    // Ends the oldest waiting request with `reply`; false when none waits.
    bool answer(const Reply& reply) {
        if (waiting() == 0) {
            return false;
        }
        Request& request = requests[m_answered++];
        if (request.context != nullptr) {
            Done done = std::move(request.done);
            done(reply);
        }
        return true;
    }

    // A whole answer with status 200.
    static Reply ok(QByteArray body) { return Reply{200, std::nullopt, false, std::move(body)}; }

    // Every request asked for, answered or not, oldest first.
    std::vector<Request> requests;

  private:
    std::size_t m_answered = 0;
};
