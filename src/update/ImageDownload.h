#pragma once

#include <sodium.h>

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class QNetworkReply;

// Streams an update image into its file while it arrives: hashed on the way, never held whole in
// memory, and never more of it read than the signed manifest announced. A server that sends
// less than a floor rate over a whole window is given up on, however steadily it drips.
class ImageDownload final : public QObject {
  public:
    struct Limits {
        int windowMilliseconds = 60000;
        qint64 floorBytesPerSecond = 1024;
    };
    struct Expected {
        qint64 size = 0;
        QString sha256;  // hexadecimal, either case
    };
    // No value when the image is complete and its digest matches; otherwise the user's message.
    using Finished = std::function<void(const std::optional<QString>& failure)>;
    using Progress = std::function<void(double fraction)>;

    // Takes over `reply` (its owner stays the network manager; it is aborted on failure).
    ImageDownload(QNetworkReply* reply, QString imagePath, Expected expected, Limits limits,
                  Progress onProgress, Finished onFinished, QObject* parent = nullptr);
    ~ImageDownload() override;

  private:
    void consume();
    void complete();
    void checkRate();
    void end(const std::optional<QString>& failure);
    bool answersWithoutTheImage();

    QPointer<QNetworkReply> m_reply;
    QFile m_file;
    Expected m_expected;
    Limits m_limits;
    Progress m_onProgress;
    Finished m_onFinished;
    QTimer m_rateTimer;
    crypto_hash_sha256_state m_hash{};
    qint64 m_received = 0;
    qint64 m_receivedAtWindowStart = 0;
    bool m_ended = false;
};
