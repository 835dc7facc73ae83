#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include "app/KeyboardMonitor.h"
#include "hotkeys/HotKeyManager.h"
#include "model/KeyPositions.h"
#include "model/ThemeStore.h"
#include "platform/input/VirtualKeyCodes.h"
#include "platform/x11/X11HotKeyRegistrar.h"
#include "platform/x11/X11KeySource.h"
#include "support/FakeClock.h"
#include "support/FakeHttpFetcher.h"
#include "support/LogCapture.h"
#include "support/ScriptedRandom.h"
#include "support/TempConfig.h"
#include "support/XvfbServer.h"

namespace {

// Keys and shortcuts against a real X server, driven by xdotool as a user's keyboard would be.
class X11KeysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
        display = server.display().toLocal8Bit();
    }
    void xdotool(const QStringList& arguments) {
        ASSERT_EQ(server.run(QStringLiteral("xdotool"), arguments), 0)
            << arguments.join(' ').toStdString();
    }

    XvfbServer server;
    QByteArray display;
};

struct Recorder {
    std::vector<std::pair<int, bool>> downs;
    std::vector<int> ups;
    void attach(KeySource& source) {
        QObject::connect(&source, &KeySource::keyDown,
                         [this](int code, bool repeat) { downs.emplace_back(code, repeat); });
        QObject::connect(&source, &KeySource::keyUp, [this](int code) { ups.push_back(code); });
    }
    int pressesOf(int code) const {
        return static_cast<int>(
            std::count(downs.begin(), downs.end(), std::make_pair(code, false)));
    }
};

// A running key source, and another X client that takes the focus or the keyboard from it.
class AnotherClientTest : public X11KeysTest {
  protected:
    void SetUp() override {
        X11KeysTest::SetUp();
        source = std::make_unique<X11KeySource>(display);
        seen.attach(*source);
        ASSERT_TRUE(source->start());
        other = xcb_connect(display.constData(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(other), 0);
        screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
    }
    void TearDown() override {
        if (other) {
            xcb_disconnect(other);
        }
    }

    std::unique_ptr<X11KeySource> source;
    Recorder seen;
    xcb_connection_t* other = nullptr;
    xcb_screen_t* screen = nullptr;
};

TEST_F(X11KeysTest, RawPressesArriveWithVirtualCodesAndHeldKeysRepeat) {
    X11KeySource source(display);
    Recorder seen;
    seen.attach(source);
    ASSERT_TRUE(source.hasAccess());
    ASSERT_TRUE(source.start());

    xdotool({QStringLiteral("key"), QStringLiteral("a")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.ups.size() == 1u; }, 5000));
    EXPECT_EQ(seen.downs, (std::vector<std::pair<int, bool>>{{0, false}}));
    EXPECT_EQ(seen.ups, std::vector<int>{0});

    // Held for a second: one press, however many repeats the server makes of it.
    seen.downs.clear();
    seen.ups.clear();
    xdotool({QStringLiteral("keydown"), QStringLiteral("a")});
    QTest::qWait(1000);
    xdotool({QStringLiteral("keyup"), QStringLiteral("a")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.ups.size() == 1u; }, 5000));
    EXPECT_EQ(seen.pressesOf(0), 1);

    // Modifiers and keys without a place still arrive; xdotool's extra releases do no harm.
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+KP_1")});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+KP_1")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.pressesOf(83) == 2; }, 5000));
    EXPECT_EQ(seen.pressesOf(59), 2);

    // Stopped: a second listener hears the next key, this one does not.
    source.stop();
    X11KeySource witness(display);
    Recorder heard;
    heard.attach(witness);
    ASSERT_TRUE(witness.start());
    xdotool({QStringLiteral("key"), QStringLiteral("b")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.pressesOf(11) == 1; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.pressesOf(11), 0);
}

TEST_F(AnotherClientTest, AFocusedWindowOfAnotherClientDoesNotStopListening) {
    // Another client's window, mapped and focused.
    const xcb_window_t window = xcb_generate_id(other);
    const uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
    xcb_create_window(other, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                      &events);
    xcb_map_window(other, window);
    free(xcb_request_check(other, xcb_set_input_focus_checked(other, XCB_INPUT_FOCUS_PARENT, window,
                                                              XCB_CURRENT_TIME)));
    xcb_get_input_focus_reply_t* focus =
        xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr);
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->focus, window);
    free(focus);

    xdotool({QStringLiteral("key"), QStringLiteral("b")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.pressesOf(11) == 1; }, 5000));
    // The focused window got its key too: we only listen.
    bool delivered = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return [&] {
                while (xcb_generic_event_t* event = xcb_poll_for_event(other)) {
                    delivered = delivered || (event->response_type & 0x7f) == XCB_KEY_PRESS;
                    free(event);
                }
                return delivered;
            }();
        },
        5000));
}

TEST_F(AnotherClientTest, WhileAnotherClientGrabsTheKeyboardNothingIsHeard) {
    // Screen lockers and password prompts grab the keyboard: what is typed there stays private.
    // A key held down across the grab, its release unheard, still counts when pressed again.
    xdotool({QStringLiteral("keydown"), QStringLiteral("a")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.pressesOf(0) == 1; }, 5000));
    auto grabKeyboard = [&] {
        xcb_grab_keyboard_reply_t* grab =
            xcb_grab_keyboard_reply(other,
                                    xcb_grab_keyboard(other, 1, screen->root, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr);
        const bool held = grab != nullptr && grab->status == XCB_GRAB_STATUS_SUCCESS;
        free(grab);
        return held;
    };
    ASSERT_TRUE(grabKeyboard());

    xdotool({QStringLiteral("keyup"), QStringLiteral("a")});
    xdotool({QStringLiteral("key"), QStringLiteral("b"), QStringLiteral("b")});
    // The grabbing client gets both presses; any raw event for them went out at the same time.
    int grabbedPresses = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            while (xcb_generic_event_t* event = xcb_poll_for_event(other)) {
                grabbedPresses += (event->response_type & 0x7f) == XCB_KEY_PRESS ? 1 : 0;
                free(event);
            }
            return grabbedPresses == 2;
        },
        5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.pressesOf(11), 0) << "presses typed during another client's grab were heard";

    free(xcb_request_check(other, xcb_ungrab_keyboard_checked(other, XCB_CURRENT_TIME)));
    xdotool({QStringLiteral("key"), QStringLiteral("b"), QStringLiteral("a")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.pressesOf(0) == 2; }, 5000))
        << seen.pressesOf(0) << " of 2 presses of a";
    EXPECT_EQ(seen.pressesOf(11), 1);
}

TEST_F(AnotherClientTest, KeysTypedIntoOurOwnOpenPopupAreHeardOnce) {
    // Our own popup grabs the keyboard, which silences the raw stream; its key events stand in.
    const quint32 a = *VirtualKeyCodes::toNativeScanCode(0);
    auto press = [&](QWidget* target, quint64 time, bool autoRepeat = false) {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, a, 0x61, 0, QString(),
                        autoRepeat);
        event.setTimestamp(time);
        event.ignore();
        QApplication::sendEvent(target, &event);
    };
    QWidget popup(nullptr, Qt::Popup);
    auto* child = new QWidget(&popup);  // owned by the popup; ignores keys, so they propagate
    popup.resize(100, 100);

    press(child, 1);
    EXPECT_EQ(seen.pressesOf(0), 0) << "no popup open: the raw stream hears these";

    popup.show();
    ASSERT_EQ(QApplication::activePopupWidget(), &popup);
    press(child, 2);
    press(child, 3, true);
    press(&popup, 4);
    EXPECT_EQ(seen.pressesOf(0), 2);
    EXPECT_EQ(std::count(seen.downs.begin(), seen.downs.end(), std::make_pair(0, true)), 1);

    source->stop();
    press(&popup, 5);
    EXPECT_EQ(seen.pressesOf(0), 2);
    popup.hide();
}

TEST_F(X11KeysTest, ShortcutsFireAndAGrabHeldElsewhereIsAConflict) {
    // Another X client took option+command J first.
    X11HotKeyRegistrar otherClient(display);
    ASSERT_EQ(otherClient.registerHotKey(7, 38, 0x900), HotKeyRegistrar::Outcome::registered);

    TempConfig config;
    HotKeyManager manager(config.store(), std::make_unique<X11HotKeyRegistrar>(display));
    EXPECT_EQ(manager.conflicts(), std::set<HotKeyAction>{HotKeyAction::nextStyle});
    EXPECT_EQ(manager.registeredIds(),
              (std::map<quint32, HotKeyAction>{{1, HotKeyAction::togglePanel},
                                               {2, HotKeyAction::nextSound}}));

    std::vector<HotKeyAction> fired;
    manager.onAction = [&](HotKeyAction action) { fired.push_back(action); };
    xdotool({QStringLiteral("key"), QStringLiteral("alt+super+h")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired.size() == 1u; }, 5000));
    EXPECT_EQ(fired[0], HotKeyAction::togglePanel);

    xdotool({QStringLiteral("key"), QStringLiteral("alt+super+k")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired.size() == 2u; }, 5000));
    EXPECT_EQ(fired[1], HotKeyAction::nextSound);

    // Still fires with Num Lock and Caps Lock on.
    xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock"), QStringLiteral("Caps_Lock")});
    xdotool({QStringLiteral("key"), QStringLiteral("alt+super+h")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired.size() == 3u; }, 5000));
    xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock"), QStringLiteral("Caps_Lock")});

    // Holding the shortcut does not fire it again; a different modifier set is not it.
    xdotool({QStringLiteral("keydown"), QStringLiteral("alt+super+h")});
    QTest::qWait(800);
    xdotool({QStringLiteral("keyup"), QStringLiteral("alt+super+h")});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+super+h")});
    xdotool({QStringLiteral("key"), QStringLiteral("h")});
    // A shortcut that does fire, typed after them: nothing came in between.
    xdotool({QStringLiteral("key"), QStringLiteral("alt+super+k")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired.size() >= 5u; }, 5000));
    QCoreApplication::processEvents();
    ASSERT_EQ(fired.size(), 5u);
    EXPECT_EQ(fired[4], HotKeyAction::nextSound);

    // Once the other client lets go, re-registering picks the combination up.
    otherClient.unregisterHotKey(7);
    manager.reregisterAll();
    EXPECT_TRUE(manager.conflicts().empty());
    xdotool({QStringLiteral("key"), QStringLiteral("alt+super+j")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired.size() == 6u; }, 5000));
    EXPECT_EQ(fired.back(), HotKeyAction::nextStyle);
}

// A window manager that grabs a modifier key pressed while another is held (icewm takes Super
// pressed after Alt) swallows the shortcut in that order; such a shortcut counts as taken. A grab
// of the same key with modifiers the shortcut never holds first does not.
TEST_F(X11KeysTest, AModifierPressTakenElsewhereMakesTheShortcutAConflict) {
    xcb_connection_t* other = xcb_connect(display.constData(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    xcb_get_modifier_mapping_reply_t* mapping =
        xcb_get_modifier_mapping_reply(other, xcb_get_modifier_mapping(other), nullptr);
    ASSERT_NE(mapping, nullptr);
    const auto firstKeyOf = [&](int modifier) {
        return xcb_get_modifier_mapping_keycodes(
            mapping)[modifier * mapping->keycodes_per_modifier];
    };
    const xcb_keycode_t alt = firstKeyOf(3);    // Mod1
    const xcb_keycode_t super = firstKeyOf(6);  // Mod4
    free(mapping);
    ASSERT_NE(alt, 0);
    ASSERT_NE(super, 0);

    struct Case {
        const char* name;
        xcb_keycode_t key;
        uint16_t modifiers;
        bool conflict;
    };
    const std::vector<Case> cases = {
        {"Super after Alt", super, XCB_MOD_MASK_1, true},
        {"Alt after Super", alt, XCB_MOD_MASK_4, true},
        {"Super alone", super, 0, true},
        {"Super after Control", super, XCB_MOD_MASK_CONTROL, false},
        {"Alt after Shift and Super", alt, XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4, false},
    };
    const std::set<HotKeyAction> all{HotKeyAction::togglePanel, HotKeyAction::nextStyle,
                                     HotKeyAction::nextSound};
    for (const Case& c : cases) {
        ASSERT_EQ(xcb_request_check(other,
                                    xcb_grab_key_checked(other, 1, root, c.modifiers, c.key,
                                                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)),
                  nullptr)
            << c.name;
        {
            TempConfig config;
            const LogCapture log("clackwave.hotkeys");
            HotKeyManager manager(config.store(), std::make_unique<X11HotKeyRegistrar>(display));
            EXPECT_EQ(manager.conflicts(), c.conflict ? all : std::set<HotKeyAction>{}) << c.name;
            // One line for each shortcut cut off, saying which one and why.
            QStringList warnings;
            for (const LogCapture::Line& line : log.lines()) {
                if (line.type == QtWarningMsg) {
                    warnings.append(line.text);
                }
            }
            ASSERT_EQ(warnings.size(), c.conflict ? 3 : 0) << c.name;
            for (const QString& warning : warnings) {
                EXPECT_TRUE(warning.contains(QStringLiteral("cut off"))) << warning.toStdString();
            }
        }
        free(xcb_request_check(other, xcb_ungrab_key_checked(other, c.key, root, c.modifiers)));
    }

    // The probes leave nothing of ours behind: every modifier press is free for others again.
    {
        TempConfig config;
        HotKeyManager manager(config.store(), std::make_unique<X11HotKeyRegistrar>(display));
        EXPECT_TRUE(manager.conflicts().empty());
        for (const Case& c : cases) {
            xcb_generic_error_t* error = xcb_request_check(
                other, xcb_grab_key_checked(other, 1, root, c.modifiers, c.key, XCB_GRAB_MODE_ASYNC,
                                            XCB_GRAB_MODE_ASYNC));
            EXPECT_EQ(error, nullptr) << c.name << " is still grabbed by the registrar";
            free(error);
        }
    }
    xcb_disconnect(other);
}

TEST_F(X11KeysTest, ShortcutsTypedIntoOurOwnGrabbingWindowFireOnce) {
    // An open panel grabs the keyboard, so the server hands our shortcut to the panel instead
    // of the grab; it must still fire there, once per press, not for the held key's repeats.
    X11HotKeyRegistrar registrar(display);
    ASSERT_EQ(registrar.registerHotKey(1, 4, 0x900),
              HotKeyRegistrar::Outcome::registered);  // option+command H
    QSignalSpy fired(&registrar, &HotKeyRegistrar::hotKeyPressed);
    const quint32 h = *VirtualKeyCodes::toNativeScanCode(4);
    const quint32 altSuper = 0x08 | 0x40;
    const quint32 capsLock = 0x02;
    auto send = [&](QEvent::Type type, quint32 modifiers, bool autoRepeat = false) {
        QKeyEvent event(type, Qt::Key_H, Qt::AltModifier | Qt::MetaModifier, h, 0x68, modifiers,
                        QString(), autoRepeat);
        return registrar.eventFilter(nullptr, &event);
    };

    EXPECT_TRUE(send(QEvent::KeyPress, altSuper | capsLock));
    EXPECT_TRUE(send(QEvent::KeyPress, altSuper, true));  // held: swallowed, not fired again
    EXPECT_FALSE(send(QEvent::KeyRelease, altSuper));
    EXPECT_FALSE(send(QEvent::KeyPress, 0x08));  // alt+H alone belongs to the panel
    // The presses were handed on queued; every one of them is posted by now.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(fired.size(), 1);
    EXPECT_EQ(fired[0][0].toUInt(), 1u);

    EXPECT_TRUE(send(QEvent::KeyPress, altSuper));  // pressed again after the release
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired.size() == 2; }, 2000));
    // The panel closed and the release went elsewhere: the next press still fires.
    EXPECT_TRUE(send(QEvent::KeyPress, altSuper));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired.size() == 3; }, 2000));

    registrar.unregisterHotKey(1);
    EXPECT_FALSE(send(QEvent::KeyRelease, altSuper));
    EXPECT_FALSE(send(QEvent::KeyPress, altSuper));
}

TEST_F(X11KeysTest, KeyPressesReachTheMonitorCountedOncePerPress) {
    TempConfig config;
    FakeClock clock;
    ScriptedRandom random;
    EqualizerModel model(clock, random);
    FakeHttpFetcher fetcher;
    ThemeStore catalogue(config.store(), fetcher);
    AppSettings settings(config.store(), catalogue);
    settings.setAnimationStyle(AnimationStyle::ripple);
    TypingStats stats(config.store(), clock);
    std::vector<double> sounded;
    KeyboardMonitor monitor(
        model, settings, std::make_unique<X11KeySource>(display),
        [&](SoundStyle, double position, double) { sounded.push_back(position); });
    monitor.setStats(&stats);
    monitor.start();
    ASSERT_TRUE(monitor.isRunning());

    const double kbLeft = (1.0 - settings.keyboardWidth()) * 0.5 + settings.keyboardOffset();
    xdotool({QStringLiteral("key"), QStringLiteral("a")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.events().size() == 1u; }, 5000));
    EXPECT_DOUBLE_EQ(model.events()[0].position, kbLeft + settings.keyboardWidth() * 0.12);
    EXPECT_EQ(sounded, std::vector<double>{model.events()[0].position});
    EXPECT_EQ(stats.today(), 1);

    // Held for a second, then a key without a place: two counts, one more animation.
    xdotool({QStringLiteral("keydown"), QStringLiteral("a")});
    QTest::qWait(1000);
    xdotool({QStringLiteral("keyup"), QStringLiteral("a")});
    xdotool({QStringLiteral("key"), QStringLiteral("KP_Add")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return stats.today() == 3; }, 5000));
    EXPECT_EQ(model.events().size(), 2u);
    // One more key shows that nothing else was still on its way.
    xdotool({QStringLiteral("key"), QStringLiteral("b")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return stats.today() >= 4; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(stats.today(), 4);
    EXPECT_EQ(model.events().size(), 3u);
}

TEST(X11KeysNoServer, NoDisplayMeansNoAccessAndEveryShortcutRefused) {
    X11KeySource source(QByteArray(":999"));
    EXPECT_FALSE(source.hasAccess());
    EXPECT_FALSE(source.start());
    X11HotKeyRegistrar registrar(QByteArray(":999"));
    EXPECT_EQ(registrar.registerHotKey(1, 4, 0x900), HotKeyRegistrar::Outcome::unavailable);
}

}  // namespace
