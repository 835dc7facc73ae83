#include "platform/shell/StatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <atomic>

#include "base/Logging.h"

// The org.kde.StatusNotifierItem interface, answering from the item.
class StatusNotifierItemAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(QList<StatusNotifierIcon> IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ none)
    Q_PROPERTY(QList<StatusNotifierIcon> OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ none)
    Q_PROPERTY(QList<StatusNotifierIcon> AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ none)
    Q_PROPERTY(StatusNotifierToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide)

  public:
    explicit StatusNotifierItemAdaptor(StatusNotifierItem* item)
        : QDBusAbstractAdaptor(item), m_item(item) {}

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QStringLiteral("clackwave"); }
    QString title() const { return QStringLiteral("Clackwave"); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString iconName() const { return m_item->m_iconName; }
    QString iconThemePath() const { return m_item->m_iconThemePath; }
    StatusNotifierIconList iconPixmap() const { return m_item->m_pixmaps; }
    QString none() const { return {}; }
    StatusNotifierIconList noPixmaps() const { return {}; }
    StatusNotifierToolTip toolTip() const {
        return {QString(), {}, m_item->m_toolTipTitle, m_item->m_toolTipText};
    }
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const {
        return QDBusObjectPath(QString::fromLatin1(StatusNotifierItem::kMenuPath));
    }
    QString label() const { return m_item->m_label; }
    QString labelGuide() const { return m_item->m_labelGuide; }

  public slots:
    void Activate(int x, int y) { emit m_item->activated({x, y}); }
    void SecondaryActivate(int x, int y) {
        Q_UNUSED(x)
        Q_UNUSED(y)
    }
    void ContextMenu(int x, int y) { emit m_item->contextMenuRequested({x, y}); }
    void Scroll(int delta, const QString& orientation) {
        Q_UNUSED(delta)
        Q_UNUSED(orientation)
    }

  signals:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);
    void XAyatanaNewLabel(const QString& label, const QString& guide);

  private:
    StatusNotifierItem* m_item;
};

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {
    StatusNotifierTypes::registerTypes();
    static std::atomic<int> instances{0};
    m_serviceName = QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                        .arg(QCoreApplication::applicationPid())
                        .arg(++instances);
    m_adaptor = new StatusNotifierItemAdaptor(this);
    m_menu = std::make_unique<DBusMenuExporter>(m_bus, QString::fromLatin1(kMenuPath));
    // The name comes later, with the first registration: a host that finds the item by its name
    // (GNOME's looks through the bus as it starts) finds it whole.
    m_exported = m_bus.isConnected() &&
                 m_bus.registerObject(QString::fromLatin1(kItemPath), this,
                                      QDBusConnection::ExportAdaptors) &&
                 m_menu->isExported();
    if (!m_exported) {
        qCWarning(logTray) << "could not offer the status item on the session bus:"
                           << m_bus.lastError().message();
    }
}

StatusNotifierItem::~StatusNotifierItem() {
    if (m_bus.isConnected()) {
        if (m_named) {
            m_bus.unregisterService(m_serviceName);
        }
        m_bus.unregisterObject(QString::fromLatin1(kItemPath));
    }
}

void StatusNotifierItem::registerWithWatcher() {
    if (m_exported && !m_named) {
        m_named = m_bus.registerService(m_serviceName);
        if (!m_named) {
            qCWarning(logTray) << "could not take the status item's name on the session bus:"
                               << m_bus.lastError().message();
        }
    }
    if (!m_named) {
        emit registrationFinished(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kWatcherService), QStringLiteral("/StatusNotifierWatcher"),
        QString::fromLatin1(kWatcherService), QStringLiteral("RegisterStatusNotifierItem"));
    call << m_serviceName;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const bool ok = !finished->isError();
                if (!ok) {
                    qCWarning(logTray) << "the tray's watcher refused the status item:"
                                       << finished->error().message();
                }
                emit registrationFinished(ok);
            });
}

void StatusNotifierItem::checkListed() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kWatcherService), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QString::fromLatin1(kWatcherService) << QStringLiteral("RegisteredStatusNotifierItems");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *finished;
                if (reply.isError()) {
                    return;  // a watcher that does not say cannot be checked
                }
                // Watchers list a name, a name with the path, or the connection with the path.
                const QString unique = m_bus.baseService();
                bool listed = false;
                for (const QString& entry : reply.value().variant().toStringList()) {
                    const QString name = entry.section(u'/', 0, 0);
                    listed = listed || name == m_serviceName || name == unique;
                }
                emit listedByWatcher(listed);
            });
}

void StatusNotifierItem::setIcon(const StatusNotifierIconList& pixmaps, const QString& iconName,
                                 const QString& themePath) {
    bool changed = iconName != m_iconName || themePath != m_iconThemePath ||
                   pixmaps.size() != m_pixmaps.size();
    for (qsizetype i = 0; !changed && i < pixmaps.size(); ++i) {
        changed = pixmaps[i].pixels != m_pixmaps[i].pixels;
    }
    if (!changed) {
        return;
    }
    m_pixmaps = pixmaps;
    m_iconName = iconName;
    m_iconThemePath = themePath;
    emit m_adaptor->NewIcon();
}

void StatusNotifierItem::setToolTip(const QString& title, const QString& text) {
    if (title == m_toolTipTitle && text == m_toolTipText) {
        return;
    }
    m_toolTipTitle = title;
    m_toolTipText = text;
    emit m_adaptor->NewToolTip();
}

void StatusNotifierItem::setLabel(const QString& label, const QString& guide) {
    if (label == m_label && guide == m_labelGuide) {
        return;
    }
    m_label = label;
    m_labelGuide = guide;
    emit m_adaptor->XAyatanaNewLabel(m_label, m_labelGuide);
}

#include "StatusNotifierItem.moc"
