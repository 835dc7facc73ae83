#include "update/UpdateChecker.h"

#include <sodium.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTimer>
#include <QUrlQuery>

#include "BuildConfig.h"
#include "app/Localization.h"
#include "update/BundleInfo.h"
#include "update/UpdateManifest.h"

namespace {

constexpr int kCheckTimeoutMs = 15000;
// The image download may stall for this long before it counts as failed.
constexpr int kDownloadIdleTimeoutMs = 60000;

// What a finished reply amounts to: a transport failure, or an HTTP status (-1 for none).
struct ReplyOutcome {
    std::optional<QString> transportError;
    int status = -1;
};

ReplyOutcome outcomeOf(QNetworkReply& reply) {
    const QVariant statusAttribute = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply.error();
    // Qt reports 4xx and 5xx answers as content and server errors; those are statuses here,
    // while failures below HTTP (connection, TLS, time-out) are transport errors.
    const bool httpLevelError =
        (error >= QNetworkReply::ContentAccessDenied &&
         error <= QNetworkReply::UnknownContentError) ||
        (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
    ReplyOutcome outcome;
    if (error != QNetworkReply::NoError && !(statusAttribute.isValid() && httpLevelError)) {
        outcome.transportError = reply.errorString();
        return outcome;
    }
    outcome.status = statusAttribute.isValid() ? statusAttribute.toInt() : -1;
    return outcome;
}

QString sha256Hex(const QByteArray& bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.constData()),
                       static_cast<unsigned long long>(bytes.size()));
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}

void removeFolder(const QString& path) {
    if (!path.isEmpty()) {
        QDir(path).removeRecursively();
    }
}

}  // namespace

UpdateChecker::Options UpdateChecker::Options::standard() {
    Options options;
    options.serviceHost = QString::fromUtf8(BuildConfig::serviceHost);
    options.publicKeyHex = QString::fromUtf8(BuildConfig::updatePublicKeyHex);
    options.bundlePath = BundleInfo::runningBundlePath();
    return options;
}

UpdateChecker::UpdateChecker(Options options, DefaultsStore& defaults, const Clock& clock,
                             QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_defaults(defaults), m_clock(clock) {
    qRegisterMetaType<UpdateState>();
    if (m_options.currentVersion) {
        m_currentVersion = *m_options.currentVersion;
    } else if (!m_options.bundlePath.isEmpty()) {
        const QString version = BundleInfo::shortVersion(m_options.bundlePath);
        m_currentVersion = version.isEmpty() ? QStringLiteral("0.0.0") : version;
    } else {
        // A build tree has no bundle; the compiled-in version says "-dev" for such builds.
        m_currentVersion = QString::fromUtf8(BuildConfig::version);
    }
    while (m_options.serviceHost.endsWith(QLatin1Char('/'))) {
        m_options.serviceHost.chop(1);
    }
}

UpdateChecker::~UpdateChecker() {
    if (m_installThread) {
        m_installThread->wait();
    }
}

UpdateChecker& UpdateChecker::shared() {
    static UpdateChecker* instance = [] {
        auto* checker = new UpdateChecker(Options::standard());
        // Owned by the application, so it goes before Qt's own teardown.
        checker->setParent(QCoreApplication::instance());
        return checker;
    }();
    return *instance;
}

QUrl UpdateChecker::api() const {
    return QUrl(m_options.serviceHost + QStringLiteral("/api/update/macos"));
}

void UpdateChecker::setState(State state) {
    m_state = std::move(state);
    emit stateChanged(m_state);
}

QNetworkRequest UpdateChecker::makeRequest(const QUrl& url) const {
    QNetworkRequest request(url);
    if (m_options.sslConfiguration) {
        request.setSslConfiguration(*m_options.sslConfiguration);
    }
    return request;
}

void UpdateChecker::checkOnLaunch() {
    if (m_currentVersion == QLatin1String("0.0.0") ||
        m_currentVersion.contains(QLatin1String("dev"))) {
        return;
    }
    if (const std::optional<QDateTime> last = m_defaults.date(kLastCheckKey)) {
        const double elapsed = static_cast<double>(last->msecsTo(m_clock.now())) / 1000.0;
        if (elapsed < kLaunchCheckInterval) {
            return;
        }
    }
    QTimer::singleShot(0, this, &UpdateChecker::check);
}

void UpdateChecker::check() {
    if (m_state.isBusy()) {
        return;
    }
    setState(State::checking());
    m_defaults.set(kLastCheckKey, m_clock.now());

    QUrl url = api();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("version"), m_currentVersion);
    url.setQuery(query);
    QNetworkRequest request = makeRequest(url);
    request.setTransferTimeout(kCheckTimeoutMs);

    QNetworkReply* reply = m_network.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        finishCheck(*reply);
    });
}

void UpdateChecker::finishCheck(QNetworkReply& reply) {
    const ReplyOutcome outcome = outcomeOf(reply);
    if (outcome.transportError) {
        setState(State::failed(*outcome.transportError));
        return;
    }
    if (outcome.status != 200) {
        setState(State::failed(
            AppLanguage::text("检查更新失败（服务暂不可用）", "Update check failed")));
        return;
    }
    setState(UpdateManifest::evaluateResponse(reply.readAll(), m_options.publicKeyHex));
}

QString UpdateChecker::orderedJSON(const QJsonObject& dictionary, const QStringList& keys) {
    return UpdateManifest::orderedJSON(dictionary, keys);
}

bool UpdateChecker::verifySignature(const QString& jsonBody, const QString& sigBase64URL) const {
    return UpdateManifest::verifySignature(jsonBody, sigBase64URL, m_options.publicKeyHex);
}

void UpdateChecker::downloadAndInstall(const Release& release) {
    setState(State::downloading(0.0));
    const QString downloadFolder =
        QDir(m_options.install.temporaryDirectory.isEmpty() ? QDir::tempPath()
                                                            : m_options.install.temporaryDirectory)
            .filePath(QStringLiteral("ClackwaveUpdate-") + BundleInstaller::newUuidText());
    // A folder that cannot be made shows up as the failed write of the image.
    QDir().mkpath(downloadFolder);

    QNetworkRequest request = makeRequest(release.url);
    request.setTransferTimeout(kDownloadIdleTimeoutMs);
    QNetworkReply* reply = m_network.get(request);
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (total <= 0) {
            return;
        }
        setState(State::downloading(static_cast<double>(received) / static_cast<double>(total)));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, release, downloadFolder] {
        reply->disconnect(this);
        reply->deleteLater();
        finishDownload(*reply, release, downloadFolder);
    });
}

void UpdateChecker::fail(const QString& message, const QString& downloadFolder) {
    setState(State::failed(message));
    removeFolder(downloadFolder);
}

void UpdateChecker::finishDownload(QNetworkReply& reply, const Release& release,
                                   const QString& downloadFolder) {
    const ReplyOutcome outcome = outcomeOf(reply);
    if (outcome.transportError) {
        fail(*outcome.transportError, downloadFolder);
        return;
    }
    if (outcome.status != 200) {
        fail(UpdateError::download(QStringLiteral("HTTP ") + QString::number(outcome.status))
                 .errorDescription(),
             downloadFolder);
        return;
    }
    const QByteArray bytes = reply.readAll();
    const QString imagePath = QDir(downloadFolder).filePath(QStringLiteral("Clackwave.dmg"));
    QFile image(imagePath);
    if (!image.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        image.write(bytes) != bytes.size() || !image.flush()) {
        fail(image.errorString(), downloadFolder);
        return;
    }
    image.close();
    if (sha256Hex(bytes) != release.sha256.toLower()) {
        fail(UpdateError::download(
                 AppLanguage::text("安装包校验失败，已中止", "Checksum mismatch — aborted"))
                 .errorDescription(),
             downloadFolder);
        return;
    }

    setState(State::installing());
    const QString version = release.version;
    BundleInstaller installer(m_options.bundlePath, m_options.install);
    if (m_options.bundlePath.isEmpty()) {
        // A build tree has nothing to replace; refuse rather than write next to it.
        finishInstall(UpdateError::needAdmin(), version, downloadFolder);
        return;
    }
    m_installThread.reset(QThread::create([this, installer, imagePath, version, downloadFolder] {
        const std::optional<UpdateError> error = installer.install(imagePath, version);
        QMetaObject::invokeMethod(
            this,
            [this, error, version, downloadFolder] {
                finishInstall(error, version, downloadFolder);
            },
            Qt::QueuedConnection);
    }));
    m_installThread->start();
}

void UpdateChecker::finishInstall(const std::optional<UpdateError>& error, const QString& version,
                                  const QString& downloadFolder) {
    if (m_installThread) {
        m_installThread->wait();
        m_installThread.reset();
    }
    if (error) {
        fail(error->errorDescription(), downloadFolder);
        return;
    }
    setState(State::installed(version));
    removeFolder(downloadFolder);
}

void UpdateChecker::relaunch() {
    const QString executable = m_options.bundlePath.isEmpty()
                                   ? QCoreApplication::applicationFilePath()
                                   : BundleInfo::executablePath(m_options.bundlePath);
    // The new copy waits for this one to go, or the single-instance hand-over would end it.
    QProcess::startDetached(executable, {QStringLiteral("--wait-for-previous")});
    QTimer::singleShot(0, this, [this] {
        if (m_options.quit) {
            m_options.quit();
        } else {
            QCoreApplication::quit();
        }
    });
}
