#include "update/ToolRunner.h"

#include <QProcess>

#include "base/Localization.h"

std::optional<UpdateError> ToolRunner::run(const QString& toolPath, const QStringList& arguments,
                                           QByteArray* standardOutput) const {
    QProcess process;
    process.setProgram(toolPath);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    if (standardOutput == nullptr) {
        process.setStandardOutputFile(QProcess::nullDevice());
    }
    process.setStandardErrorFile(QProcess::nullDevice());

    process.start();
    if (!process.waitForStarted(-1)) {
        return UpdateError::install(process.errorString());
    }
    if (!process.waitForFinished(m_timeouts.runMs)) {
        process.terminate();
        if (!process.waitForFinished(m_timeouts.killGraceMs)) {
            process.kill();
            process.waitForFinished(-1);
        }
        return UpdateError::install(toolPath + AppLanguage::text(" 执行超时", " timed out"));
    }
    if (standardOutput != nullptr) {
        *standardOutput = process.readAllStandardOutput();
    }
    // After a signal the exit code holds the signal's number, as the status would.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return UpdateError::install(toolPath + QStringLiteral(" exited ") +
                                    QString::number(process.exitCode()));
    }
    return std::nullopt;
}
