#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

using Kind = CommandLineRequest::Kind;

struct Case {
    QStringList arguments;  // after the program name
    Kind kind;
    int exitCode;
    bool waitForPrevious;
    QString error = {};  // the whole line, where it is worth pinning
};

class CommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, EachArgumentListGetsItsAnswer) {
    const Case& c = GetParam();
    const CommandLineRequest request = CommandLine::parse(
        QStringList{QStringLiteral("/opt/Clackwave.app/bin/clackwave")} + c.arguments,
        QStringLiteral("1.4.2"));
    EXPECT_EQ(request.kind, c.kind);
    EXPECT_EQ(request.exitCode(), c.exitCode);
    EXPECT_EQ(request.waitForPrevious, c.waitForPrevious);
    switch (c.kind) {
        case Kind::run:
            EXPECT_TRUE(request.text.isEmpty());
            break;
        case Kind::version:
            EXPECT_EQ(request.text, QStringLiteral("Clackwave 1.4.2\n"));
            break;
        case Kind::help:
            EXPECT_TRUE(request.text.startsWith(QStringLiteral("Usage: clackwave [options]")))
                << request.text.toStdString();
            EXPECT_TRUE(request.text.contains(QStringLiteral("--version")));
            // The updater's own switch is not offered to people.
            EXPECT_FALSE(request.text.contains(QStringLiteral("wait-for-previous")));
            break;
        case Kind::error:
            EXPECT_FALSE(request.text.contains(QLatin1Char('\n'))) << request.text.toStdString();
            EXPECT_TRUE(request.text.startsWith(QStringLiteral("clackwave: ")))
                << request.text.toStdString();
            EXPECT_TRUE(request.text.contains(
                c.arguments.constLast().section(QLatin1Char('='), 0, 0).remove(QLatin1Char('-'))))
                << request.text.toStdString();
            if (!c.error.isEmpty()) {
                EXPECT_EQ(request.text, c.error);
            }
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        Case{{}, Kind::run, 0, false},
        Case{{QStringLiteral("--wait-for-previous")}, Kind::run, 0, true},
        Case{{QStringLiteral("--version")}, Kind::version, 0, false},
        Case{{QStringLiteral("-v")}, Kind::version, 0, false},
        Case{{QStringLiteral("--help")}, Kind::help, 0, false},
        Case{{QStringLiteral("-h")}, Kind::help, 0, false},
        // Help wins over everything else asked for with it.
        Case{{QStringLiteral("--version"), QStringLiteral("--help")}, Kind::help, 0, false},
        // An unknown option is named as typed, dashes and all.
        Case{{QStringLiteral("--frobnicate")},
             Kind::error,
             2,
             false,
             QStringLiteral("clackwave: unknown option '--frobnicate' (see clackwave --help)")},
        Case{{QStringLiteral("--bogus=1")},
             Kind::error,
             2,
             false,
             QStringLiteral("clackwave: unknown option '--bogus' (see clackwave --help)")},
        Case{{QStringLiteral("--version"), QStringLiteral("-hq")},
             Kind::error,
             2,
             false,
             QStringLiteral("clackwave: unknown option '-hq' (see clackwave --help)")},
        Case{{QStringLiteral("--version=3")}, Kind::error, 2, false},
        Case{{QStringLiteral("-x")},
             Kind::error,
             2,
             false,
             QStringLiteral("clackwave: unknown option '-x' (see clackwave --help)")},
        Case{{QStringLiteral("--version"), QStringLiteral("stray")}, Kind::error, 2, false}));

}  // namespace
