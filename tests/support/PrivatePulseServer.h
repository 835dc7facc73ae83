#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <vector>

// A PulseAudio server of the test's own: a null sink named "auto_null" behind a socket in a
// temporary directory, with its own runtime and home directories, so nothing of the user's
// session is touched. The server is a child process, ended by its PID when this object goes.
class PrivatePulseServer {
  public:
    PrivatePulseServer();
    ~PrivatePulseServer();

    PrivatePulseServer(const PrivatePulseServer&) = delete;
    PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;

    bool isRunning() const { return m_server.state() == QProcess::Running && m_ready; }
    // Why the server did not come up.
    QString failure() const { return m_failure; }
    QString socketPath() const;

    // Ends the server (by its PID) and starts it again on the same socket, as a restart or a
    // crash of the user's server would; start() answers whether it is back.
    void stop();
    bool start();

    // Points this process's sound clients at the server; do it before the first sound.
    void exportToEnvironment() const;
    // The environment for a child client (parec) of this server.
    QProcessEnvironment clientEnvironment() const;

  private:
    QTemporaryDir m_dir;
    QProcess m_server;
    bool m_ready = false;
    QString m_failure;
};

// Records the null sink's monitor (what a speaker would have played) as mono float samples
// through `parec`, itself a child process ended by its PID.
class MonitorRecorder {
  public:
    explicit MonitorRecorder(const PrivatePulseServer& server, int latencyMilliseconds = 10);
    ~MonitorRecorder();

    bool isRecording() const { return m_parec.state() == QProcess::Running; }
    // Throws away everything recorded so far.
    void discard();
    // Everything that arrives during the next `milliseconds`.
    std::vector<float> record(int milliseconds);
    // Waits up to `timeoutMilliseconds` for a sample louder than `threshold`; false when none.
    bool waitForSound(float threshold, int timeoutMilliseconds);

  private:
    void appendAvailable(std::vector<float>& out);

    QProcess m_parec;
    QByteArray m_partial;
};
