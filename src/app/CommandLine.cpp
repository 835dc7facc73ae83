#include "app/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

int CommandLineRequest::exitCode() const {
    switch (kind) {
        case Kind::run:
        case Kind::version:
        case Kind::help:
            return 0;
        case Kind::error:
            return 2;  // the usual code for a wrong usage
    }
    return 2;
}

namespace {

// The first argument that names an option the parser does not know, as it was typed.
QString firstUnknownOption(const QStringList& arguments, const QCommandLineParser& parser) {
    const QStringList unknown = parser.unknownOptionNames();
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--")) {
            break;
        }
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            continue;
        }
        const QString name = argument.section(QLatin1Char('='), 0, 0);
        const QString bare = name.mid(name.startsWith(QLatin1String("--")) ? 2 : 1);
        // "-qx" is read as "-q -x": any unknown letter makes the whole word the culprit.
        const bool compacted = !name.startsWith(QLatin1String("--"));
        for (const QString& option : unknown) {
            if (bare == option || (compacted && bare.contains(option))) {
                return name;
            }
        }
    }
    return QLatin1String("--") + unknown.constFirst();
}

}  // namespace

namespace CommandLine {

CommandLineRequest parse(const QStringList& arguments, const QString& version) {
    const QString program = arguments.isEmpty() ? QStringLiteral("clackwave")
                                                : QFileInfo(arguments.constFirst()).fileName();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Clackwave turns typing into light and sound: a strip of animation at "
                       "the screen edge for every key press, with an optional typing sound. It "
                       "lives in the system tray; its panel holds the settings."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption showVersion({QStringLiteral("v"), QStringLiteral("version")},
                                         QStringLiteral("Show the version and exit."));
    QCommandLineOption waitForPrevious(QStringLiteral("wait-for-previous"));
    // Given by the updater when it starts the new copy, not by people.
    waitForPrevious.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(help);
    parser.addOption(showVersion);
    parser.addOption(waitForPrevious);

    CommandLineRequest request;
    if (!parser.parse(arguments)) {
        request.kind = CommandLineRequest::Kind::error;
        // Qt names an unknown option without the dashes the user typed; say it as typed.
        if (!parser.unknownOptionNames().isEmpty()) {
            request.text = QStringLiteral("%1: unknown option '%2' (see %1 --help)")
                               .arg(program, firstUnknownOption(arguments, parser));
            return request;
        }
        // Qt's "Unexpected value after '--x'." made to fit into one line of ours.
        QString error = parser.errorText();
        if (error.endsWith(QLatin1Char('.'))) {
            error.chop(1);
        }
        if (!error.isEmpty()) {
            error[0] = error[0].toLower();
        }
        request.text = QStringLiteral("%1: %2 (see %1 --help)").arg(program, error);
        return request;
    }
    if (!parser.positionalArguments().isEmpty()) {
        request.kind = CommandLineRequest::Kind::error;
        request.text = QStringLiteral("%1: unexpected argument '%2' (see %1 --help)")
                           .arg(program, parser.positionalArguments().constFirst());
        return request;
    }
    if (parser.isSet(help)) {
        request.kind = CommandLineRequest::Kind::help;
        // Qt names the program after the application object, and there is none yet.
        const QString text = parser.helpText();
        request.text = QStringLiteral("Usage: %1 [options]").arg(program) +
                       text.mid(text.indexOf(QLatin1Char('\n')));
        return request;
    }
    if (parser.isSet(showVersion)) {
        request.kind = CommandLineRequest::Kind::version;
        request.text = QStringLiteral("Clackwave %1\n").arg(version);
        return request;
    }
    request.waitForPrevious = parser.isSet(waitForPrevious);
    return request;
}

}  // namespace CommandLine
