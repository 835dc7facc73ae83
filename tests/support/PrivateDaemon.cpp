#include "support/PrivateDaemon.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QStandardPaths>
#include <csignal>

#include <sys/prctl.h>

PrivateDaemon::PrivateDaemon() {
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

PrivateDaemon::~PrivateDaemon() {
    stop();
}

QString PrivateDaemon::path(const QString& name) const {
    return QDir(m_dir.path()).filePath(name);
}

bool PrivateDaemon::launch(const QString& program, const QStringList& arguments,
                           const std::function<bool()>& answers) {
    m_ready = false;
    m_failure.clear();
    if (!m_dir.isValid() || QStandardPaths::findExecutable(program).isEmpty()) {
        m_failure = program + QStringLiteral(" is not installed");
        return false;
    }
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(5000)) {
        m_failure = program + QStringLiteral(" did not start: ") + m_process.errorString();
        return false;
    }
    const QDeadlineTimer deadline(10'000);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        if (answers()) {
            m_ready = true;
            return true;
        }
        // Output that comes meanwhile is kept for `answers` to read.
        m_process.waitForFinished(50);
    }
    giveUp(program + QStringLiteral(" did not answer: ") +
           QString::fromLocal8Bit(m_process.readAllStandardError()).trimmed());
    return false;
}

void PrivateDaemon::giveUp(const QString& why) {
    m_failure = why;
    stop();
}

void PrivateDaemon::stop() {
    m_ready = false;
    endChild(m_process);
}

void endChild(QProcess& process) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}
