#pragma once

#include <sys/types.h>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <memory>

// Listens on a local socket file and goes on listening whatever its callers do. Qt's own server
// closes itself and deletes its file when it cannot take a caller (out of descriptors, say), after
// which nobody gets through; here such a caller is turned away and the listener stays.
class LocalListener final : public QObject {
    Q_OBJECT
  public:
    explicit LocalListener(QObject* parent = nullptr);
    // Stops listening and removes the file, unless it has been replaced by someone else's.
    ~LocalListener() override;
    LocalListener(const LocalListener&) = delete;
    LocalListener& operator=(const LocalListener&) = delete;

    // Makes the socket file at `path`, which must not exist, open to this user alone.
    bool listen(const QString& path);
    QString errorString() const { return m_error; }

  signals:
    // A caller's connection, non-blocking; the receiver owns the descriptor.
    void accepted(int descriptor);

  private:
    void acceptAll();

    QString m_path;
    QString m_error;
    int m_fd = -1;
    // Held back so that a caller can still be accepted, and closed, when descriptors run out.
    int m_spareFd = -1;
    ino_t m_inode = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
