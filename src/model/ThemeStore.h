#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

#include "model/Theme.h"
#include "platform/net/HttpFetcher.h"
#include "platform/store/CacheFile.h"
#include "platform/store/SettingsStore.h"

// The remote theme catalogue: fetched from our web service at launch and every hour through the
// fetcher it is given, validated, cached as received in the cache folder so the themes are there at
// the next start before any answer, and published as `remote`. The request carries nothing about
// the user.
class ThemeStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<Theme> remote READ remote NOTIFY remoteChanged)

  public:
    enum class RefreshResult { updated, same, failed };

    // A parsed catalogue: its version, the "themes" list exactly as received, and the valid
    // themes made from it.
    struct Document {
        qint64 version = 0;
        QJsonArray themes;
        QList<Theme> valid;
    };

    static constexpr int maxThemes = 64;
    static constexpr std::chrono::milliseconds defaultRequestTimeout{15'000};
    static constexpr std::chrono::milliseconds defaultRefreshInterval{3'600'000};
    // Far above any real catalogue (64 themes are a few kilobytes); a server that sends more is
    // not allowed to fill our memory.
    static constexpr qint64 maxBodyBytes = 1 << 20;

    // What the cache keeps: a catalogue within both limits is kept as received; a larger one
    // only as the entries that make its themes.
    static constexpr int maxCachedEntries = 1024;
    static constexpr qint64 maxCacheBytes = 256 * 1024;
    static constexpr auto cacheFileName = "themes.json";
    // Where earlier versions kept the cache, inside the settings; read once and removed.
    static constexpr auto cacheKey = "clackwave.themes.cache";

    // Loads the cached catalogue at once; fetches nothing until asked.
    ThemeStore(SettingsStore& store, HttpFetcher& fetcher, QObject* parent = nullptr);
    ~ThemeStore() override;

    // Our service's catalogue address.
    static QUrl feedURL();

    // One refresh now, then one every hour.
    void start();

    // Fetches and, when the version is new, caches and publishes the catalogue. `done` (optional)
    // gets the result unless this store is gone by then.
    void refresh(const QUrl& url, std::function<void(RefreshResult)> done = {});

    const QList<Theme>& remote() const { return m_remote; }

    static std::optional<Document> parse(const QByteArray& bytes);
    static QList<Theme> validated(const QJsonArray& entries, int maxCount);
    // The entries, as received, that validated() makes its themes from.
    static QJsonArray takenEntries(const QJsonArray& entries, int maxCount);

    QString cacheFilePath() const { return m_cache.path(); }

    // Seams for tests: where start() and the timer fetch from, the total time one request may
    // take and the interval of the timer.
    void setFeedURL(const QUrl& url) { m_feedURL = url; }
    void setRequestTimeout(std::chrono::milliseconds timeout) { m_requestTimeout = timeout; }
    void setRefreshInterval(std::chrono::milliseconds interval) { m_refreshInterval = interval; }
    bool isTimerActive() const { return m_timer != nullptr && m_timer->isActive(); }

  signals:
    void remoteChanged();
    // Every finished refresh, whatever its result.
    void refreshFinished(ThemeStore::RefreshResult result);

  private:
    void loadCache();
    void moveCacheOutOfSettings();
    static std::optional<Document> readCache(const QByteArray& bytes);
    std::optional<Document> cachedDocument() const;
    qint64 cachedVersion() const;
    void writeCache(const QByteArray& body, const Document& document);
    RefreshResult apply(const QByteArray& body);
    void setRemote(const QList<Theme>& themes);
    // What a finished request comes to, with its one log line.
    RefreshResult finish(const HttpFetcher::Reply& reply);

    SettingsStore& m_store;
    HttpFetcher& m_fetcher;
    CacheFile m_cache;
    QList<Theme> m_remote;
    QTimer* m_timer = nullptr;  // owned through the QObject parent
    QUrl m_feedURL;
    std::chrono::milliseconds m_requestTimeout = defaultRequestTimeout;
    std::chrono::milliseconds m_refreshInterval = defaultRefreshInterval;
};
