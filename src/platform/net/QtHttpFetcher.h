#pragma once

#include <memory>

#include "platform/net/HttpFetcher.h"

class QNetworkAccessManager;

// Fetches through Qt's network access, on one manager made at the first request.
class QtHttpFetcher final : public HttpFetcher {
  public:
    QtHttpFetcher();
    ~QtHttpFetcher() override;
    QtHttpFetcher(const QtHttpFetcher&) = delete;
    QtHttpFetcher& operator=(const QtHttpFetcher&) = delete;

    void fetch(const QUrl& url, const Limits& limits, QObject* context, Done done) override;

  private:
    std::unique_ptr<QNetworkAccessManager> m_session;
};
