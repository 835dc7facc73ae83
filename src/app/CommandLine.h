#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for. Answering --version or --help, or refusing an option, must
// not need a display or reach a copy that is already running, so this is decided before either.
struct CommandLineRequest {
    enum class Kind { run, version, help, error };
    Kind kind = Kind::run;
    // The text to print for version, help and error (error: one line, without the newline).
    QString text;
    // Started by the updater: wait for the copy being replaced to go first.
    bool waitForPrevious = false;

    // 0 to run on; what the process exits with otherwise.
    int exitCode() const;
};

namespace CommandLine {

// `arguments` as the process got them, the program name first.
CommandLineRequest parse(const QStringList& arguments, const QString& version);

}  // namespace CommandLine
