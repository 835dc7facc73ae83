#include "platform/desktop/LocalListener.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QFile>
#include <QTimer>
#include <cerrno>
#include <cstring>

namespace {

constexpr int kPauseAfterFailureMs = 100;
constexpr int kBatch = 64;

int openSpare() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

}  // namespace

LocalListener::LocalListener(QObject* parent) : QObject(parent), m_spareFd(openSpare()) {}

LocalListener::~LocalListener() {
    m_notifier.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
        const QByteArray name = QFile::encodeName(m_path);
        struct stat info {};
        if (::lstat(name.constData(), &info) == 0 && info.st_ino == m_inode) {
            ::unlink(name.constData());
        }
    }
    if (m_spareFd >= 0) {
        ::close(m_spareFd);
    }
}

bool LocalListener::listen(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || name.size() >= qsizetype(sizeof(address.sun_path))) {
        m_error = QStringLiteral("the socket path is too long");
        return false;
    }
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    struct stat info {};
    // The folder is private already; the file's own mode is the second lock on the door.
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::chmod(name.constData(), S_IRWXU) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
        ::lstat(name.constData(), &info) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    m_path = path;
    m_fd = fd;
    m_inode = info.st_ino;
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &LocalListener::acceptAll);
    return true;
}

void LocalListener::acceptAll() {
    // A bounded batch at a time, so that callers arriving without end cannot keep the event loop
    // from everything else; those left waiting wake us again at once.
    for (int batch = 0; batch < kBatch; ++batch) {
        const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client >= 0) {
            emit accepted(client);
            continue;
        }
        int error = errno;
        if (error == EINTR || error == ECONNABORTED) {
            continue;
        }
        if ((error == EMFILE || error == ENFILE) && m_spareFd >= 0) {
            // Out of descriptors: the spare one makes room to take the caller and hang up, so
            // it does not sit in the queue waking us forever.
            ::close(m_spareFd);
            const int turnedAway = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            error = errno;
            if (turnedAway >= 0) {
                ::close(turnedAway);
            }
            m_spareFd = openSpare();
            if (turnedAway >= 0) {
                continue;
            }
        }
        if (error != EAGAIN && error != EWOULDBLOCK) {
            // Nothing to be done about it this moment; a caller left waiting would wake us
            // at once, again and again, so look again a little later.
            m_notifier->setEnabled(false);
            QTimer::singleShot(kPauseAfterFailureMs, this,
                               [this] { m_notifier->setEnabled(true); });
        }
        return;
    }
}
