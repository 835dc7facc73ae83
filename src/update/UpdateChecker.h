#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QThread>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "base/Clock.h"
#include "platform/store/SettingsStore.h"
#include "update/BundleInstaller.h"
#include "update/ImageDownload.h"
#include "update/UpdateError.h"
#include "update/UpdateRelease.h"
#include "update/UpdateState.h"

class QNetworkReply;

// Asks the update service whether a newer build exists, accepts only manifests signed with the
// built-in key, and on request downloads, checks and installs the offered release. Lives on
// the main thread; network and tools never block it. Every assignment of `state` is announced.
class UpdateChecker : public QObject {
    Q_OBJECT
    Q_PROPERTY(UpdateState state READ state NOTIFY stateChanged)

  public:
    using State = UpdateState;
    using Release = UpdateRelease;

    static constexpr const char* kLastCheckKey = "clackwave.lastUpdateCheck";
    static constexpr double kLaunchCheckInterval = 72000.0;

    struct Options {
        // Base address of the service, without a trailing slash.
        QString serviceHost;
        QString publicKeyHex;
        // The installed Clackwave.app; empty when running from a build tree.
        QString bundlePath;
        // The running version; when unset it comes from the bundle or the build.
        std::optional<QString> currentVersion;
        BundleInstaller::Settings install;
        // Extra trust for loopback test servers; the system's otherwise.
        std::optional<QSslConfiguration> sslConfiguration;
        // How the application ends after a relaunch.
        std::function<void()> quit;
        // Whole-answer limits for the service and the image; tests shorten them.
        struct Limits {
            int checkTimeoutMilliseconds = 30000;
            qint64 checkAnswerBytes = 64 * 1024;
            ImageDownload::Limits download;
        };
        Limits limits;

        // The compiled-in service, key and version, and the bundle this process runs from.
        static Options standard();
    };

    explicit UpdateChecker(Options options, SettingsStore& defaults,
                           const Clock& clock = SystemClock::instance(), QObject* parent = nullptr);
    ~UpdateChecker() override;

    const State& state() const { return m_state; }
    // The store holding the time of the last check.
    SettingsStore& defaults() const { return m_defaults; }
    QString currentVersion() const { return m_currentVersion; }
    // The endpoint asked for updates.
    QUrl api() const;

    // At most one check per 20 hours, never for a build without a real version.
    void checkOnLaunch();
    // Runs in the background; every outcome lands in `state`.
    void check();
    // Offered only for an available release; ends in installed or failed.
    void downloadAndInstall(const Release& release);
    // Starts the installed application anew and quits this one, whether the start worked or not.
    void relaunch();

    static QString orderedJSON(const QJsonObject& dictionary, const QStringList& keys);
    bool verifySignature(const QString& jsonBody, const QString& sigBase64URL) const;

  signals:
    void stateChanged(const UpdateState& state);

  private:
    void setState(State state);
    QNetworkRequest makeRequest(const QUrl& url) const;
    void finishCheck(QNetworkReply& reply);
    void install(const Release& release, const QString& imagePath, const QString& downloadFolder);
    void finishInstall(const std::optional<UpdateError>& error, const QString& version,
                       const QString& downloadFolder);
    void fail(const QString& message, const QString& downloadFolder);

    Options m_options;
    SettingsStore& m_defaults;
    const Clock& m_clock;
    QString m_currentVersion;
    State m_state;
    QNetworkAccessManager m_network;
    std::unique_ptr<QThread> m_installThread;
    std::unique_ptr<ImageDownload> m_download;
};
