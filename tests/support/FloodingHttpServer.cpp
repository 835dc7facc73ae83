#include "support/FloodingHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>

namespace {

constexpr qint64 kMostBytes = qint64(1) << 30;
// How often the thread looks whether the test is done with it.
constexpr int kPollMs = 50;

// Waits for `events` (or an error) on `fd`; false once the server is stopping.
bool await(int fd, short events, const std::atomic<bool>& stopping) {
    while (!stopping.load()) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, kPollMs);
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
    return false;
}

}  // namespace

FloodingHttpServer::FloodingHttpServer(QByteArray head, QByteArray filler)
    : m_head(std::move(head)), m_filler(std::move(filler)) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(m_listener, 4) == 0 &&
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        m_port = ntohs(address.sin_port);
    }
    m_thread = std::thread([this] { serve(); });
}

FloodingHttpServer::~FloodingHttpServer() {
    m_stopping = true;
    m_thread.join();
    ::close(m_listener);
}

QUrl FloodingHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

void FloodingHttpServer::serve() {
    if (!await(m_listener, POLLIN, m_stopping)) {
        return;
    }
    const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
        return;
    }
    // The request, up to its blank line; what it asks does not matter.
    QByteArray request;
    while (!request.contains("\r\n\r\n") && await(client, POLLIN, m_stopping)) {
        char buffer[1024];
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) {
            break;
        }
        request.append(buffer, got);
    }
    QByteArray pending = m_head;
    while (!m_hungUp.load()) {
        if (pending.isEmpty() && m_sent.load() < kMostBytes) {
            pending = m_filler;
        }
        if (pending.isEmpty()) {
            // Done sending; only the client's hanging up is left to see.
            char byte = 0;
            if (!await(client, POLLIN, m_stopping)) {
                break;
            }
            const ssize_t got = ::recv(client, &byte, 1, MSG_DONTWAIT);
            m_hungUp = got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR);
            continue;
        }
        if (!await(client, POLLOUT, m_stopping)) {
            break;
        }
        const ssize_t wrote = ::send(client, pending.constData(), size_t(pending.size()),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
        if (wrote < 0) {
            m_hungUp = errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
            continue;
        }
        m_sent += wrote;
        pending.remove(0, wrote);
    }
    ::close(client);
}
