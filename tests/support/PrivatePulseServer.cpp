#include "support/PrivatePulseServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <cmath>
#include <cstring>

#include "platform/audio/SoundServerProbe.h"

namespace {

void endChild(QProcess& process) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

}  // namespace

PrivatePulseServer::PrivatePulseServer() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty() || !m_dir.isValid()) {
        m_failure = QStringLiteral("pulseaudio is not installed");
        return;
    }
    const QDir root(m_dir.path());
    root.mkpath(QStringLiteral("run"));
    root.mkpath(QStringLiteral("home"));
    QFile clientConfig(root.filePath(QStringLiteral("client.conf")));
    clientConfig.open(QIODevice::WriteOnly);
    QFile::setPermissions(root.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.remove(QStringLiteral("PULSE_SERVER"));
    environment.remove(QStringLiteral("PULSE_RUNTIME_PATH"));
    environment.remove(QStringLiteral("DISPLAY"));
    // Keep the test server off the user's session bus.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    m_server.setProcessEnvironment(environment);
    m_server.setProgram(program);
    m_server.setArguments({
        QStringLiteral("-n"),
        QStringLiteral("--daemonize=no"),
        QStringLiteral("--exit-idle-time=-1"),
        QStringLiteral("--use-pid-file=no"),
        QStringLiteral("--log-target=stderr"),
        QStringLiteral("--log-level=error"),
        QStringLiteral("-L"),
        QStringLiteral("module-null-sink sink_name=auto_null rate=44100"),
        QStringLiteral("-L"),
        QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socketPath(),
    });
    start();
}

bool PrivatePulseServer::start() {
    m_ready = false;
    m_failure.clear();
    m_server.start();
    if (!m_server.waitForStarted(5000)) {
        m_failure = QStringLiteral("pulseaudio did not start: ") + m_server.errorString();
        return false;
    }
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && m_server.state() == QProcess::Running) {
        if (SoundServerProbe::acceptsConnection(socketPath())) {
            m_ready = true;
            break;
        }
        m_server.waitForFinished(50);
    }
    if (!m_ready) {
        m_failure = QStringLiteral("pulseaudio did not answer on its socket: ") +
                    QString::fromLocal8Bit(m_server.readAllStandardError()).trimmed();
        endChild(m_server);
    }
    return m_ready;
}

void PrivatePulseServer::stop() {
    endChild(m_server);
    m_ready = false;
}

PrivatePulseServer::~PrivatePulseServer() {
    endChild(m_server);
}

QString PrivatePulseServer::socketPath() const {
    return QDir(m_dir.path()).filePath(QStringLiteral("run/native"));
}

QProcessEnvironment PrivatePulseServer::clientEnvironment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QDir root(m_dir.path());
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socketPath());
    environment.insert(QStringLiteral("PULSE_COOKIE"), root.filePath(QStringLiteral("cookie")));
    environment.insert(QStringLiteral("PULSE_CLIENTCONFIG"),
                       root.filePath(QStringLiteral("client.conf")));
    environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       root.filePath(QStringLiteral("home/.config")));
    return environment;
}

void PrivatePulseServer::exportToEnvironment() const {
    const QProcessEnvironment environment = clientEnvironment();
    for (const char* name :
         {"PULSE_SERVER", "PULSE_COOKIE", "PULSE_CLIENTCONFIG", "HOME", "XDG_CONFIG_HOME"}) {
        qputenv(name, environment.value(QString::fromLatin1(name)).toLocal8Bit());
    }
}

MonitorRecorder::MonitorRecorder(const PrivatePulseServer& server, int latencyMilliseconds) {
    m_parec.setProcessEnvironment(server.clientEnvironment());
    m_parec.start(QStringLiteral("parec"),
                  {QStringLiteral("-d"), QStringLiteral("auto_null.monitor"),
                   QStringLiteral("--format=float32le"), QStringLiteral("--rate=44100"),
                   QStringLiteral("--channels=1"), QStringLiteral("--raw"),
                   QStringLiteral("--latency-msec=%1").arg(latencyMilliseconds)});
    m_parec.waitForStarted(5000);
    // The monitor streams silence as soon as it is connected.
    m_parec.waitForReadyRead(3000);
}

MonitorRecorder::~MonitorRecorder() {
    endChild(m_parec);
}

void MonitorRecorder::discard() {
    m_parec.waitForReadyRead(0);
    m_partial += m_parec.readAllStandardOutput();
    // A read may end inside a sample; its first bytes stay, or every later sample is misread.
    m_partial = m_partial.right(m_partial.size() % qsizetype(sizeof(float)));
}

void MonitorRecorder::appendAvailable(std::vector<float>& out) {
    m_partial += m_parec.readAllStandardOutput();
    const qsizetype whole = m_partial.size() / qsizetype(sizeof(float));
    const std::size_t start = out.size();
    out.resize(start + std::size_t(whole));
    std::memcpy(out.data() + start, m_partial.constData(), std::size_t(whole) * sizeof(float));
    m_partial.remove(0, whole * qsizetype(sizeof(float)));
}

std::vector<float> MonitorRecorder::record(int milliseconds) {
    std::vector<float> out;
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        m_parec.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
        appendAvailable(out);
    }
    return out;
}

bool MonitorRecorder::waitForSound(float threshold, int timeoutMilliseconds) {
    const QDeadlineTimer deadline(timeoutMilliseconds);
    std::vector<float> chunk;
    while (!deadline.hasExpired()) {
        m_parec.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
        chunk.clear();
        appendAvailable(chunk);
        for (float value : chunk) {
            if (std::abs(value) > threshold) {
                return true;
            }
        }
    }
    return false;
}
