#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <set>

#include "app/AppDelegate.h"
#include "base/Localization.h"
#include "model/ThemeStore.h"
#include "platform/shell/DBusMenuExporter.h"
#include "platform/shell/StatusIconTheme.h"
#include "platform/shell/StatusNotifierItem.h"
#include "platform/shell/StatusNotifierTransport.h"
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
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
  public:
    QStringList registered;
    QStringList listed;
    // Takes the first registration and drops it, as a host may while it starts.
    bool dropFirst = false;

    QStringList registeredItems() const { return listed; }

  public slots:
    void RegisterStatusNotifierItem(const QString& service) {
        registered.append(service);
        const QString entry = service + QStringLiteral("/StatusNotifierItem");
        if (!(dropFirst && registered.size() == 1) && !listed.contains(entry)) {
            listed.append(entry);
        }
    }
    void RegisterStatusNotifierHost(const QString& service) { Q_UNUSED(service) }
};

// Receives the menu's signals on the host's side, as they come off the wire.
class MenuSignals final : public QObject {
    Q_OBJECT
  public:
    struct Update {
        DBusMenuItemPropertiesList updated;
        DBusMenuRemovedPropertiesList removed;
    };
    std::vector<Update> updates;
    int layoutUpdates = 0;

    bool listenTo(QDBusConnection& bus, const QString& service) {
        return bus.connect(service, QStringLiteral("/MenuBar"),
                           QStringLiteral("com.canonical.dbusmenu"),
                           QStringLiteral("ItemsPropertiesUpdated"), this,
                           SLOT(propertiesUpdated(QDBusMessage))) &&
               bus.connect(
                   service, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                   QStringLiteral("LayoutUpdated"), this, SLOT(layoutUpdated(QDBusMessage)));
    }
    // The properties sent for `id` by every update so far, the newest winning.
    QVariantMap sentFor(int id) const {
        QVariantMap sent;
        for (const Update& update : updates) {
            for (const DBusMenuItemProperties& item : update.updated) {
                if (item.id == id) {
                    sent.insert(item.properties);
                }
            }
        }
        return sent;
    }
    QStringList removedFor(int id) const {
        QStringList names;
        for (const Update& update : updates) {
            for (const DBusMenuRemovedProperties& item : update.removed) {
                if (item.id == id) {
                    names += item.names;
                }
            }
        }
        return names;
    }

  public slots:
    void propertiesUpdated(const QDBusMessage& message) {
        updates.push_back(
            {qdbus_cast<DBusMenuItemPropertiesList>(message.arguments().value(0)),
             qdbus_cast<DBusMenuRemovedPropertiesList>(message.arguments().value(1))});
    }
    void layoutUpdated(const QDBusMessage& message) {
        Q_UNUSED(message)
        ++layoutUpdates;
    }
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
        ASSERT_TRUE(hostBus->registerObject(
            QStringLiteral("/StatusNotifierWatcher"), &watcher,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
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
    // The desktop the click comes from: a bar 32 high along the bottom of a 1920 x 1080 screen.
    services.screensFake.list = {
        DesktopScreen{1, QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1048)}};
    services.frontFake.dockList = {DesktopDock{QRect(0, 1048, 1920, 32), true}};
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
    // The same click again, once past the double-click time, closes it.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
         QStringLiteral("Activate"), {1500, 1063});
    EXPECT_TRUE(QTest::qWaitFor([panel] { return !panel || !panel->shown; }, 5000));
}

TEST_F(StatusNotifierTest, MenuHoldsTheLinesInOrderWithTheirTextsOfTheMoment) {
    AppDelegate& app = launchWithWatcher();
    uint revision = 0;
    const DBusMenuLayoutItem root = layout(&revision);
    const QStringList expected{"Open Clackwave",
                               "-",
                               "🎹 Test Animation",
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
    EXPECT_EQ(root.children[6].properties.value("toggle-type").toString(), "checkmark");
    EXPECT_EQ(root.children[6].properties.value("toggle-state").toInt(), 0);

    // Changed elsewhere (the panel's switch): the host's next look sees it.
    services.launchAtLogin = true;
    EXPECT_TRUE(menuCall(QStringLiteral("AboutToShow"), {0}).arguments().value(0).toBool());
    uint newer = 0;
    EXPECT_EQ(layout(&newer).children.value(6).properties.value("toggle-state").toInt(), 1);
    EXPECT_GT(newer, revision);
    // Nothing changed since: no update needed.
    EXPECT_FALSE(menuCall(QStringLiteral("AboutToShow"), {0}).arguments().value(0).toBool());

    // Paused by a shortcut: a host that keeps the menu is sent the line's new text before it
    // asks, under the id it knows.
    MenuSignals menuSignals;
    ASSERT_TRUE(menuSignals.listenTo(*hostBus, tray->statusNotifier()->serviceName()));
    const int pause = root.children.value(5).id;
    app.settings().setIsPaused(true);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return menuSignals.sentFor(pause).value("label").toString() ==
                   "▶️ Resume Animation";
        },
        5000));
    EXPECT_EQ(menuSignals.layoutUpdates, 0);
    EXPECT_EQ(labels(layout()).value(5), "▶️ Resume Animation");
    EXPECT_EQ(layout().children.value(5).id, pause);
}

TEST_F(StatusNotifierTest, AClickedEventRunsTheLinesAction) {
    AppDelegate& app = launchWithWatcher();
    const DBusMenuLayoutItem root = layout();
    const int pause = root.children.value(5).id;
    ASSERT_EQ(labels(root).value(5), "⏸ Pause Animation");
    menuCall(QStringLiteral("Event"),
             {pause, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.settings().isPaused(); }, 5000));
    EXPECT_EQ(labels(layout()).value(5), "▶️ Resume Animation");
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

// Where a left click opens the menu (GNOME), the menu's first line opens the panel, in the
// user's language.
TEST_F(StatusNotifierTest, TheMenusFirstLineOpensThePanel) {
    for (const bool chinese : {false, true}) {
        SCOPED_TRACE(chinese ? "Chinese" : "English");
        AppLanguage::overrideForTesting(chinese);
        if (!delegate) {
            launchWithWatcher();
        }
        const DBusMenuLayoutItem root = layout();
        EXPECT_EQ(labels(root).mid(0, 2),
                  (QStringList{chinese ? "打开 Clackwave" : "Open Clackwave", "-"}));
        const std::size_t panelsBefore = services.panels.size();
        menuCall(QStringLiteral("Event"), {root.children.value(0).id, QStringLiteral("clicked"),
                                           QVariant::fromValue(QDBusVariant(0)), 0u});
        ASSERT_TRUE(QTest::qWaitFor([&] { return services.panels.size() > panelsBefore; }, 5000));
        EXPECT_TRUE(services.panels.back()->shown);
        services.panels.back()->closePanel();
    }
    AppLanguage::overrideForTesting(false);
}

// The exporter alone on a private bus, its lines from a list the test edits.
class MenuExporterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StatusNotifierTypes::registerTypes();
        ASSERT_TRUE(bus.isRunning()) << bus.failure().toStdString();
        itemBus = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("item")));
        hostBus = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("host")));
        ASSERT_TRUE(menuSignals.listenTo(*hostBus, itemBus->baseService()));
        restart();
    }

    // A new menu of four lines: Pause, a separator, Launch at Login (a check mark), Quit.
    void restart() {
        menu.reset();
        entries = {line("pause", "Pause"), StatusMenuEntry::makeSeparator(),
                   line("login", "Launch at Login"), line("quit", "Quit")};
        entries[2].checkable = true;
        menu = std::make_unique<DBusMenuExporter>(*itemBus, QStringLiteral("/MenuBar"));
        ASSERT_TRUE(menu->isExported());
        menu->setSource([this] { return entries; });
        menuCall(QStringLiteral("GetLayout"), {0, -1, QStringList()});
        menuSignals.updates.clear();
        menuSignals.layoutUpdates = 0;
    }

    StatusMenuEntry line(const char* key, const char* text) {
        StatusMenuEntry entry = StatusMenuEntry::item(
            QString::fromUtf8(text), [this, key] { ran.append(QString::fromLatin1(key)); });
        entry.key = QString::fromLatin1(key);
        return entry;
    }

    QDBusMessage menuCall(const QString& method, const QVariantList& arguments) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(itemBus->baseService(), QStringLiteral("/MenuBar"),
                                           QStringLiteral("com.canonical.dbusmenu"), method);
        message.setArguments(arguments);
        QDBusPendingCall pending = hostBus->asyncCall(message);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 5000));
        // Signals sent before the answer have been handled once it is here.
        QCoreApplication::processEvents();
        return pending.reply();
    }
    DBusMenuLayoutItem layout() {
        return qdbus_cast<DBusMenuLayoutItem>(
            menuCall(QStringLiteral("GetLayout"), {0, -1, QStringList()}).arguments().value(1));
    }
    // The id of each line, by its label ("-" for a separator).
    QMap<QString, int> idsByLabel() {
        QMap<QString, int> ids;
        for (const DBusMenuLayoutItem& item : layout().children) {
            const QString label = item.properties.value("type").toString() == "separator"
                                      ? QStringLiteral("-")
                                      : item.properties.value("label").toString();
            ids.insert(label, item.id);
        }
        return ids;
    }
    void click(int id) {
        menuCall(QStringLiteral("Event"),
                 {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
        QCoreApplication::processEvents();  // the action runs once the call is answered
    }

    PrivateBus bus;
    std::unique_ptr<QDBusConnection> itemBus;
    std::unique_ptr<QDBusConnection> hostBus;
    QList<StatusMenuEntry> entries;
    QStringList ran;
    std::unique_ptr<DBusMenuExporter> menu;
    MenuSignals menuSignals;
};

// A line keeps its id through every change of its text, check mark or state; hosts hear of
// each changed property, and of a new set of lines; a click on an id sent before always runs the
// line that id was, or nothing once it is gone.
TEST_F(MenuExporterTest, LinesKeepTheirIdsAndHostsHearWhatChanged) {
    struct Change {
        const char* name;
        std::function<void(QList<StatusMenuEntry>&)> apply;
        const char* line;            // the label the line had before, "" for none
        QVariantMap sent;            // its properties the host is sent
        QStringList removed;         // its properties the host is told are gone
        bool newSetOfLines = false;  // a LayoutUpdated
    };
    const std::vector<Change> changes = {
        {"a new text", [](auto& e) { e[0].text = "Resume"; }, "Pause", {{"label", "Resume"}}, {}},
        {"a check mark",
         [](auto& e) { e[2].checked = true; },
         "Launch at Login",
         {{"toggle-state", 1}},
         {}},
        {"disabled", [](auto& e) { e[3].action = {}; }, "Quit", {{"enabled", false}}, {}},
        {"no longer a check-mark line",
         [](auto& e) { e[2].checkable = false; },
         "Launch at Login",
         {},
         {"toggle-type", "toggle-state"}},
        {"a line goes", [](auto& e) { e.removeAt(2); }, "", {}, {}, true},
        {"a line comes", [this](auto& e) { e.insert(1, line("test", "Test")); }, "", {}, {}, true},
        {"nothing", [](auto&) {}, "", {}, {}, false},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        restart();
        // A host about to show the menu learns whether to read it again.
        change.apply(entries);
        const bool changed = !QString::fromLatin1(change.line).isEmpty() || change.newSetOfLines;
        EXPECT_EQ(menuCall(QStringLiteral("AboutToShow"), {0}).arguments().value(0).toBool(),
                  changed);
        // A host that keeps the menu hears of the change as it happens.
        restart();
        const QMap<QString, int> before = idsByLabel();
        change.apply(entries);
        menu->refresh(true);
        menuCall(QStringLiteral("GetLayout"), {0, -1, QStringList()});
        EXPECT_EQ(menuSignals.layoutUpdates > 0, change.newSetOfLines);
        if (QString::fromLatin1(change.line).isEmpty()) {
            EXPECT_TRUE(menuSignals.updates.empty());
        } else {
            const int id = before.value(QString::fromLatin1(change.line));
            EXPECT_EQ(menuSignals.sentFor(id), change.sent);
            QStringList removed = menuSignals.removedFor(id);
            removed.sort();
            QStringList expectedRemoved = change.removed;
            expectedRemoved.sort();
            EXPECT_EQ(removed, expectedRemoved);
        }
        // Every line still there has the id it had; a click on an old id runs that line or,
        // once the line is gone, nothing.
        const QMap<QString, int> after = idsByLabel();
        QMap<int, QString> keyById;
        for (const StatusMenuEntry& entry : entries) {
            if (!entry.separator && entry.action) {
                keyById.insert(after.value(entry.text), entry.key);
            }
        }
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (after.contains(it.key())) {
                EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
            }
            ran.clear();
            click(it.value());
            EXPECT_EQ(ran, keyById.contains(it.value()) ? QStringList{keyById.value(it.value())}
                                                        : QStringList())
                << it.key().toStdString();
        }
    }
}

// Every property a host reads holds a value of its type from the moment the item's name is on the
// bus: a host that finds the item early (GNOME's looks through the bus as it starts) and reads a
// property as empty drops the item for good.
TEST_F(StatusNotifierTest, EveryPropertyHoldsAValueOnceTheNameIsOnTheBus) {
    startWatcher();
    StatusNotifierItem item(*itemBus);
    const auto named = [&] {
        return hostBus->interface()->isServiceRegistered(item.serviceName()).value();
    };
    EXPECT_FALSE(named());
    item.registerWithWatcher();
    ASSERT_TRUE(QTest::qWaitFor(named, 5000));
    QDBusMessage message = QDBusMessage::createMethodCall(
        item.serviceName(), QStringLiteral("/StatusNotifierItem"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    message << QStringLiteral("org.kde.StatusNotifierItem");
    QDBusPendingCall pending = hostBus->asyncCall(message);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 5000));
    const QDBusMessage reply = pending.reply();
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().value(0));
    struct Expected {
        const char* name;
        const char* signature;
        bool hasText;  // a string that may not be empty
    };
    const std::vector<Expected> expected = {
        {"Category", "s", true},
        {"Id", "s", true},
        {"Title", "s", true},
        {"Status", "s", true},
        {"WindowId", "i", false},
        {"IconName", "s", true},
        {"IconThemePath", "s", false},
        {"IconPixmap", "a(iiay)", false},
        {"OverlayIconName", "s", false},
        {"AttentionIconName", "s", false},
        {"ToolTip", "(sa(iiay)ss)", false},
        {"ItemIsMenu", "b", false},
        {"Menu", "o", false},
        {"XAyatanaLabel", "s", false},
        {"XAyatanaLabelGuide", "s", false},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        const QVariant value = properties.value(QString::fromLatin1(e.name));
        ASSERT_TRUE(value.isValid());
        const QString signature =
            value.userType() == qMetaTypeId<QDBusArgument>()
                ? value.value<QDBusArgument>().currentSignature()
                : QString::fromLatin1(QDBusMetaType::typeToSignature(value.metaType()));
        EXPECT_EQ(signature, QString::fromLatin1(e.signature));
        if (e.hasText) {
            EXPECT_FALSE(value.toString().isEmpty());
        }
    }
    const auto tip = qdbus_cast<StatusNotifierToolTip>(properties.value("ToolTip"));
    EXPECT_EQ(tip.title, "Clackwave");
}

// A watcher that takes the item and then drops it (GNOME's, when it both finds the item on the
// bus and is asked to register it) does not list it a moment later: the item registers again.
TEST_F(StatusNotifierTest, RegistersAgainWhenTheWatcherDoesNotListTheItem) {
    watcher.dropFirst = true;
    startWatcher();
    TrayStatusItem item(trayScheduler, *itemBus);
    tray = &item;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return watcher.registered.size() == 2 && watcher.listed.size() == 1; },
        4000 + static_cast<int>(StatusNotifierTransport::kListedCheckSeconds * 1000)));
    EXPECT_TRUE(item.hasButton());
    // Once listed, it stays put.
    QTest::qWait(static_cast<int>(StatusNotifierTransport::kListedCheckSeconds * 1000) + 500);
    EXPECT_EQ(watcher.registered.size(), 2);
}

// One click that reaches us twice: the panel opens and stays open; a click after the
// double-click time is a new one.
TEST_F(StatusNotifierTest, ASecondActivateWithinTheDoubleClickTimeIsIgnored) {
    startWatcher();
    FakeScheduler scheduler;
    TrayStatusItem item(scheduler, *itemBus);
    tray = &item;
    ASSERT_TRUE(QTest::qWaitFor([&] { return item.hasButton(); }, 5000));
    QSignalSpy clicks(&item, &StatusItemHost::leftClicked);
    const auto activate = [this] {
        call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
             QStringLiteral("Activate"), {1500, 1063});
    };
    activate();
    activate();
    EXPECT_EQ(clicks.size(), 1);
    scheduler.advance(QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0 + 0.01);
    activate();
    EXPECT_EQ(clicks.size(), 2);
}

// Hosts get a title and a line about today's typing in the user's language, worded as the
// panel words it, and a label guide as wide as the count can grow, not the count itself.
TEST_F(StatusNotifierTest, ToolTipSaysTodaysKeysAndTheLabelGuideIsTheWidestCount) {
    struct Case {
        bool chinese;
        int keys;
        const char* text;
    };
    const std::vector<Case> cases = {
        {false, 1, "1 key today"},
        {false, 3, "3 keys today"},
        {true, 3, "今日按键 3"},
    };
    AppDelegate& app = launchWithWatcher();
    int typed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        AppLanguage::overrideForTesting(c.chinese);
        for (; typed < c.keys; ++typed) {
            app.stats().recordKeystroke();
        }
        app.settings().setShowStatsInMenuBar(false);
        app.settings().setShowStatsInMenuBar(true);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const auto tip = qdbus_cast<StatusNotifierToolTip>(itemProperty("ToolTip"));
                return tip.title == "Clackwave" && tip.text == QString::fromUtf8(c.text);
            },
            5000));
        EXPECT_EQ(itemProperty("XAyatanaLabelGuide").toString(), "8,888");
    }
    AppLanguage::overrideForTesting(false);
}

TEST(TrayLabelGuide, IsTheWidestLabelOfItsKind) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"", ""},          {"3", "8,888"},     {"2,345", "8,888"},   {"12.3K", "88.8K"},
        {"123K", "8,888"}, {"1234K", "8888K"}, {"12.3万", "88.8万"},
    };
    for (const auto& [label, guide] : cases) {
        EXPECT_EQ(TrayStatusItem::labelGuide(QString::fromUtf8(label)), QString::fromUtf8(guide))
            << label;
    }
}

// Calls any program on the session bus may make. Each answers (with an error where nothing
// fits), and each costs what the menu has: one line answers once, one click is one action and
// the lines are built once, however many ids, names or events a call carries.
TEST_F(MenuExporterTest, HostileCallsAreAnsweredWithinWhatTheMenuHas) {
    int built = 0;
    menu->setSource([this, &built] {
        ++built;
        return entries;
    });
    const int pause = idsByLabel().value("Pause");
    ASSERT_GT(pause, 0);
    const auto many = [](int count, auto value) { return QList<decltype(value)>(count, value); };
    struct Call {
        const char* name;
        const char* method;
        std::function<QVariantList()> arguments;
        std::function<void(const QDBusMessage&)> check;
    };
    const std::vector<Call> calls = {
        {"GetProperty of an id not in the menu", "GetProperty",
         [] {
             return QVariantList{9999, QStringLiteral("label")};
         },
         [](const QDBusMessage& reply) { EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage); }},
        {"GetProperty of a name no line has", "GetProperty",
         [&] {
             return QVariantList{pause, QStringLiteral("no-such-property")};
         },
         [](const QDBusMessage& reply) { EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage); }},
        {"GetProperty of a line's label", "GetProperty",
         [&] {
             return QVariantList{pause, QStringLiteral("label")};
         },
         [](const QDBusMessage& reply) {
             EXPECT_EQ(reply.arguments().value(0).value<QDBusVariant>().variant().toString(),
                       "Pause");
         }},
        {"GetLayout of an id not in the menu", "GetLayout",
         [] {
             return QVariantList{9999, -1, QStringList()};
         },
         [](const QDBusMessage& reply) { EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage); }},
        {"GetGroupProperties of one id 110,000 times, one name 10,000 times", "GetGroupProperties",
         [&] {
             return QVariantList{QVariant::fromValue(many(110'000, pause)),
                                 QStringList(many(10'000, QStringLiteral("label")))};
         },
         [&](const QDBusMessage& reply) {
             const auto items = qdbus_cast<DBusMenuItemPropertiesList>(reply.arguments().value(0));
             ASSERT_EQ(items.size(), 1);
             EXPECT_EQ(items[0].id, pause);
             EXPECT_EQ(items[0].properties.keys(), QStringList{"label"});
         }},
        {"AboutToShowGroup of the root 500,000 times", "AboutToShowGroup",
         [&] {
             built = 0;
             return QVariantList{QVariant::fromValue(many(500'000, 0))};
         },
         [&](const QDBusMessage& reply) {
             EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage);
             EXPECT_LE(built, 1);
         }},
        {"EventGroup of 200,000 clicks on one line", "EventGroup",
         [&] {
             ran.clear();
             DBusMenuEventList events(200'000,
                                      {pause, QStringLiteral("clicked"), QDBusVariant(0), 0u});
             return QVariantList{QVariant::fromValue(events)};
         },
         [&](const QDBusMessage& reply) {
             EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage);
             QCoreApplication::processEvents();
             EXPECT_EQ(ran, QStringList{"pause"});
         }},
        {"EventGroup of ids none of which is in the menu", "EventGroup",
         [] {
             DBusMenuEventList events(1'000,
                                      {9999, QStringLiteral("clicked"), QDBusVariant(0), 0u});
             return QVariantList{QVariant::fromValue(events)};
         },
         [](const QDBusMessage& reply) { EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage); }},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        const QDBusMessage reply = menuCall(QString::fromLatin1(c.method), c.arguments());
        c.check(reply);
    }
}

// A host that asks for the menu again and again, anywhere: one menu is open, on a screen.
// Clicks at the ends of an int's range are taken as they come, and nothing overflows.
TEST_F(StatusNotifierTest, ExtremeClicksLeaveOneMenuOnAScreen) {
    launchWithWatcher();
    const auto openMenus = [] {
        QList<QMenu*> menus;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == "statusMenu" && widget->isVisible()) {
                menus.append(qobject_cast<QMenu*>(widget));
            }
        }
        return menus;
    };
    const int most = std::numeric_limits<int>::max();
    const int least = std::numeric_limits<int>::min();
    const std::vector<QPoint> points = {{0, most}, {most, most}, {least, least}, {-5, -5},
                                        {most, 0}, {0, 0},       {least, most}};
    for (const QPoint& point : points) {
        SCOPED_TRACE(testing::Message() << point.x() << "," << point.y());
        for (const char* method : {"Activate", "SecondaryActivate"}) {
            call(QStringLiteral("/StatusNotifierItem"),
                 QStringLiteral("org.kde.StatusNotifierItem"), QString::fromLatin1(method),
                 {point.x(), point.y()});
        }
        for (int i = 0; i < 53; ++i) {
            call(QStringLiteral("/StatusNotifierItem"),
                 QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("ContextMenu"),
                 {point.x(), point.y()});
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return openMenus().size() == 1; }, 5000))
            << openMenus().size();
        const QRect shown = openMenus().first()->geometry();
        bool onAScreen = false;
        for (const QScreen* screen : QGuiApplication::screens()) {
            onAScreen = onAScreen || screen->geometry().contains(shown.topLeft());
        }
        EXPECT_TRUE(onAScreen) << shown.x() << "," << shown.y();
        if (const std::optional<QRect> anchor = tray->buttonGeometry()) {
            EXPECT_EQ(anchor->topLeft(), point);
        }
        // The panel at such a point still stands on the screen.
        const QRect area(0, 0, 1920, 1048);
        EXPECT_TRUE(
            area.contains(TrayPanelWindow::placement(QRect(point, point), QSize(480, 600), area)));
        for (QMenu* open : openMenus()) {
            open->close();
        }
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
    }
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
