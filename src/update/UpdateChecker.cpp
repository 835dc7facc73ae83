#include "update/UpdateChecker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTimer>
#include <QUrlQuery>

#include "BuildConfig.h"
#include "base/Localization.h"
#include "base/Logging.h"
#include "update/BundleInfo.h"
#include "update/ReplyOutcome.h"
#include "update/UpdateManifest.h"

namespace {

QString checkFailedText() {
    return AppLanguage::text("检查更新失败（服务暂不可用）", "Update check failed");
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

UpdateChecker::UpdateChecker(Options options, SettingsStore& defaults, const Clock& clock,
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

QUrl UpdateChecker::api() const {
    return QUrl(m_options.serviceHost + QStringLiteral("/api/update/macos"));
}

void UpdateChecker::setState(State state) {
    if (state.kind == State::Kind::failed) {
        // What failed is told by what was running: the check, the download or the install.
        const char* step = m_state.kind == State::Kind::downloading  ? "download"
                           : m_state.kind == State::Kind::installing ? "install"
                                                                     : "check";
        qCWarning(logUpdate).noquote() << "update" << step << "failed:" << state.text;
    } else if (state.kind != m_state.kind) {
        qCDebug(logUpdate) << "state" << int(state.kind);
    }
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
    QNetworkReply* reply = m_network.get(makeRequest(url));
    const qint64 cap = m_options.limits.checkAnswerBytes;
    // Qt holds no more than this for us, so an endless answer costs no memory before it is cut.
    reply->setReadBufferSize(cap + 1);
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    const auto giveUp = [this, reply, deadline](const QString& message) {
        deadline->stop();
        reply->disconnect(this);
        // Deleting the running reply drops the connection.
        reply->deleteLater();
        setState(State::failed(message));
    };
    const auto refuseIfTooLong = [reply, cap, giveUp] {
        // A refusal's body is of no interest, whatever its size.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && status.toInt() >= 400) {
            giveUp(checkFailedText());
            return;
        }
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (reply->bytesAvailable() > cap ||
            (announced.isValid() && announced.toLongLong() > cap)) {
            giveUp(UpdateManifest::malformedResponse());
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, refuseIfTooLong);
    connect(reply, &QNetworkReply::readyRead, this, refuseIfTooLong);
    connect(deadline, &QTimer::timeout, this, [giveUp] { giveUp(requestTimedOutText()); });
    connect(reply, &QNetworkReply::finished, this, [this, reply, deadline] {
        deadline->stop();
        reply->deleteLater();
        finishCheck(*reply);
    });
    deadline->start(m_options.limits.checkTimeoutMilliseconds);
}

void UpdateChecker::finishCheck(QNetworkReply& reply) {
    const ReplyOutcome outcome = ReplyOutcome::of(reply);
    if (outcome.transportError) {
        setState(State::failed(*outcome.transportError));
        return;
    }
    if (outcome.status != 200) {
        setState(State::failed(checkFailedText()));
        return;
    }
    if (reply.bytesAvailable() > m_options.limits.checkAnswerBytes) {
        setState(State::failed(UpdateManifest::malformedResponse()));
        return;
    }
    setState(UpdateManifest::evaluateResponse(reply.readAll(), m_options.publicKeyHex,
                                              m_currentVersion));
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

    const QString imagePath = QDir(downloadFolder).filePath(QStringLiteral("Clackwave.dmg"));
    m_download = std::make_unique<ImageDownload>(
        m_network.get(makeRequest(release.url)), imagePath,
        ImageDownload::Expected{release.size, release.sha256}, m_options.limits.download,
        [this](double fraction) { setState(State::downloading(fraction)); },
        [this, release, imagePath, downloadFolder](const std::optional<QString>& failure) {
            // Called from inside the download; it goes once control is back in the event loop.
            m_download.release()->deleteLater();
            if (failure) {
                fail(*failure, downloadFolder);
                return;
            }
            install(release, imagePath, downloadFolder);
        });
}

void UpdateChecker::fail(const QString& message, const QString& downloadFolder) {
    setState(State::failed(message));
    removeFolder(downloadFolder);
}

void UpdateChecker::install(const Release& release, const QString& imagePath,
                            const QString& downloadFolder) {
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
