#pragma once

#include <QObject>
#include <QString>
#include <memory>

class LocalListener;

// One running copy per user. The running copy holds a lock on a file beside its socket (flock,
// which the system lets go of when the process ends, however it ends) and listens on a private
// local socket; a later copy finds the lock taken, asks the running copy to reopen (which opens
// the panel) and exits. Taking the lock is the one atomic step, so of copies started at once
// exactly one runs, and a socket is only ever removed by the holder of the lock.
class SingleInstance final : public QObject {
    Q_OBJECT
  public:
    // `socketPath` defaults to standardSocketPath().
    explicit SingleInstance(QString socketPath = QString(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR/clackwave.socket when that folder is ours with mode 0700, else
    // clackwave.socket in a private folder of ours (mode 0700, checked to be ours) in the
    // temporary folder.
    static QString standardSocketPath();
    // Whether the other end of a connected local socket runs as this user.
    static bool isSameUser(qintptr socketDescriptor);

    enum class Role { primary, secondary, failed };

    // Becomes the running copy when no other one holds the lock; otherwise asks the running copy
    // to reopen. `secondary` means another copy runs and this process should exit. A copy that
    // replaces one quitting (after an update) waits up to `waitForPreviousMs` for its lock.
    // `failed`: no lock could be made at all (the folder is not writable); the caller runs on.
    Role claim(int timeoutMs = 1000, int waitForPreviousMs = 0);
    QString lockPath() const { return m_socketPath + QStringLiteral(".lock"); }

  signals:
    void reopenRequested();

  private:
    enum class Lock { taken, heldByOther, unavailable };
    Lock takeLock(int waitMs);
    bool sendReopen(int timeoutMs, bool waitForListener);
    bool listen(bool ownLock);
    void answer(int descriptor);

    QString m_socketPath;
    std::unique_ptr<LocalListener> m_listener;
    int m_callers = 0;
    int m_lockFd = -1;
};
