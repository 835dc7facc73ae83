#include "support/PrivatePulseServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <cmath>
#include <cstring>

#include "platform/audio/SoundServerProbe.h"

PrivatePulseServer::PrivatePulseServer() {
    const QDir root(directory());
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
    process().setProcessEnvironment(environment);
    start();
}

bool PrivatePulseServer::start() {
    return launch(
        QStringLiteral("pulseaudio"),
        {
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
        },
        [this] { return SoundServerProbe::acceptsConnection(socketPath()); });
}

QString PrivatePulseServer::socketPath() const {
    return path(QStringLiteral("run/native"));
}

QProcessEnvironment PrivatePulseServer::clientEnvironment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QDir root(directory());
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
    // Nothing read yet leaves an empty vector without storage, which memcpy may not be given.
    if (whole == 0) {
        return;
    }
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
