#pragma once

#include <QSslConfiguration>
#include <memory>
#include <optional>

#include "platform/net/HttpFetcher.h"

class QNetworkAccessManager;

// Fetches through Qt's network access, on one manager made at the first request.
class QtHttpFetcher final : public HttpFetcher {
  public:
    // `sslConfiguration` replaces the system's for every request (a test trusts its own server).
    explicit QtHttpFetcher(std::optional<QSslConfiguration> sslConfiguration = std::nullopt);
    ~QtHttpFetcher() override;
    QtHttpFetcher(const QtHttpFetcher&) = delete;
    QtHttpFetcher& operator=(const QtHttpFetcher&) = delete;

    void fetch(const QUrl& url, const Limits& limits, QObject* context, Done done) override;

  private:
    std::optional<QSslConfiguration> m_sslConfiguration;
    std::unique_ptr<QNetworkAccessManager> m_session;
};
