#include "model/ThemeStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <cmath>

#include "BuildConfig.h"
#include "base/Logging.h"

namespace {

// English names of the built-in themes: a catalogue may not dress up as one of them.
const QSet<QString>& reservedIds() {
    static const QSet<QString> ids = {"spectral", "fire",   "aurora",    "ocean",
                                      "sakura",   "matrix", "moonlight", "neon"};
    return ids;
}

bool isValidId(const QString& id) {
    // Anchored for real: "$" alone would also accept a trailing newline.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9_-]{1,32}")));
    return pattern.match(id).hasMatch();
}

// How many regional indicators (flag halves) the segment holds, when it holds nothing else.
int regionalIndicatorsOnly(QStringView segment) {
    int count = 0;
    for (qsizetype i = 0; i + 1 < segment.size(); i += 2) {
        if (!segment[i].isHighSurrogate() || !segment[i + 1].isLowSurrogate()) {
            return 0;
        }
        const char32_t code = QChar::surrogateToUcs4(segment[i], segment[i + 1]);
        if (code < 0x1F1E6 || code > 0x1F1FF) {
            return 0;
        }
        ++count;
    }
    return segment.size() == 2 * count ? count : 0;
}

// Counts what a reader sees as characters: an emoji with its modifiers is one. Qt's finder
// pairs flag halves wrongly after some emoji sequences, so a run of them is re-paired here:
// every two halves make one flag.
int graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    int indicatorRun = 0;
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        const int indicators = regionalIndicatorsOnly(QStringView(text).mid(start, end - start));
        start = end;
        if (indicators > 0) {
            indicatorRun += indicators;
            continue;
        }
        count += (indicatorRun + 1) / 2 + 1;
        indicatorRun = 0;
    }
    return count + (indicatorRun + 1) / 2;
}

// Six characters may still hold any number of combining marks, which stack into a tower no
// card can hold and cost the text layout dearly. Six of the longest emoji (a kiss between two
// skin tones is ten code points) still fit.
constexpr qsizetype kMaxNameCodePoints = 64;

qsizetype codePointCount(const QString& text) {
    // Checked on the UTF-16 length first, so a huge name is never walked.
    if (text.size() > 2 * kMaxNameCodePoints) {
        return text.size();
    }
    return text.toUcs4().size();
}

// A JSON number (never a string or a Boolean), finite, inside [low, high].
std::optional<double> num(const QJsonObject& entry, const char* member, double low, double high) {
    const QJsonValue value = entry.value(QLatin1String(member));
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    if (!std::isfinite(number) || number < low || number > high) {
        return std::nullopt;
    }
    return number;
}

std::optional<Theme> themeFrom(const QJsonObject& entry) {
    const QJsonValue id = entry.value(QLatin1String("id"));
    if (!id.isString() || !isValidId(id.toString())) {
        return std::nullopt;
    }
    const QJsonValue name = entry.value(QLatin1String("name"));
    if (!name.isString() || codePointCount(name.toString()) > kMaxNameCodePoints) {
        return std::nullopt;
    }
    const int length = graphemeCount(name.toString());
    if (length < 1 || length > 6) {
        return std::nullopt;
    }
    const auto hueBase = num(entry, "hueBase", -360, 720);
    const auto hueSpan = num(entry, "hueSpan", -720, 720);
    const auto saturation = num(entry, "sat", 0, 1);
    const auto glow = num(entry, "glow", 0.2, 2.5);
    if (!hueBase || !hueSpan || !saturation || !glow) {
        return std::nullopt;
    }
    return Theme{id.toString(), name.toString(), name.toString(), *hueBase, *hueSpan, *saturation,
                 *glow};
}

// Calls `take` with each entry that becomes a theme, in list order, up to `maxCount` of them.
template <typename Take>
void forEachTaken(const QJsonArray& entries, int maxCount, Take take) {
    QSet<QString> taken;
    int count = 0;
    for (const QJsonValue& entry : entries) {
        if (count >= maxCount) {
            break;
        }
        if (!entry.isObject()) {
            continue;
        }
        auto theme = themeFrom(entry.toObject());
        if (!theme || reservedIds().contains(theme->id) || taken.contains(theme->id)) {
            continue;
        }
        taken.insert(theme->id);
        ++count;
        take(entry, std::move(*theme));
    }
}

}  // namespace

ThemeStore::ThemeStore(SettingsStore& store, HttpFetcher& fetcher, QObject* parent)
    : QObject(parent),
      m_store(store),
      m_fetcher(fetcher),
      m_cache(store.cacheDirectory(), QString::fromLatin1(cacheFileName), maxCacheBytes,
              store.fileWriter()),
      m_feedURL(feedURL()) {
    loadCache();
}

ThemeStore::~ThemeStore() = default;

QUrl ThemeStore::feedURL() {
    static const QUrl url = [] {
        QString host = QString::fromUtf8(BuildConfig::serviceHost);
        while (host.endsWith('/')) {
            host.chop(1);
        }
        return QUrl(host + QStringLiteral("/themes.json"));
    }();
    return url;
}

void ThemeStore::loadCache() {
    moveCacheOutOfSettings();
    if (const auto document = cachedDocument()) {
        m_remote = document->valid;
    }
}

void ThemeStore::moveCacheOutOfSettings() {
    const QString key = QString::fromLatin1(cacheKey);
    if (!m_store.contains(key)) {
        return;
    }
    if (const auto legacy = m_store.dictionary(key); legacy && !QFile::exists(m_cache.path())) {
        const QByteArray bytes =
            QJsonDocument(QJsonObject::fromVariantMap(*legacy)).toJson(QJsonDocument::Compact);
        if (const auto document = readCache(bytes)) {
            writeCache(bytes, *document);
        }
    }
    m_store.remove(key);
}

// The cache is read as leniently as it always was: the themes load whatever the version says,
// and a version that is not a whole number reads as none (-1).
std::optional<ThemeStore::Document> ThemeStore::readCache(const QByteArray& bytes) {
    const QJsonDocument json = QJsonDocument::fromJson(bytes);
    if (!json.isObject()) {
        return std::nullopt;
    }
    const QJsonObject root = json.object();
    Document document;
    document.version = std::max<qint64>(root.value(QLatin1String("version")).toInteger(-1), -1);
    const QJsonValue themes = root.value(QLatin1String("themes"));
    if (!themes.isArray()) {
        return document;
    }
    const QJsonArray entries = themes.toArray();
    for (const QJsonValue& entry : entries) {
        if (!entry.isObject()) {
            return document;
        }
    }
    document.themes = entries;
    document.valid = validated(entries, maxThemes);
    return document;
}

std::optional<ThemeStore::Document> ThemeStore::cachedDocument() const {
    const auto bytes = m_cache.read();
    if (!bytes) {
        return std::nullopt;
    }
    return readCache(*bytes);
}

qint64 ThemeStore::cachedVersion() const {
    const auto document = cachedDocument();
    return document ? document->version : -1;
}

void ThemeStore::writeCache(const QByteArray& body, const Document& document) {
    if (body.size() <= maxCacheBytes && document.themes.size() <= maxCachedEntries) {
        m_cache.write(body);
        return;
    }
    // Too large to keep whole: keep the entries that make the themes, each as received, which
    // loads to the very same list.
    QJsonObject reduced{{QStringLiteral("themes"), takenEntries(document.themes, maxThemes)}};
    if (document.version >= 0) {
        reduced.insert(QStringLiteral("version"), document.version);
    }
    if (!m_cache.write(QJsonDocument(reduced).toJson(QJsonDocument::Compact))) {
        // An older cache must not outlive the catalogue it no longer matches.
        m_cache.remove();
    }
}

void ThemeStore::start() {
    refresh(m_feedURL);
    if (m_timer == nullptr) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, [this] { refresh(m_feedURL); });
    }
    m_timer->stop();
    m_timer->start(m_refreshInterval);
}

void ThemeStore::refresh(const QUrl& url, std::function<void(RefreshResult)> done) {
    // Called only while this store lives; `done` may end it, so the signal checks again.
    m_fetcher.fetch(url, {maxBodyBytes, m_requestTimeout}, this,
                    [this, done = std::move(done)](const HttpFetcher::Reply& reply) {
                        const QPointer<ThemeStore> self(this);
                        const RefreshResult result = finish(reply);
                        if (done) {
                            done(result);
                        }
                        if (self != nullptr) {
                            emit self->refreshFinished(result);
                        }
                    });
}

ThemeStore::RefreshResult ThemeStore::finish(const HttpFetcher::Reply& reply) {
    RefreshResult result = RefreshResult::failed;
    const int status = reply.httpStatus.value_or(0);
    if (!reply.tooLarge && !reply.error && reply.httpStatus && status == 200) {
        result = apply(reply.body);
    }
    if (reply.tooLarge) {
        qCWarning(logThemes) << "theme catalogue refresh failed: the answer is too large";
    } else if (reply.error && !reply.httpStatus) {
        qCWarning(logThemes).noquote() << "theme catalogue refresh failed:" << *reply.error;
    } else if (status != 200) {
        qCWarning(logThemes) << "theme catalogue refresh failed: HTTP status" << status;
    } else if (result == RefreshResult::failed) {
        qCWarning(logThemes) << "theme catalogue refresh failed: not a catalogue";
    } else {
        qCDebug(logThemes) << "theme catalogue refreshed, result" << int(result);
    }
    return result;
}

ThemeStore::RefreshResult ThemeStore::apply(const QByteArray& body) {
    const auto document = parse(body);
    if (!document) {
        return RefreshResult::failed;
    }
    if (document->version == cachedVersion()) {
        return RefreshResult::same;
    }
    writeCache(body, *document);
    setRemote(document->valid);
    return RefreshResult::updated;
}

void ThemeStore::setRemote(const QList<Theme>& themes) {
    if (themes == m_remote) {
        return;
    }
    m_remote = themes;
    emit remoteChanged();
}

std::optional<ThemeStore::Document> ThemeStore::parse(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject()) {
        return std::nullopt;
    }
    const QJsonObject root = json.object();
    const QJsonValue version = root.value(QLatin1String("version"));
    const QJsonValue themes = root.value(QLatin1String("themes"));
    if (!version.isDouble() || !themes.isArray()) {
        return std::nullopt;
    }
    // Only a whole number that fits in 64 bits is a version; 2.5 or 1e30 are not.
    constexpr qint64 notInteger = -1;
    const qint64 number = version.toInteger(notInteger);
    if (number < 0) {
        return std::nullopt;
    }
    const QJsonArray entries = themes.toArray();
    for (const QJsonValue& entry : entries) {
        if (!entry.isObject()) {
            return std::nullopt;
        }
    }
    return Document{number, entries, validated(entries, maxThemes)};
}

QList<Theme> ThemeStore::validated(const QJsonArray& entries, int maxCount) {
    QList<Theme> themes;
    forEachTaken(entries, maxCount, [&](const QJsonValue&, Theme theme) { themes.append(theme); });
    return themes;
}

QJsonArray ThemeStore::takenEntries(const QJsonArray& entries, int maxCount) {
    QJsonArray taken;
    forEachTaken(entries, maxCount,
                 [&](const QJsonValue& entry, const Theme&) { taken.append(entry); });
    return taken;
}
