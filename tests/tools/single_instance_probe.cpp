// Not a test: one copy of the application as far as the single-instance claim goes. Claims the
// socket given as its argument and prints its role; the running copy then spends STARTUP_MS
// without running its event loop, as the application does while it builds its windows, and then
// stays, answering later copies (printing "reopened" for each), until its standard input closes.
#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <cstdio>

#include "platform/desktop/SingleInstance.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: single_instance_probe SOCKET STARTUP_MS\n", stderr);
        return 2;
    }
    SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    const SingleInstance::Role role = instance.claim();
    const char* names[] = {"primary", "secondary", "failed"};
    std::printf("%s\n", names[static_cast<int>(role)]);
    std::fflush(stdout);
    if (role != SingleInstance::Role::primary) {
        return 0;
    }
    QObject::connect(&instance, &SingleInstance::reopenRequested, &app, [] {
        std::printf("reopened\n");
        std::fflush(stdout);
    });
    QThread::msleep(QByteArray(argv[2]).toULong());
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            QCoreApplication::quit();
        }
    });
    return QCoreApplication::exec();
}
