#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <set>

#include "app/AppDelegate.h"
#include "model/ThemeStore.h"
#include "platform/shell/StatusIconTheme.h"
#include "platform/shell/StatusNotifierItem.h"
#include "platform/shell/StatusNotifierTypes.h"
#include "platform/shell/TrayPanelWindow.h"
#include "platform/shell/TrayStatusItem.h"
#include "support/FakeAppServices.h"
#include "support/FakeClock.h"
#include "support/FakeHttpFetcher.h"
#include "support/PrivateBus.h"
#include "support/TempConfig.h"

namespace {

// The panel's side: the watcher that items register with.
class TestWatcher final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  public:
    QStringList registered;

  public slots:
    void RegisterStatusNotifierItem(const QString& service) { registered.append(service); }
    void RegisterStatusNotifierHost(const QString& service) { Q_UNUSED(service) }
};

// Receives the menu's LayoutUpdated signal on the host's side.
class LayoutSignals final : public QObject {
    Q_OBJECT
  public slots:
    void layoutUpdated(uint revision, int parent) { emit updated(revision, parent); }
  signals:
    void updated(uint revision, int parent);
};

class StatusNotifierTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StatusNotifierTypes::registerTypes();
        qputenv("CLACKWAVE_CONFIG_DIR", config.path().toUtf8());
        // The icon theme the item writes for hosts goes to a runtime folder of this test's own.
        ASSERT_TRUE(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        ASSERT_TRUE(bus.isRunning()) << bus.failure().toStdString();
        itemBus = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("item")));
        hostBus = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("host")));
        ASSERT_TRUE(itemBus->isConnected());
        ASSERT_TRUE(hostBus->isConnected());
    }

    void startWatcher() {
        ASSERT_TRUE(hostBus->registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                            QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(hostBus->registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    }
    void stopWatcher() {
        hostBus->unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        hostBus->unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    }

    // A delegate whose status item is the real one, on the private bus, with a watcher there.
    AppDelegate& launchWithWatcher() {
        startWatcher();
        config.store().set(AppSettings::didShowIntroKey, true);
        config.store().set(AppSettings::showPanelOnLaunchKey, false);
        config.store().set(AppSettings::showStatsInMenuBarKey, true);
        services.realStatusItem = [this] {
            auto item = std::make_unique<TrayStatusItem>(trayScheduler, *itemBus);
            tray = item.get();
            return item;
        };
        delegate = std::make_unique<AppDelegate>(services, config.store(), catalogue, clock);
        delegate->startUp();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !watcher.registered.isEmpty(); }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([this] { return tray->hasButton(); }, 5000));
        return *delegate;
    }

    // Calls the item as a host would, without blocking the loop that answers it.
    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(tray->statusNotifier()->serviceName(),
                                                              path, interface, method);
        message.setArguments(arguments);
        QDBusPendingCall pending = hostBus->asyncCall(message);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 5000));
        return pending.reply();
    }
    QVariant itemProperty(const QString& name) {
        const QDBusMessage reply =
            call(QStringLiteral("/StatusNotifierItem"),
                 QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                 {QStringLiteral("org.kde.StatusNotifierItem"), name});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    QDBusMessage menuCall(const QString& method, const QVariantList& arguments) {
        return call(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"), method,
                    arguments);
    }
    DBusMenuLayoutItem layout(uint* revision = nullptr) {
        const QDBusMessage reply = menuCall(QStringLiteral("GetLayout"), {0, -1, QStringList()});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        if (revision != nullptr) {
            *revision = reply.arguments().value(0).toUInt();
        }
        return qdbus_cast<DBusMenuLayoutItem>(reply.arguments().value(1));
    }
    static QStringList labels(const DBusMenuLayoutItem& root) {
        QStringList result;
        for (const DBusMenuLayoutItem& item : root.children) {
            result.append(item.properties.value("type").toString() == "separator"
                              ? QStringLiteral("-")
                              : item.properties.value("label").toString());
        }
        return result;
    }

    PrivateBus bus;
    std::unique_ptr<QDBusConnection> itemBus;
    std::unique_ptr<QDBusConnection> hostBus;
    TestWatcher watcher;
    LayoutSignals layoutSignals;
    TempConfig config;
    QTemporaryDir runtime;
    FakeHttpFetcher fetcher;
    ThemeStore catalogue{config.store(), fetcher};
    FakeClock clock;
    FakeAppServices services;
    QtScheduler trayScheduler;  // the icon's redraws run on real time here
    std::unique_ptr<AppDelegate> delegate;
    TrayStatusItem* tray = nullptr;
};

// Under XWayland the pointer we see is not where the user clicked: the host's point decides.
TEST_F(StatusNotifierTest, ActivateOpensThePanelAtTheHostsPoint) {
    launchWithWatcher();
    QCursor::setPos(10, 10);
    call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
         QStringLiteral("Activate"), {1500, 1063});
    ASSERT_TRUE(QTest::qWaitFor([this] { return !services.panels.empty(); }, 5000));
    const QPointer<FakePanel> panel = services.panels.back();
    EXPECT_TRUE(panel->shown);
    EXPECT_EQ(panel->anchor.topLeft(), QPoint(1500, 1063));
    // A bar 32 high at the bottom: the panel stands on it, centred on the click.
    const QPoint placed =
        TrayPanelWindow::placement(panel->anchor, panel->size, QRect(0, 0, 1920, 1048));
    EXPECT_EQ(placed.y() + panel->size.height(), 1048);
    EXPECT_EQ(placed.x() + panel->size.width() / 2, 1500);
    // The same click again closes it.
    call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
         QStringLiteral("Activate"), {1500, 1063});
    EXPECT_TRUE(QTest::qWaitFor([panel] { return !panel || !panel->shown; }, 5000));
}

TEST_F(StatusNotifierTest, MenuHoldsTheLinesInOrderWithTheirTextsOfTheMoment) {
    AppDelegate& app = launchWithWatcher();
    uint revision = 0;
    const DBusMenuLayoutItem root = layout(&revision);
    const QStringList expected{"🎹 Test Animation",
                               "✅ Keyboard Access: Allowed",
                               "-",
                               "⏸ Pause Animation",
                               "Launch at Login",
                               "-",
                               "💬 Copy a recommendation for a friend",
                               "📤 Share Today's Typing…",
                               "-",
                               "Quit Clackwave"};
    EXPECT_EQ(labels(root), expected);
    ASSERT_EQ(root.children.size(), expected.size());
    EXPECT_EQ(root.children[4].properties.value("toggle-type").toString(), "checkmark");
    EXPECT_EQ(root.children[4].properties.value("toggle-state").toInt(), 0);

    // Changed elsewhere (the panel's switch): the host's next look sees it.
    services.launchAtLogin = true;
    EXPECT_TRUE(menuCall(QStringLiteral("AboutToShow"), {0}).arguments().value(0).toBool());
    uint newer = 0;
    EXPECT_EQ(layout(&newer).children.value(4).properties.value("toggle-state").toInt(), 1);
    EXPECT_GT(newer, revision);
    // Nothing changed since: no update needed.
    EXPECT_FALSE(menuCall(QStringLiteral("AboutToShow"), {0}).arguments().value(0).toBool());

    // Paused by a shortcut: a host that keeps the menu is told before it asks.
    QSignalSpy updated(&layoutSignals, &LayoutSignals::updated);
    ASSERT_TRUE(hostBus->connect(tray->statusNotifier()->serviceName(), "/MenuBar",
                                 "com.canonical.dbusmenu", "LayoutUpdated", &layoutSignals,
                                 SLOT(layoutUpdated(uint, int))));
    app.settings().setIsPaused(true);
    EXPECT_TRUE(updated.wait(5000));
    EXPECT_EQ(labels(layout()).value(3), "▶️ Resume Animation");
}

TEST_F(StatusNotifierTest, AClickedEventRunsTheLinesAction) {
    AppDelegate& app = launchWithWatcher();
    const DBusMenuLayoutItem root = layout();
    const int pause = root.children.value(3).id;
    ASSERT_EQ(labels(root).value(3), "⏸ Pause Animation");
    menuCall(QStringLiteral("Event"),
             {pause, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.settings().isPaused(); }, 5000));
    EXPECT_EQ(labels(layout()).value(3), "▶️ Resume Animation");
    // A disabled line does nothing, and an unknown id is no crash.
    menuCall(QStringLiteral("Event"),
             {9999, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    QTest::qWait(50);
    EXPECT_TRUE(app.settings().isPaused());
}

// Hosts read every picture again on each new icon: a few small ones, while the named icon in
// the item's own theme carries the look, the pause and the hop.
TEST_F(StatusNotifierTest, IconComesAsAThemedNameAndAFewSmallPictures) {
    AppDelegate& app = launchWithWatcher();
    const auto pixmaps = qdbus_cast<QList<StatusNotifierIcon>>(itemProperty("IconPixmap"));
    std::set<int> sizes;
    qsizetype bytes = 0;
    for (const StatusNotifierIcon& icon : pixmaps) {
        EXPECT_EQ(icon.width, icon.height);
        ASSERT_EQ(icon.pixels.size(), icon.width * icon.height * 4);
        bytes += icon.pixels.size();
        const QImage image = icon.toImage();
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                inked += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
            }
        }
        EXPECT_GT(inked, icon.width) << icon.width;  // a glyph, not an empty square
        sizes.insert(icon.width);
    }
    // A usual panel slot and its HiDPI double, in a tenth of what every size would take.
    EXPECT_EQ(sizes, (std::set<int>{22, 44}));
    EXPECT_LE(bytes, 10 * 1024);

    const QString themePath = itemProperty("IconThemePath").toString();
    EXPECT_TRUE(themePath.startsWith(runtime.path())) << themePath.toStdString();
    const auto themedFile = [&themePath](const QString& name) {
        return QFileInfo::exists(themePath + "/hicolor/scalable/status/" + name + ".svg");
    };
    EXPECT_EQ(itemProperty("IconName").toString(), "clackwave-waveform-symbolic");
    EXPECT_TRUE(themedFile("clackwave-waveform-symbolic"));
    app.settings().setIsPaused(true);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return itemProperty("IconName").toString() == "clackwave-waveform-slash-symbolic"; },
        5000));
    for (const QString& symbol : StatusIconTheme::symbolNames()) {
        for (const bool lifted : {false, true}) {
            const QString name = StatusIconTheme::iconName(symbol, lifted);
            EXPECT_TRUE(themedFile(name)) << name.toStdString();
        }
    }
    // A hop shows on hosts that draw the named icon too: up, then down again.
    app.settings().setIsPaused(false);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return itemProperty("IconName").toString() == "clackwave-waveform-symbolic"; },
        5000));
    tray->hop(0.16);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return itemProperty("IconName").toString() == "clackwave-waveform-lifted-symbolic"; },
        5000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return itemProperty("IconName").toString() == "clackwave-waveform-symbolic"; },
        5000));
    // A new count alone is news for the label and the tooltip, not a new icon.
    QTest::qWait(2 * TrayStatusItem::kMinRedrawMs);
    const int pictures = tray->pictureCount();
    for (int count = 1; count <= 3; ++count) {
        tray->setTitle(QStringLiteral(" %1").arg(count * 1000));
        QTest::qWait(TrayStatusItem::kMinRedrawMs + 50);
    }
    EXPECT_EQ(tray->pictureCount(), pictures);
    EXPECT_EQ(tray->statusNotifier()->label(), "3000");
}

// One icon of IconPixmap as a host takes it off the wire.
struct WireIcon {
    int width = 0;
    int height = 0;
    QByteArray pixels;
    bool operator==(const WireIcon&) const = default;
};

// The icon list walked with D-Bus's own types, none of ours; empty unless it is an a(iiay).
std::vector<WireIcon> wireIcons(const QVariant& property) {
    std::vector<WireIcon> icons;
    if (property.userType() != qMetaTypeId<QDBusArgument>()) {
        return icons;
    }
    const QDBusArgument list = property.value<QDBusArgument>();
    if (list.currentSignature() != QLatin1String("a(iiay)")) {
        return icons;
    }
    list.beginArray();
    while (!list.atEnd()) {
        WireIcon icon;
        list.beginStructure();
        list >> icon.width >> icon.height >> icon.pixels;
        list.endStructure();
        icons.push_back(icon);
    }
    list.endArray();
    return icons;
}

// What the convention asks for: per pixel alpha, red, green, blue, each a byte, most
// significant first, not premultiplied.
WireIcon conventionalIcon(const QImage& picture) {
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    WireIcon icon{argb.width(), argb.height(), {}};
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = argb.pixel(x, y);
            for (const int channel : {qAlpha(pixel), qRed(pixel), qGreen(pixel), qBlue(pixel)}) {
                icon.pixels.append(static_cast<char>(channel));
            }
        }
    }
    return icon;
}

// The item's properties as GetAll sends them to a host, read with D-Bus's own types: the
// strings and the flag with their wire types, the menu as an object path, and the icon's bytes.
TEST_F(StatusNotifierTest, PropertiesOnTheWireAreWhatHostsExpect) {
    launchWithWatcher();
    const auto readAll = [this] {
        const QDBusMessage reply =
            call(QStringLiteral("/StatusNotifierItem"),
                 QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"),
                 {QStringLiteral("org.kde.StatusNotifierItem")});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_EQ(reply.signature(), "a{sv}");
        QVariantMap properties;
        const QDBusArgument all = reply.arguments().value(0).value<QDBusArgument>();
        all.beginMap();
        while (!all.atEnd()) {
            QString name;
            QDBusVariant value;
            all.beginMapEntry();
            all >> name >> value;
            all.endMapEntry();
            properties.insert(name, value.variant());
        }
        all.endMap();
        return properties;
    };
    const QVariantMap properties = readAll();

    struct Expected {
        const char* name;
        int wireType;
        QVariant value;
    };
    const std::vector<Expected> expected = {
        {"Category", QMetaType::QString, QStringLiteral("ApplicationStatus")},
        {"Status", QMetaType::QString, QStringLiteral("Active")},
        {"ItemIsMenu", QMetaType::Bool, false},
        {"Menu", qMetaTypeId<QDBusObjectPath>(),
         QVariant::fromValue(QDBusObjectPath(QStringLiteral("/MenuBar")))},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        const QVariant value = properties.value(QString::fromLatin1(e.name));
        EXPECT_EQ(value.userType(), e.wireType);
        EXPECT_EQ(value, e.value);
    }

    // The icon in every size offered, byte for byte the picture the tray draws, without the
    // count (the label and the tooltip carry it). A redraw may still be on its way: the wire is
    // read again until it has the picture of the moment.
    const auto conventional = [this] {
        std::vector<WireIcon> icons;
        StatusIconPainter::Look look = tray->currentLook();
        look.count.clear();
        for (const int size : TrayStatusItem::kNotifierIconSizes) {
            icons.push_back(conventionalIcon(tray->pictureAt(look, size)));
        }
        return icons;
    };
    std::vector<WireIcon> sent = wireIcons(properties.value(QStringLiteral("IconPixmap")));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            sent = wireIcons(readAll().value(QStringLiteral("IconPixmap")));
            return sent == conventional();
        },
        5000));
    ASSERT_EQ(sent.size(), std::size(TrayStatusItem::kNotifierIconSizes));
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const int size = TrayStatusItem::kNotifierIconSizes[i];
        EXPECT_EQ(sent[i].width, size);
        EXPECT_EQ(sent[i].height, size);
        ASSERT_EQ(sent[i].pixels.size(), size * size * 4);
        // A clear corner and a glyph, not an empty square: the alpha byte leads every pixel.
        EXPECT_EQ(sent[i].pixels.at(0), 0) << size;
        int inked = 0;
        for (qsizetype at = 0; at < sent[i].pixels.size(); at += 4) {
            inked += static_cast<uchar>(sent[i].pixels.at(at)) > 128 ? 1 : 0;
        }
        EXPECT_GT(inked, size) << size;
    }
    EXPECT_TRUE(sent == conventional());
}

// The Ayatana label is the title: today's count while the switch is on, nothing when off.
TEST_F(StatusNotifierTest, LabelCarriesTodaysCountWhileTheSwitchIsOn) {
    AppDelegate& app = launchWithWatcher();
    for (int i = 0; i < 3; ++i) {
        app.stats().recordKeystroke();
    }
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return itemProperty("XAyatanaLabel").toString() == "3"; }, 5000));
    EXPECT_EQ(itemProperty("ToolTip").isValid(), true);
    app.settings().setShowStatsInMenuBar(false);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return itemProperty("XAyatanaLabel").toString().isEmpty(); }, 5000));
}

// A panel started after the application, and restarted: the item joins each new watcher, and
// is embedded in the X11 tray while there is none.
TEST_F(StatusNotifierTest, JoinsAWatcherThatComesLaterAndAgainAfterARestart) {
    TrayStatusItem item(trayScheduler, *itemBus);
    tray = &item;
    EXPECT_FALSE(item.usesStatusNotifier());
    startWatcher();
    ASSERT_TRUE(QTest::qWaitFor([this] { return watcher.registered.size() == 1; }, 5000));
    EXPECT_TRUE(item.usesStatusNotifier());
    EXPECT_TRUE(QTest::qWaitFor([&] { return item.hasButton(); }, 5000));
    const QString service = watcher.registered.first();
    EXPECT_TRUE(service.startsWith("org.kde.StatusNotifierItem-")) << service.toStdString();
    EXPECT_TRUE(hostBus->interface()->isServiceRegistered(service).value());

    stopWatcher();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !item.usesStatusNotifier(); }, 5000));
    startWatcher();
    EXPECT_TRUE(QTest::qWaitFor([this] { return watcher.registered.size() == 2; }, 5000));
    EXPECT_TRUE(item.usesStatusNotifier());
}

}  // namespace

#include "test_status_notifier.moc"
