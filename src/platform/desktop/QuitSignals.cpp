#include "platform/desktop/QuitSignals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <csignal>
#include <vector>

namespace {
// Written from the signal handler, read on the main thread: the only thing a handler may do.
int g_signalPipe[2] = {-1, -1};

void onSignal(int signalNumber) {
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

// Ours whatever was there before, as they always were.
constexpr int kAlwaysOurs[] = {SIGTERM, SIGINT, SIGHUP};

// The other signals whose default action ends the process. The faults (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGABRT, SIGSYS, SIGTRAP) are not among them: after one of those the process cannot be
// trusted to save anything, and debuggers and sanitizers want them as they are.
std::vector<int> otherEndingSignals() {
    std::vector<int> numbers = {
        SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,
#ifdef SIGPWR
        SIGPWR,
#endif
#ifdef SIGSTKFLT
        SIGSTKFLT,
#endif
    };
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
        numbers.push_back(number);
    }
    return numbers;
}

// What each signal did before we took it, given back when we let go.
struct sigaction g_previous[NSIG];
bool g_taken[NSIG] = {};

void take(int signalNumber, const struct sigaction& action) {
    if (::sigaction(signalNumber, &action, &g_previous[signalNumber]) == 0) {
        g_taken[signalNumber] = true;
    }
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    ::signal(SIGPIPE, SIG_IGN);
    if (g_signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) {
        return;
    }
    for (int fd : g_signalPipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    m_notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &QuitSignals::readSignal);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kAlwaysOurs) {
        take(signalNumber, action);
    }
    // One that someone set up before us (a profiler's SIGPROF, a launcher that ignores SIGUSR1)
    // stays theirs.
    for (int signalNumber : otherEndingSignals()) {
        struct sigaction current {};
        if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
            (current.sa_flags & SA_SIGINFO) == 0) {
            take(signalNumber, action);
        }
    }
}

QuitSignals::~QuitSignals() {
    if (!m_notifier) {
        return;
    }
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        if (g_taken[signalNumber]) {
            ::sigaction(signalNumber, &g_previous[signalNumber], nullptr);
            g_taken[signalNumber] = false;
        }
    }
    m_notifier.reset();
    ::close(g_signalPipe[0]);
    ::close(g_signalPipe[1]);
    g_signalPipe[0] = g_signalPipe[1] = -1;
}

void QuitSignals::readSignal() {
    unsigned char byte = 0;
    while (::read(g_signalPipe[0], &byte, 1) == 1) {
        emit quitRequested(byte);
    }
}
