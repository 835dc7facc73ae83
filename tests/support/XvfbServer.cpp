#include "support/XvfbServer.h"

#include <QProcessEnvironment>

XvfbServer::XvfbServer() {
    // -displayfd makes the server choose a free display and print its number once it accepts
    // connections, so parallel tests never race for a number. Without -noreset the server resets
    // whenever its last client leaves (a setxkbmap run, say), dropping the layout a test just set
    // and refusing whoever connects meanwhile.
    QByteArray output;
    const bool started =
        launch(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp"), QStringLiteral("-noreset")},
               [this, &output] {
                   output += process().readAllStandardOutput();
                   return output.contains('\n');
               });
    if (!started) {
        return;
    }
    bool numbered = false;
    output.trimmed().toInt(&numbered);
    if (!numbered) {
        giveUp(QStringLiteral("Xvfb gave no display number: ") + QString::fromLatin1(output));
        return;
    }
    m_display = QStringLiteral(":") + QString::fromLatin1(output.trimmed());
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
