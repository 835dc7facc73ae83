#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

#include "platform/desktop/PowerSaverMonitor.h"
#include "platform/desktop/ReducedMotionMonitor.h"
#include "support/PrivateBus.h"

namespace {

const QString kProfilesService = QStringLiteral("net.hadess.PowerProfiles");
const QString kProfilesPath = QStringLiteral("/net/hadess/PowerProfiles");
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.gnome.desktop.interface");
const QString kKey = QStringLiteral("enable-animations");

// power-profiles-daemon as the monitor sees it: one property, read through the bus's own
// Properties interface.
class FakePowerProfiles final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.hadess.PowerProfiles")
    Q_PROPERTY(QString ActiveProfile MEMBER activeProfile)
  public:
    QString activeProfile = QStringLiteral("balanced");
};

// The desktop settings portal, which answers a read with the value in two variants, as
// portals of version 1 do.
class FakePortal final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
  public:
    QVariant animations = true;

  public slots:
    QDBusVariant Read(const QString& group, const QString& key) {
        if (group != kGroup || key != kKey) {
            return QDBusVariant(QString());
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(animations)));
    }
};

// Both buses of the process are one private bus, which the services here join as well.
class DesktopMonitors : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        bus = new PrivateBus;
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus->address().toUtf8());
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8());
    }
    static void TearDownTestSuite() {
        delete bus;
        bus = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(bus->isRunning()) << bus->failure().toStdString();
        service = std::make_unique<QDBusConnection>(bus->connect(QStringLiteral("service")));
        ASSERT_TRUE(service->isConnected());
    }
    void TearDown() override {
        service->unregisterService(kProfilesService);
        service->unregisterService(kPortalService);
        service->unregisterObject(kProfilesPath);
        service->unregisterObject(kPortalPath);
    }

    void offerProfiles() {
        ASSERT_TRUE(service->registerObject(kProfilesPath, &profiles,
                                            QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(service->registerService(kProfilesService));
    }
    void offerPortal() {
        ASSERT_TRUE(service->registerObject(kPortalPath, &portal, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service->registerService(kPortalService));
    }

    void emitSignal(const QString& path, const QString& interface, const QString& name,
                    const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
        message.setArguments(arguments);
        ASSERT_TRUE(service->send(message));
    }
    void profilesChanged(const QString& interface, const QVariantMap& changed,
                         const QStringList& invalidated = {}) {
        emitSignal(kProfilesPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                   QStringLiteral("PropertiesChanged"), {interface, changed, invalidated});
    }
    void settingChanged(const QString& group, const QString& key, const QVariant& value) {
        emitSignal(kPortalPath, kPortalInterface, QStringLiteral("SettingChanged"),
                   {group, key, QVariant::fromValue(QDBusVariant(value))});
    }

    static inline PrivateBus* bus = nullptr;
    std::unique_ptr<QDBusConnection> service;
    FakePowerProfiles profiles;
    FakePortal portal;
};

// A signal the monitor must pass over, sent while the monitor shows `shown`: it would turn the
// monitor to the other side. Then a true change to `shown` (nothing to do) and one to the other
// side: the monitor changes once, by the last, when the first was passed over; the bus keeps the
// order of one sender's messages, so no waiting on time is needed.
struct Ignored {
    const char* what;
    std::function<void(bool other)> send;
};

void expectPassedOver(const Ignored& ignored, const std::function<bool()>& shown,
                      const std::function<void(bool)>& change, QSignalSpy& changes) {
    SCOPED_TRACE(ignored.what);
    const bool before = shown();
    changes.clear();
    ignored.send(!before);
    change(before);
    change(!before);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() != before; }, 5000));
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(DesktopMonitors, PowerSaverFollowsTheActiveProfile) {
    profiles.activeProfile = QStringLiteral("power-saver");
    offerProfiles();
    PowerSaverMonitor monitor;
    QSignalSpy changes(&monitor, &PowerSaverMonitor::isPowerSaverChanged);
    EXPECT_FALSE(monitor.isPowerSaverEnabled());  // until the bus answers
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.isPowerSaverEnabled(); }, 5000));

    const auto profileFor = [](bool powerSaver) {
        return powerSaver ? QStringLiteral("power-saver") : QStringLiteral("performance");
    };
    const auto change = [&](bool powerSaver) {
        profilesChanged(kProfilesService, {{"ActiveProfile", profileFor(powerSaver)}});
    };
    change(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.isPowerSaverEnabled(); }, 5000));

    // Told only that the profile is out of date: asked again.
    profiles.activeProfile = profileFor(true);
    profilesChanged(kProfilesService, {}, {QStringLiteral("ActiveProfile")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.isPowerSaverEnabled(); }, 5000));

    const std::vector<Ignored> ignored = {
        {"another interface",
         [&](bool other) {
             profilesChanged(QStringLiteral("net.hadess.Other"),
                             {{"ActiveProfile", profileFor(other)}});
         }},
        {"another property",
         [&](bool other) {
             profilesChanged(kProfilesService, {{"Profile", profileFor(other)}});
         }},
        {"another property out of date",
         [&](bool other) {
             profiles.activeProfile = profileFor(other);
             profilesChanged(kProfilesService, {}, {QStringLiteral("PerformanceDegraded")});
         }},
    };
    for (const Ignored& c : ignored) {
        expectPassedOver(
            c, [&] { return monitor.isPowerSaverEnabled(); }, change, changes);
    }
}

TEST_F(DesktopMonitors, ReducedMotionFollowsThePortalsAnimationSwitch) {
    portal.animations = false;
    offerPortal();
    ReducedMotionMonitor monitor;
    QSignalSpy changes(&monitor, &ReducedMotionMonitor::reduceMotionChanged);
    EXPECT_FALSE(monitor.reduceMotion());
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.reduceMotion(); }, 5000));

    const auto change = [&](bool reduce) { settingChanged(kGroup, kKey, !reduce); };
    change(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.reduceMotion(); }, 5000));

    const std::vector<Ignored> ignored = {
        {"another key",
         [&](bool other) { settingChanged(kGroup, QStringLiteral("cursor-blink"), !other); }},
        {"another group",
         [&](bool other) {
             settingChanged(QStringLiteral("org.gnome.desktop.a11y"), kKey, !other);
         }},
        {"not a switch", [&](bool other) { settingChanged(kGroup, kKey, other ? 0 : 1); }},
    };
    for (const Ignored& c : ignored) {
        expectPassedOver(
            c, [&] { return monitor.reduceMotion(); }, change, changes);
    }
}

// A daemon started after the application: the monitor has nothing to read at first, and follows
// the daemon's changes once it is there.
TEST_F(DesktopMonitors, AServiceThatComesLaterIsFollowed) {
    PowerSaverMonitor powerSaver;
    ReducedMotionMonitor reducedMotion;
    offerProfiles();
    offerPortal();
    profilesChanged(kProfilesService, {{"ActiveProfile", QStringLiteral("power-saver")}});
    settingChanged(kGroup, kKey, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return powerSaver.isPowerSaverEnabled(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reducedMotion.reduceMotion(); }, 5000));
}

}  // namespace

#include "test_desktop_monitors.moc"
