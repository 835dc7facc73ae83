#include "support/XvfbServer.h"

#include <QFile>
#include <QList>
#include <QProcessEnvironment>
#include <optional>

namespace {

// CLACKWAVE_TEST_DISPLAYS ("140-149") keeps the tests' X servers to those displays, on a machine
// shared with others; empty without it.
QList<int> allowedDisplays() {
    const QStringList range = qEnvironmentVariable("CLACKWAVE_TEST_DISPLAYS").split(u'-');
    bool firstOk = false;
    bool lastOk = false;
    const int first = range.value(0).toInt(&firstOk);
    const int last = range.value(1).toInt(&lastOk);
    QList<int> displays;
    for (int display = first; range.size() == 2 && firstOk && lastOk && display <= last;
         ++display) {
        displays.append(display);
    }
    return displays;
}

}  // namespace

XvfbServer::XvfbServer() {
    // -displayfd makes the server print its display number once it accepts connections; without
    // a number of ours it chooses a free one itself, so parallel tests never race for a number.
    // Without -noreset the server resets whenever its last client leaves (a setxkbmap run, say),
    // dropping the layout a test just set and refusing whoever connects meanwhile.
    const QStringList options = {QStringLiteral("-displayfd"),  QStringLiteral("1"),
                                 QStringLiteral("-screen"),     QStringLiteral("0"),
                                 QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                 QStringLiteral("tcp"),         QStringLiteral("-noreset")};
    QList<std::optional<int>> tries;
    for (const int display : allowedDisplays()) {
        // Taken ones fail to start anyway; these are not even tried.
        if (!QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display))) {
            tries.append(display);
        }
    }
    if (tries.isEmpty()) {
        tries.append(std::nullopt);
    }
    for (const std::optional<int>& display : tries) {
        QByteArray output;
        const QStringList arguments =
            display ? QStringList{QStringLiteral(":%1").arg(*display)} + options : options;
        const bool started = launch(QStringLiteral("Xvfb"), arguments, [this, &output] {
            output += process().readAllStandardOutput();
            return output.contains('\n');
        });
        if (!started) {
            continue;
        }
        bool numbered = false;
        output.trimmed().toInt(&numbered);
        if (!numbered) {
            giveUp(QStringLiteral("Xvfb gave no display number: ") + QString::fromLatin1(output));
            return;
        }
        m_display = QStringLiteral(":") + QString::fromLatin1(output.trimmed());
        return;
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
