#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <map>

#include "platform/evdev/EvdevDecoder.h"
#include "platform/evdev/EvdevKeySource.h"

namespace {

using Event = InputDevice::Event;

// Key events as a keyboard sends them: scan code, key, sync.
std::vector<Event> keyEvent(unsigned code, int value) {
    return {{EV_MSC, MSC_SCAN, 0x70004}, {EV_KEY, code, value}, {EV_SYN, SYN_REPORT, 0}};
}

struct Seen {
    std::vector<std::pair<int, bool>> downs;
    std::vector<int> ups;
};

TEST(EvdevDecoderTest, RecordedSequences) {
    struct Case {
        const char* name;
        std::vector<std::vector<Event>> sequence;
        std::vector<std::pair<int, bool>> downs;
        std::vector<int> ups;
    };
    const std::vector<Case> cases = {
        {"tap a", {keyEvent(KEY_A, 1), keyEvent(KEY_A, 0)}, {{0, false}}, {0}},
        {"held with kernel repeat",
         {keyEvent(KEY_J, 1), keyEvent(KEY_J, 2), keyEvent(KEY_J, 2), keyEvent(KEY_J, 0)},
         {{38, false}, {38, true}, {38, true}},
         {38}},
        {"press again without release counts as repeat",
         {keyEvent(KEY_SPACE, 1), keyEvent(KEY_SPACE, 1)},
         {{49, false}, {49, true}},
         {}},
        {"stray release dropped", {keyEvent(KEY_LEFTALT, 0), keyEvent(KEY_LEFTALT, 0)}, {}, {}},
        {"mouse buttons and media keys ignored",
         {keyEvent(BTN_LEFT, 1), keyEvent(KEY_VOLUMEUP, 1), keyEvent(BTN_LEFT, 0)},
         {},
         {}},
        {"relative motion ignored", {{{EV_REL, REL_X, 5}, {EV_SYN, SYN_REPORT, 0}}}, {}, {}},
        {"keypad and right control",
         {keyEvent(KEY_KP1, 1), keyEvent(KEY_RIGHTCTRL, 1), keyEvent(KEY_KP1, 0)},
         {{83, false}, {62, false}},
         {83}},
        {"odd values ignored", {keyEvent(KEY_A, 7), keyEvent(KEY_A, -1)}, {}, {}},
    };
    for (const auto& c : cases) {
        EvdevDecoder decoder;
        Seen seen;
        decoder.onKeyDown = [&](int code, bool repeat) { seen.downs.emplace_back(code, repeat); };
        decoder.onKeyUp = [&](int code) { seen.ups.push_back(code); };
        for (const auto& report : c.sequence) {
            for (const auto& event : report) {
                decoder.feed(event.type, event.code, event.value);
            }
        }
        EXPECT_EQ(seen.downs, c.downs) << c.name;
        EXPECT_EQ(seen.ups, c.ups) << c.name;
    }
}

TEST(EvdevDecoderTest, ReleaseAllLetsGoOfHeldKeysOnce) {
    EvdevDecoder decoder;
    std::vector<int> ups;
    decoder.onKeyUp = [&](int code) { ups.push_back(code); };
    decoder.feed(EV_KEY, KEY_LEFTMETA, 1);
    decoder.feed(EV_KEY, KEY_LEFTALT, 1);
    decoder.releaseAll();
    decoder.releaseAll();
    std::sort(ups.begin(), ups.end());
    EXPECT_EQ(ups, (std::vector<int>{55, 58}));
    EXPECT_FALSE(decoder.isDown(KEY_LEFTALT));
}

// A device node stood in for by a pipe: the test writes recorded events into it, and closing
// the writing end is the device going away.
class PipeDevice final : public InputDevice {
  public:
    PipeDevice(int readEnd, int* reads) : m_fd(readEnd), m_reads(reads) {}
    ~PipeDevice() override { ::close(m_fd); }
    int fd() const override { return m_fd; }
    ReadResult read(std::vector<Event>& events) override {
        ++*m_reads;
        for (;;) {
            input_event raw{};
            const ssize_t got = ::read(m_fd, &raw, sizeof raw);
            if (got == static_cast<ssize_t>(sizeof raw)) {
                events.push_back({raw.type, raw.code, raw.value});
                continue;
            }
            if (got < 0 && errno == EAGAIN) {
                return ReadResult::ok;
            }
            return ReadResult::vanished;  // end of file: the writer is gone
        }
    }

  private:
    int m_fd;
    int* m_reads;
};

class PipeOpener final : public InputDeviceOpener {
  public:
    struct Node {
        int writeEnd = -1;
        int reads = 0;
        bool keyboard = true;
        bool readable = true;
        int opens = 0;
    };
    std::map<QString, Node> nodes;

    std::unique_ptr<InputDevice> open(const QString& path) override {
        auto found = nodes.find(QFileInfo(path).fileName());
        if (found == nodes.end() || !found->second.keyboard || !found->second.readable) {
            return nullptr;
        }
        Node& node = found->second;
        int ends[2];
        if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
            return nullptr;
        }
        if (node.writeEnd >= 0) {
            ::close(node.writeEnd);
        }
        node.writeEnd = ends[1];
        ++node.opens;
        return std::make_unique<PipeDevice>(ends[0], &node.reads);
    }
    void write(const QString& name, const std::vector<Event>& events) {
        for (const auto& event : events) {
            input_event raw{};
            raw.type = static_cast<__u16>(event.type);
            raw.code = static_cast<__u16>(event.code);
            raw.value = event.value;
            ASSERT_EQ(::write(nodes[name].writeEnd, &raw, sizeof raw),
                      static_cast<ssize_t>(sizeof raw));
        }
    }
    void unplug(const QString& name) {
        ::close(nodes[name].writeEnd);
        nodes[name].writeEnd = -1;
    }
    ~PipeOpener() override {
        for (auto& [name, node] : nodes) {
            if (node.writeEnd >= 0) {
                ::close(node.writeEnd);
            }
        }
    }
};

class EvdevSourceTest : public ::testing::Test {
  protected:
    EvdevSourceTest() {
        auto owned = std::make_unique<PipeOpener>();
        opener = owned.get();
        source = std::make_unique<EvdevKeySource>(dir.path(), std::move(owned));
        QObject::connect(source.get(), &KeySource::keyDown,
                         [this](int code, bool repeat) { downs.emplace_back(code, repeat); });
        QObject::connect(source.get(), &KeySource::keyUp,
                         [this](int code) { ups.push_back(code); });
    }
    void addNode(const QString& name, bool keyboard = true) {
        opener->nodes[name].keyboard = keyboard;
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    void removeNode(const QString& name) { ASSERT_TRUE(QFile::remove(dir.filePath(name))); }

    QTemporaryDir dir;
    PipeOpener* opener = nullptr;
    std::unique_ptr<EvdevKeySource> source;
    std::vector<std::pair<int, bool>> downs;
    std::vector<int> ups;
};

TEST_F(EvdevSourceTest, AccessNeedsOneReadableKeyboard) {
    addNode(QStringLiteral("event0"), false);  // a mouse
    EXPECT_FALSE(source->hasAccess());
    EXPECT_FALSE(source->start());
    EXPECT_FALSE(source->isStarted());

    addNode(QStringLiteral("event1"));
    opener->nodes[QStringLiteral("event1")].readable = false;  // root only
    EXPECT_FALSE(source->hasAccess());
    EXPECT_FALSE(source->helpPage().isEmpty());

    opener->nodes[QStringLiteral("event1")].readable = true;  // the user joined the group
    EXPECT_TRUE(source->hasAccess());
    EXPECT_TRUE(source->start());
    EXPECT_EQ(source->openDevices(), QStringList{dir.filePath(QStringLiteral("event1"))});
}

TEST_F(EvdevSourceTest, ReadsEveryKeyboardAndFollowsPlugging) {
    addNode(QStringLiteral("event0"));
    addNode(QStringLiteral("mouse0"));  // not an event node: never opened
    ASSERT_TRUE(source->start());

    opener->write(QStringLiteral("event0"), keyEvent(KEY_A, 1));
    opener->write(QStringLiteral("event0"), keyEvent(KEY_A, 2));
    opener->write(QStringLiteral("event0"), keyEvent(KEY_A, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ups.size() == 1u; }, 5000));
    EXPECT_EQ(downs, (std::vector<std::pair<int, bool>>{{0, false}, {0, true}}));

    // A second keyboard plugged in while running.
    addNode(QStringLiteral("event5"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return source->openDevices().size() == 2; }, 5000));
    opener->write(QStringLiteral("event5"), keyEvent(KEY_SPACE, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return downs.size() == 3u; }, 5000));
    EXPECT_EQ(downs.back(), std::make_pair(49, false));

    // Unplugged while a key is held: the node disappears and the key is let go.
    removeNode(QStringLiteral("event5"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return source->openDevices().size() == 1; }, 5000));
    EXPECT_EQ(ups.back(), 49);
    EXPECT_EQ(opener->nodes[QStringLiteral("mouse0")].opens, 0);
}

TEST_F(EvdevSourceTest, AVanishedDeviceIsClosedAndNeverPolledAgain) {
    addNode(QStringLiteral("event1"));  // stays: its keys show the source has read since
    addNode(QStringLiteral("event2"));
    ASSERT_TRUE(source->start());
    opener->write(QStringLiteral("event2"), keyEvent(KEY_LEFTMETA, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return downs.size() == 1u; }, 5000));

    // The device fails while its node is still listed (it goes before udev removes the node).
    opener->unplug(QStringLiteral("event2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return source->openDevices().size() == 1; }, 5000));
    EXPECT_EQ(ups, std::vector<int>{55});
    const int reads = opener->nodes[QStringLiteral("event2")].reads;
    // A key on the other keyboard comes through the same loop that would poll the vanished one.
    opener->write(QStringLiteral("event1"), keyEvent(KEY_A, 1));
    opener->write(QStringLiteral("event1"), keyEvent(KEY_A, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ups.size() == 2u; }, 5000));
    EXPECT_EQ(opener->nodes[QStringLiteral("event2")].reads, reads);
    EXPECT_TRUE(source->isStarted());

    // The next change in the folder looks again and opens it afresh.
    addNode(QStringLiteral("event3"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return source->openDevices().size() == 3; }, 5000));
}

TEST_F(EvdevSourceTest, StopClosesEverything) {
    addNode(QStringLiteral("event0"));
    ASSERT_TRUE(source->start());
    source->stop();
    EXPECT_FALSE(source->isStarted());
    EXPECT_TRUE(source->openDevices().isEmpty());
    // A second source still watching the folder shows when the change has been seen.
    auto witnessOpener = std::make_unique<PipeOpener>();
    witnessOpener->nodes[QStringLiteral("event0")];
    witnessOpener->nodes[QStringLiteral("event1")];
    EvdevKeySource witness(dir.path(), std::move(witnessOpener));
    ASSERT_TRUE(witness.start());
    addNode(QStringLiteral("event1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return witness.openDevices().size() == 2; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(source->openDevices().isEmpty());
}

}  // namespace
