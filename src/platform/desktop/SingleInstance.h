#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <memory>

// One running copy per user. The first copy listens on a private local socket; a later copy
// finds it, asks it to reopen (which opens the panel) and exits.
class SingleInstance final : public QObject {
    Q_OBJECT
  public:
    // `socketPath` defaults to standardSocketPath().
    explicit SingleInstance(QString socketPath = QString(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR/clackwave.socket, else clackwave.socket in a private folder of ours
    // (mode 0700, checked to be ours) in the temporary folder.
    static QString standardSocketPath();
    // Whether the other end of a connected local socket runs as this user.
    static bool isSameUser(qintptr socketDescriptor);

    enum class Role { primary, secondary, failed };

    // Asks a running copy to reopen; when none answers, becomes the running copy. `secondary`
    // means the message was delivered and this process should exit.
    Role claim(int timeoutMs = 1000);

  signals:
    void reopenRequested();

  private:
    bool sendReopen(int timeoutMs);
    bool listen();
    void acceptConnections();

    QString m_socketPath;
    std::unique_ptr<QLocalServer> m_server;
};
