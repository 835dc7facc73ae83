#pragma once

#include <QProcess>
#include <QString>
#include <vector>

#include "support/PrivateDaemon.h"

// A PulseAudio server of the test's own: a null sink named "auto_null" behind a socket in a
// temporary directory, with its own runtime and home directories, so nothing of the user's
// session is touched.
class PrivatePulseServer final : public PrivateDaemon {
  public:
    PrivatePulseServer();

    QString socketPath() const;

    // Starts the server again on the same socket after stop(), as a restart or a crash of the
    // user's server would; answers whether it is back.
    bool start();

    // Points this process's sound clients at the server; do it before the first sound.
    void exportToEnvironment() const;
    // The environment for a child client (parec) of this server.
    QProcessEnvironment clientEnvironment() const;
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
