#include "support/XvfbServer.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>

XvfbServer::XvfbServer() {
    // -displayfd makes the server choose a free display and print its number once it accepts
    // connections, so parallel tests never race for a number. Without -noreset the server resets
    // whenever its last client leaves (a setxkbmap run, say), dropping the layout a test just set
    // and refusing whoever connects meanwhile.
    m_server.setProgram(QStringLiteral("Xvfb"));
    m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                           QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp"), QStringLiteral("-noreset")});
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.start();
    if (!m_server.waitForStarted(5000)) {
        m_error = QStringLiteral("Xvfb did not start: ") + m_server.errorString();
        return;
    }
    QByteArray output;
    QDeadlineTimer deadline(10'000);
    while (!output.contains('\n') && !deadline.hasExpired()) {
        if (m_server.state() != QProcess::Running) {
            break;
        }
        m_server.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
        output += m_server.readAllStandardOutput();
    }
    const QByteArray number = output.trimmed();
    bool ok = false;
    number.toInt(&ok);
    if (!ok) {
        m_error = QStringLiteral("Xvfb gave no display number: ") +
                  QString::fromLocal8Bit(m_server.readAllStandardError());
        return;
    }
    m_display = QStringLiteral(":") + QString::fromLatin1(number);
}

XvfbServer::~XvfbServer() {
    if (m_server.state() == QProcess::NotRunning) {
        return;
    }
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

namespace {
QProcessEnvironment clientEnvironment(const QString& display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    return environment;
}
}  // namespace

int XvfbServer::run(const QString& program, const QStringList& arguments, int timeoutMs) const {
    if (!isRunning()) {
        return -1;
    }
    QProcess client;
    client.setProcessEnvironment(clientEnvironment(m_display));
    client.start(program, arguments);
    if (!client.waitForFinished(timeoutMs)) {
        client.kill();
        client.waitForFinished(2000);
        return -1;
    }
    return client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
}

std::unique_ptr<QProcess> XvfbServer::start(const QString& program,
                                            const QStringList& arguments) const {
    auto client = std::make_unique<QProcess>();
    client->setProcessEnvironment(clientEnvironment(m_display));
    client->start(program, arguments);
    client->waitForStarted(5000);
    return client;
}
