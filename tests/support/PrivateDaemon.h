#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

// Ends a child process by its PID: asked to end first, killed if it does not.
void endChild(QProcess& process);

// A daemon of one test's own (a sound server, an X server, a message bus): a child process with
// a temporary folder of its own, waited for until it answers, and ended by its PID, never by
// name. It goes with the test process too when that dies without cleaning up.
class PrivateDaemon {
  public:
    virtual ~PrivateDaemon();
    PrivateDaemon(const PrivateDaemon&) = delete;
    PrivateDaemon& operator=(const PrivateDaemon&) = delete;

    bool isRunning() const { return m_ready && m_process.state() == QProcess::Running; }
    // Why the daemon did not come up.
    QString failure() const { return m_failure; }
    // Ends the daemon (by its PID).
    void stop();

  protected:
    PrivateDaemon();

    // The daemon's own folder, and a path inside it.
    QString directory() const { return m_dir.path(); }
    QString path(const QString& name) const;
    // Set the environment here before launching; the output is the daemon's to read.
    QProcess& process() { return m_process; }
    // Starts the daemon and waits until `answers` (asked again and again) says it serves;
    // false, with failure() saying why, when it did not start or never answered: it is ended
    // then.
    bool launch(const QString& program, const QStringList& arguments,
                const std::function<bool()>& answers);
    // Ends a daemon that answered but not as it should.
    void giveUp(const QString& why);

  private:
    QTemporaryDir m_dir;
    QProcess m_process;
    bool m_ready = false;
    QString m_failure;
};
