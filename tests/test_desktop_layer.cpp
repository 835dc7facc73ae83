#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <array>
#include <csignal>
#include <cstring>
#include <vector>

#include "model/AnimationStyle.h"
#include "model/SoundStyle.h"
#include "platform/desktop/LaunchAtLogin.h"
#include "platform/desktop/QuitSignals.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/shell/MenuLook.h"
#include "platform/shell/Symbols.h"
#include "platform/shell/ToolTipLook.h"
#include "platform/shell/TrayPanelWindow.h"
#include "platform/shell/UiFonts.h"
#include "settings/SettingsView.h"
#include "share/SharePickers.h"

namespace {

// Symbol names written in the sources: every dotted literal ("speaker.wave.2") that is not a
// preference key or a file name, and every literal on a line (or after one) that speaks of an
// icon or a symbol. A name added anywhere is checked without touching this test.
QStringList symbolNamesInSources() {
    static const QRegularExpression literal(
        QStringLiteral("\"([a-z][a-z0-9]*(?:\\.[a-z0-9]+)*)\""));
    static const QRegularExpression hint(QStringLiteral("icon|symbol|Symbol"));
    static const QRegularExpression notSymbol(
        QStringLiteral("^(clackwave|org|com)\\.|\\.(json|desktop|socket|svg|png|app)$"));
    QStringList names;
    QDirIterator files(QStringLiteral(CLACKWAVE_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].trimmed().startsWith(QLatin1String("//"))) {
                continue;
            }
            const bool nearHint = lines[i].contains(hint) || (i > 0 && lines[i - 1].contains(hint));
            for (const QRegularExpressionMatch& match : literal.globalMatch(lines[i])) {
                const QString name = match.captured(1);
                if (name.contains(u'.') ? !name.contains(notSymbol) : nearHint) {
                    names.append(name);
                }
            }
        }
    }
    EXPECT_GT(names.size(), 40);  // the scan found the sources
    names.removeDuplicates();
    return names;
}

// Every symbol name the interface draws must have a glyph that the font really contains;
// a missing one would silently show an empty box.
TEST(Symbols, EveryNameInUseHasAGlyphInTheFont) {
    QStringList names = {"waveform",
                         "waveform.slash",
                         "waveform.badge",
                         "waveform.slash.badge",
                         "sparkles",
                         "command",
                         "slider.horizontal.3",
                         "keyboard",
                         "keyboard.badge.ellipsis",
                         "power",
                         "arrow.counterclockwise",
                         "arrow.down.circle.fill",
                         "checkmark",
                         "checkmark.circle.fill",
                         "xmark.circle.fill",
                         "doc.on.doc",
                         "square.and.arrow.down",
                         "square.and.arrow.up",
                         "text.bubble",
                         "speaker.wave.1",
                         "arrow.up.and.down",
                         "arrow.left.and.right",
                         "arrow.left.arrow.right",
                         "chart.bar.fill",
                         "dot.radiowaves.forward",
                         "waveform.path",
                         "music.note",
                         "sparkle",
                         "camera.macro",
                         "leaf.fill",
                         "bubble.left.and.bubble.right.fill",
                         "pawprint.fill"};
    for (SoundStyle sound : SoundStyles::allCases) {
        names.append(symbolName(sound));
    }
    for (SettingsView::Tab tab : SettingsView::allTabs) {
        names.append(SettingsView::icon(tab));
    }
    for (AnimationStyle style : AnimationStyles::allCases) {
        names.append(StyleChip::symbolName(style));
    }
    names.append(symbolNamesInSources());
    const QRawFont raw = QRawFont::fromFont(Symbols::font(24));
    ASSERT_TRUE(raw.isValid());
    for (const QString& name : names) {
        ASSERT_TRUE(Symbols::exists(name)) << name.toStdString();
        const QString text = Symbols::glyph(name);
        ASSERT_EQ(text.size(), 1) << name.toStdString();
        EXPECT_TRUE(raw.supportsCharacter(text.at(0))) << name.toStdString();
    }
    EXPECT_FALSE(Symbols::exists("no.such.symbol"));
    EXPECT_FALSE(Symbols::exists(""));
    EXPECT_TRUE(Symbols::glyph("no.such.symbol").isEmpty());
}

int inkedPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 64 ? 1 : 0;
        }
    }
    return count;
}

TEST(Symbols, ModifiersChangeTheDrawingWithoutClearingTheBackground) {
    const auto draw = [](const QString& name) {
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        Symbols::paint(painter, QRectF(0, 0, 48, 48), name, Qt::white);
        return image;
    };
    const QImage plain = draw("waveform");
    const QImage slashed = draw("waveform.slash");
    const QImage badged = draw("waveform.badge");
    EXPECT_GT(inkedPixels(plain), 100);
    EXPECT_NE(plain, slashed);
    EXPECT_NE(plain, badged);
    // The badge dot sits in the top-right corner, where the plain glyph has no ink.
    EXPECT_GT(qAlpha(badged.pixel(44, 4)), 128);

    QImage onBlue(48, 48, QImage::Format_ARGB32_Premultiplied);
    onBlue.fill(Qt::blue);
    QPainter painter(&onBlue);
    Symbols::paint(painter, QRectF(0, 0, 48, 48), "waveform.slash.badge", Qt::white);
    painter.end();
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            ASSERT_EQ(qAlpha(onBlue.pixel(x, y)), 255) << x << "," << y;
        }
    }
}

class SingleInstanceTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString socket() const { return dir.filePath("clackwave.socket"); }

    // A second copy's claim, which blocks while it waits for an answer, on a thread of its own.
    // With `answering`, this thread runs the event loop meanwhile, as a running copy does.
    SingleInstance::Role claimFromAnotherCopy(int timeoutMs, bool answering) {
        std::atomic<int> role{-1};
        std::thread second([&] {
            SingleInstance other(socket());
            role = static_cast<int>(other.claim(timeoutMs));
        });
        if (answering) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return role.load() != -1; }, timeoutMs + 2000));
        }
        second.join();
        return static_cast<SingleInstance::Role>(role.load());
    }
};

TEST_F(SingleInstanceTest, SecondClaimAsksTheFirstToReopen) {
    SingleInstance first(socket());
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);

    EXPECT_EQ(claimFromAnotherCopy(3000, true), SingleInstance::Role::secondary);
    EXPECT_EQ(reopened.count(), 1);
}

TEST_F(SingleInstanceTest, LeftOverSocketFileOfADeadCopyIsTakenOver) {
    QFile stale(socket());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    SingleInstance instance(socket());
    EXPECT_EQ(instance.claim(200), SingleInstance::Role::primary);
}

TEST_F(SingleInstanceTest, ACopyStartedWhileTheFirstIsBusyStandsDownAndLeavesItsSocket) {
    SingleInstance first(socket());
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);

    // The first copy is still starting up and does not answer.
    EXPECT_EQ(claimFromAnotherCopy(300, false), SingleInstance::Role::secondary);

    // Its socket is still there and still its own.
    QLocalSocket client;
    client.connectToServer(socket());
    ASSERT_TRUE(client.waitForConnected(1000));
    client.write("reopen\n");
    client.flush();
    QTRY_VERIFY_WITH_TIMEOUT(reopened.count() >= 1, 5000);
}

TEST_F(SingleInstanceTest, ManyCopiesStartedAtOnceLeaveExactlyOneRunning) {
    constexpr int kRounds = 4;
    constexpr int kCopies = 12;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::unique_ptr<QProcess>> copies;
        for (int i = 0; i < kCopies; ++i) {
            copies.push_back(std::make_unique<QProcess>());
            // In every other round the running copy is busy starting up for a while, as the
            // application is while it builds its windows, and answers nobody meanwhile.
            const QString startupMs = round % 2 == 0 ? "1500" : "0";
            copies.back()->start(QStringLiteral(SINGLE_INSTANCE_PROBE), {socket(), startupMs});
        }
        QProcess* running = nullptr;
        int secondaries = 0;
        for (auto& copy : copies) {
            while (!copy->canReadLine() && copy->waitForReadyRead(30'000)) {
            }
            const QByteArray role = copy->readLine().trimmed();
            if (role == "primary") {
                EXPECT_EQ(running, nullptr) << "two copies run";
                running = copy.get();
            } else if (role == "secondary") {
                ++secondaries;
            } else {
                ADD_FAILURE() << "role: " << role.toStdString()
                              << copy->readAllStandardError().toStdString();
            }
        }
        EXPECT_NE(running, nullptr);
        EXPECT_EQ(secondaries, kCopies - 1);
        // Each round begins with the lock and socket files of the one before.
        for (auto& copy : copies) {
            copy->closeWriteChannel();
            EXPECT_TRUE(copy->waitForFinished(30'000));
        }
    }
}

TEST_F(SingleInstanceTest, StrangersAreNotTakenForAReopen) {
    SingleInstance first(socket());
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    // Half a line, or nothing at all, is given up on after a short wait.
    for (const QByteArray& message : {QByteArray("open\n"), QByteArray("reopen now\n"),
                                      QByteArray(200, 'x'), QByteArray("reopen"), QByteArray()}) {
        QLocalSocket client;
        client.connectToServer(socket());
        ASSERT_TRUE(client.waitForConnected(1000));
        client.write(message);
        client.flush();
        // The copy hangs up once it has read and refused the message.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return client.state() == QLocalSocket::UnconnectedState; }, 5000))
            << message.left(20).toStdString();
    }
    EXPECT_EQ(reopened.count(), 0);
}

// Callers that connect and say nothing, more of them than a desktop lets a process hold
// descriptors, neither close the running copy's socket nor keep a later copy from reaching it.
TEST_F(SingleInstanceTest, AFloodOfSilentCallersLeavesTheRunningCopyReachable) {
    constexpr int kCallers = 1100;
    rlimit ours{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &ours), 0);
    if (ours.rlim_max < kCallers + 100) {
        GTEST_SKIP() << "cannot hold " << kCallers << " descriptors";
    }
    ours.rlim_cur = ours.rlim_max;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &ours), 0);
    const auto readLine = [](QProcess& process) {
        while (!process.canReadLine() && process.waitForReadyRead(30'000)) {
        }
        return process.readLine().trimmed();
    };

    QProcess first;
    // A desktop session's usual limit, which the copy would reach long before the callers end.
    first.setChildProcessModifier([] {
        const rlimit usual{1024, 1024};
        ::setrlimit(RLIMIT_NOFILE, &usual);
    });
    first.start(QStringLiteral(SINGLE_INSTANCE_PROBE), {socket(), "0"});
    ASSERT_EQ(readLine(first), "primary");

    const QByteArray name = QFile::encodeName(socket());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    std::vector<pollfd> callers;
    for (int i = 0; i < kCallers; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        const timeval patience{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
        callers.push_back({fd, POLLIN, 0});
        EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
            << "caller " << i << ": " << std::strerror(errno);
    }
    // Each is hung up on: at once past the first few, the rest once their moment is up.
    int hungUp = 0;
    QDeadlineTimer deadline(60'000);
    while (hungUp < kCallers && !deadline.hasExpired()) {
        ::poll(callers.data(), callers.size(), 1000);
        for (pollfd& caller : callers) {
            if (caller.fd >= 0 && (caller.revents & (POLLIN | POLLHUP)) != 0) {
                ++hungUp;
                // A negative descriptor is left out of the next poll.
                caller.fd = ~caller.fd;
            }
        }
    }
    EXPECT_EQ(hungUp, kCallers);
    EXPECT_TRUE(QFileInfo::exists(socket()));

    QProcess second;
    second.start(QStringLiteral(SINGLE_INSTANCE_PROBE), {socket(), "0"});
    EXPECT_EQ(readLine(second), "secondary");
    EXPECT_EQ(readLine(first), "reopened");
    for (const pollfd& caller : callers) {
        ::close(caller.fd >= 0 ? caller.fd : ~caller.fd);
    }
    first.closeWriteChannel();
    EXPECT_TRUE(first.waitForFinished(30'000));
    EXPECT_TRUE(second.waitForFinished(30'000));
}

// With no runtime folder the socket goes to the shared temporary folder, where anyone could put
// a name first; it must sit in a folder that is ours alone.
class SingleInstancePathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = {qgetenv("XDG_RUNTIME_DIR"), qgetenv("TMPDIR"), qgetenv("CLACKWAVE_CACHE_DIR")};
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", tmp.path().toUtf8());
        qputenv("CLACKWAVE_CACHE_DIR", home.filePath("cache").toUtf8());
    }
    void TearDown() override {
        const char* names[] = {"XDG_RUNTIME_DIR", "TMPDIR", "CLACKWAVE_CACHE_DIR"};
        for (int i = 0; i < 3; ++i) {
            if (saved[i].isNull()) {
                qunsetenv(names[i]);
            } else {
                qputenv(names[i], saved[i]);
            }
        }
    }
    QString ours() const {
        return tmp.filePath(QStringLiteral("clackwave-%1").arg(static_cast<qulonglong>(getuid())));
    }
    static bool isPrivateAndOurs(const QString& directory) {
        struct stat info {};
        return ::lstat(QFile::encodeName(directory).constData(), &info) == 0 &&
               S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
    }
    QTemporaryDir tmp;
    QTemporaryDir home;
    std::array<QByteArray, 3> saved;
};

TEST_F(SingleInstancePathTest, SocketSitsInAPrivateFolderOfOurs) {
    const QString path = SingleInstance::standardSocketPath();
    EXPECT_EQ(QFileInfo(path).path(), ours());
    EXPECT_TRUE(isPrivateAndOurs(ours()));

    // A folder of ours left open to others is closed again.
    ASSERT_EQ(::chmod(QFile::encodeName(ours()).constData(), 0777), 0);
    EXPECT_EQ(SingleInstance::standardSocketPath(), path);
    EXPECT_TRUE(isPrivateAndOurs(ours()));
}

TEST_F(SingleInstancePathTest, AFolderSomeoneElsePutThereIsNotUsed) {
    // A link to a folder elsewhere stands for any squatted name; as root, also a folder owned
    // by another user.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), ours()));
    const QString path = SingleInstance::standardSocketPath();
    EXPECT_FALSE(path.startsWith(ours()));
    EXPECT_TRUE(isPrivateAndOurs(QFileInfo(path).path()));
    SingleInstance instance(path);
    EXPECT_EQ(instance.claim(200), SingleInstance::Role::primary);

    if (getuid() == 0) {
        ASSERT_TRUE(QFile::remove(ours()));
        ASSERT_EQ(::mkdir(QFile::encodeName(ours()).constData(), 0777), 0);
        ASSERT_EQ(::chown(QFile::encodeName(ours()).constData(), 65534, 65534), 0);
        EXPECT_FALSE(SingleInstance::standardSocketPath().startsWith(ours()));
    }
}

TEST_F(SingleInstancePathTest, ARuntimeFolderIsUsedOnlyWhenItIsOursAlone) {
    struct Case {
        const char* name;
        mode_t mode;
        bool anotherUsers;  // needs root to make
        bool used;
    };
    const std::vector<Case> cases = {
        {"ours, 0700", 0700, false, true},
        {"open to everyone, 0777", 0777, false, false},
        {"open to everyone, sticky", 01777, false, false},
        {"readable by others, 0755", 0755, false, false},
        {"writable by the group, 0770", 0770, false, false},
        {"another user's, 0700", 0700, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.anotherUsers && getuid() != 0) {
            continue;
        }
        QTemporaryDir runtime;
        const QByteArray name = QFile::encodeName(runtime.path());
        ASSERT_EQ(::chmod(name.constData(), c.mode), 0);
        if (c.anotherUsers) {
            ASSERT_EQ(::chown(name.constData(), 65534, 65534), 0);
        }
        qputenv("XDG_RUNTIME_DIR", name);
        const QString path = SingleInstance::standardSocketPath();
        EXPECT_EQ(QFileInfo(path).path() == runtime.path(), c.used) << path.toStdString();
        if (!c.used) {
            EXPECT_EQ(QFileInfo(path).path(), ours());
            EXPECT_TRUE(isPrivateAndOurs(ours()));
        }
        // A lock file someone left in an open runtime folder stops nothing.
        QFile(runtime.filePath("clackwave.socket.lock")).open(QIODevice::WriteOnly);
        SingleInstance instance(path);
        EXPECT_EQ(instance.claim(200), SingleInstance::Role::primary);
    }
}

TEST(SingleInstancePeer, AConnectionFromAnotherUserIsRefused) {
    if (getuid() != 0) {
        GTEST_SKIP() << "needs root to connect as another user";
    }
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString path = dir.filePath("open.socket");
    QLocalServer server;
    server.setSocketOptions(QLocalServer::WorldAccessOption);
    ASSERT_TRUE(server.listen(path));

    const pid_t child = fork();
    if (child == 0) {
        // Only system calls here: the child of a threaded process.
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(2);
        }
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        memcpy(address.sun_path, name.constData(), name.size());
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            _exit(3);
        }
        char byte = 0;
        (void)read(fd, &byte, 1);
        _exit(0);
    }
    ASSERT_GT(child, 0);
    ASSERT_TRUE(server.waitForNewConnection(5000));
    QLocalSocket* stranger = server.nextPendingConnection();
    ASSERT_NE(stranger, nullptr);
    EXPECT_FALSE(SingleInstance::isSameUser(stranger->socketDescriptor()));
    stranger->abort();

    QLocalSocket self;
    self.connectToServer(path);
    ASSERT_TRUE(self.waitForConnected(1000));
    ASSERT_TRUE(server.waitForNewConnection(1000));
    EXPECT_TRUE(SingleInstance::isSameUser(server.nextPendingConnection()->socketDescriptor()));
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

class LaunchAtLoginTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", previous); }
    QTemporaryDir dir;
    QByteArray previous;
};

TEST_F(LaunchAtLoginTest, EntryIsWrittenReadAndRemoved) {
    EXPECT_EQ(LaunchAtLogin::entryPath(), dir.filePath("autostart/clackwave.desktop"));
    EXPECT_FALSE(LaunchAtLogin::isEnabled());
    LaunchAtLogin::setEnabled(true, "/opt/clackwave/bin/clackwave");
    EXPECT_TRUE(LaunchAtLogin::isEnabled());
    QFile file(LaunchAtLogin::entryPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("Exec=\"/opt/clackwave/bin/clackwave\"\n")) << text.toStdString();
    LaunchAtLogin::setEnabled(false, "/opt/clackwave/bin/clackwave");
    EXPECT_FALSE(LaunchAtLogin::isEnabled());
    EXPECT_FALSE(QFile::exists(LaunchAtLogin::entryPath()));
}

TEST_F(LaunchAtLoginTest, HiddenEntryCountsAsOff) {
    LaunchAtLogin::setEnabled(true, "/opt/clackwave/bin/clackwave");
    QFile file(LaunchAtLogin::entryPath());
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("Hidden=true\n");
    file.close();
    EXPECT_FALSE(LaunchAtLogin::isEnabled());
}

TEST(LaunchAtLoginEntry, ExecutablePathIsQuotedSoItCannotBecomeACommand) {
    struct Case {
        QString path;
        QString exec;
    };
    const std::vector<Case> cases = {
        {"/opt/clackwave/bin/clackwave", R"(Exec="/opt/clackwave/bin/clackwave")"},
        {"/home/a b/clackwave", R"(Exec="/home/a b/clackwave")"},
        {"/tmp/$(rm -rf ~)/x", R"(Exec="/tmp/\\$(rm -rf ~)/x")"},
        {"/tmp/\"q\"/x", R"(Exec="/tmp/\\"q\\"/x")"},
        {"/tmp/100%/x", R"(Exec="/tmp/100%%/x")"},
        {"/tmp/back\\slash", R"(Exec="/tmp/back\\\\slash")"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(LaunchAtLogin::entryText(c.path).contains(c.exec + "\n"))
            << LaunchAtLogin::entryText(c.path).toStdString();
    }
}

TEST(PopupPlacement, BelowATopTrayAboveABottomOneAndAlwaysOnScreen) {
    const QRect screen(0, 0, 1920, 1080);
    const QSize panel(480, 640);
    struct Case {
        QRect anchor;
        QPoint expected;
    };
    const std::vector<Case> cases = {
        {QRect(1800, 0, 32, 32), QPoint(1440, 36)},    // top-right tray: below, kept inside
        {QRect(900, 1048, 32, 32), QPoint(675, 404)},  // bottom tray: above
        {QRect(0, 1080, 0, 0), QPoint(0, 436)},        // fallback corner: above, at the left
        {QRect(10, 10, 20, 20), QPoint(0, 34)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrayPanelWindow::placement(c.anchor, panel, screen), c.expected);
    }
}

TEST(TrayPanelWindow, CloseIsAnnouncedAndContentCanBeReleased) {
    auto content = std::make_unique<QWidget>();
    QPointer<QWidget> watched = content.get();
    TrayPanelWindow panel(std::move(content), QSize(480, 460));
    QSignalSpy closed(&panel, &PanelHost::didClose);
    panel.showRelativeTo(QRect(100, 0, 20, 20));
    EXPECT_TRUE(panel.isShown());
    panel.closePanel();
    EXPECT_FALSE(panel.isShown());
    EXPECT_EQ(closed.count(), 1);
    panel.releaseContent();
    EXPECT_EQ(panel.content(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
}

}  // namespace

TEST(TrayPanelWindow, AButtonInsideMayCloseAndReleaseThePanel) {
    // The share and quit buttons close the panel from their own click.
    auto content = std::make_unique<QWidget>();
    auto* button = new QPushButton(QStringLiteral("Share"), content.get());
    button->setGeometry(10, 10, 100, 30);
    QPointer<QWidget> watched = content.get();
    TrayPanelWindow panel(std::move(content), QSize(480, 460));
    QObject::connect(&panel, &PanelHost::didClose, [&] { panel.releaseContent(); });
    QObject::connect(button, &QPushButton::clicked, [&] { panel.closePanel(); });
    panel.showRelativeTo(QRect(100, 0, 20, 20));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(panel.isShown());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
}

namespace {

// ---- Signals that would end the process ----

// Each signal whose default action ends the process asks for an orderly quit instead, so that
// the counts are saved; SIGPIPE is ignored. Raised here, a signal not taken would end the test.
TEST(QuitSignalsTest, EverySignalThatWouldEndTheProcessAsksToQuit) {
    std::vector<int> ending = {SIGHUP,    SIGINT,  SIGTERM, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                               SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
        ending.push_back(number);
    }
    {
        QuitSignals quitSignals;
        QSignalSpy asked(&quitSignals, &QuitSignals::quitRequested);
        for (int number : ending) {
            SCOPED_TRACE(strsignal(number));
            ASSERT_EQ(::raise(number), 0);
            ASSERT_TRUE(asked.count() > 0 || asked.wait(10'000));
            EXPECT_EQ(asked.takeFirst().at(0).toInt(), number);
        }
        ASSERT_EQ(::raise(SIGPIPE), 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(asked.count(), 0);
    }
    // Let go, each signal is as it was.
    for (int number : ending) {
        struct sigaction action {};
        ASSERT_EQ(::sigaction(number, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << strsignal(number);
    }
}

// The panel stands apart from a dark window behind it: a one-pixel edge lighter than its own
// background on every side, and a shadow window under it only where a compositor blends.
TEST(TrayPanelWindow, AnEdgeOnEverySideAndAShadowOnlyWhenAsked) {
    struct Case {
        TrayPanelWindow::Shadow shadow;
        bool shadowWindow;
    };
    for (const Case& c :
         {Case{TrayPanelWindow::Shadow::none, false}, Case{TrayPanelWindow::Shadow::soft, true}}) {
        auto content = std::make_unique<QWidget>();
        QPalette dark = content->palette();
        dark.setColor(QPalette::Window, QColor(30, 30, 32));
        content->setPalette(dark);
        content->setAutoFillBackground(true);
        TrayPanelWindow panel(std::move(content), QSize(480, 460), c.shadow);
        panel.showRelativeTo(QRect(600, 0, 20, 20));
        const QImage shot = panel.window()->grab().toImage();
        const QRect inside = shot.rect();
        for (const QPoint& edge :
             {QPoint(0, 200), QPoint(479, 200), QPoint(240, 0), QPoint(240, 459)}) {
            EXPECT_EQ(shot.pixelColor(edge), TrayPanelWindow::edgeColor())
                << edge.x() << "," << edge.y();
        }
        EXPECT_EQ(shot.pixelColor(inside.center()), QColor(30, 30, 32))
            << "the edge covers one pixel, no more";
        EXPECT_GT(TrayPanelWindow::edgeColor().lightness(), QColor(30, 30, 32).lightness() + 20);
        EXPECT_EQ(panel.shadowWindow() != nullptr, c.shadowWindow);
        if (QWidget* shadow = panel.shadowWindow()) {
            constexpr int reach = TrayPanelWindow::kShadowReach;
            EXPECT_TRUE(shadow->isVisible());
            EXPECT_EQ(shadow->geometry(),
                      panel.window()->geometry().adjusted(-reach, -reach, reach, reach));
            EXPECT_TRUE(shadow->windowFlags() & Qt::WindowTransparentForInput);
            // Darkest next to the panel, gone at the far end of its reach.
            QImage halo(shadow->size(), QImage::Format_ARGB32_Premultiplied);
            halo.fill(Qt::transparent);
            shadow->render(&halo, QPoint(), QRegion(), QWidget::DrawChildren);
            const int y = shadow->height() / 2;
            EXPECT_GT(qAlpha(halo.pixel(reach - 1, y)), qAlpha(halo.pixel(reach / 2, y)));
            EXPECT_LT(qAlpha(halo.pixel(0, y)), 8);
        }
        panel.closePanel();
        if (QWidget* shadow = panel.shadowWindow()) {
            EXPECT_FALSE(shadow->isVisible()) << "the shadow outlived its panel";
        }
    }
}

}  // namespace

namespace {

QWidget* shownToolTip() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "qtooltip_label" && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

// One tip look for the whole process: the tray icon's tip under X11 is one of Qt's, shown for
// a window that is not the panel, and looks like the panel's own.
TEST(ToolTipLook, EveryTipIsDarkRoundedAndInThePanelsFont) {
    ToolTipLook::applyDark();
    QWidget owner;  // stands for the tray icon's window
    owner.resize(40, 40);
    owner.show();
    QToolTip::showText(owner.mapToGlobal(QPoint(20, 20)), QStringLiteral("Clackwave · 1.2K"),
                       &owner);
    QWidget* tip = shownToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->font().pixelSize(), ToolTipLook::kFontPixelSize);
    EXPECT_EQ(tip->font().families().value(0), UiFonts::families().value(0));
    const QImage shot = tip->grab().toImage();
    const QColor inside = shot.pixelColor(3, shot.height() / 2);
    EXPECT_LT(inside.lightness(), 60) << inside.name().toStdString();
    EXPECT_FALSE(tip->mask().isEmpty()) << "a square tip";
    EXPECT_FALSE(tip->mask().contains(QPoint(0, 0))) << "the corner is not cut round";
    EXPECT_TRUE(tip->mask().contains(QPoint(tip->width() / 2, 1)));
    QToolTip::hideText();
}

// The X11 tray's menu on its dark background: an empty check box is seen, and a disabled line
// is drawn once, without a raised copy of itself that blurs it.
TEST(MenuLook, EmptyCheckBoxesShowAndDisabledLinesAreFlat) {
    QMenu menu;
    MenuLook::applyDark(menu);
    const QString line = QStringLiteral("Keyboard Access: Allowed");
    QAction* enabled = menu.addAction(line);
    QAction* disabled = menu.addAction(line);
    disabled->setEnabled(false);
    QAction* launch = menu.addAction(QStringLiteral("Launch at Login"));
    launch->setCheckable(true);
    launch->setChecked(false);
    menu.adjustSize();
    const QImage shot = menu.grab().toImage();
    const QColor background =
        shot.pixelColor(menu.actionGeometry(enabled).topRight() + QPoint(-3, 1));

    // Pixels of a row that differ from the menu's background.
    const auto ink = [&](QAction* action) {
        const QRect row = menu.actionGeometry(action);
        int count = 0;
        for (int y = row.top(); y <= row.bottom(); ++y) {
            for (int x = row.left(); x <= row.right(); ++x) {
                count += shot.pixelColor(x, y) != background;
            }
        }
        return count;
    };
    EXPECT_GT(ink(disabled), 0);
    EXPECT_LE(ink(disabled), ink(enabled) * 105 / 100)
        << "the disabled line carries an etched copy: " << ink(disabled) << " against "
        << ink(enabled);

    // Before the text: the box, with an edge well lighter than the background.
    const QRect row = menu.actionGeometry(launch);
    int brightest = 0;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x < row.left() + 32; ++x) {
            brightest = std::max(brightest, shot.pixelColor(x, y).lightness());
        }
    }
    EXPECT_GT(brightest, background.lightness() + 60) << "the empty check box is not seen";
}

}  // namespace
