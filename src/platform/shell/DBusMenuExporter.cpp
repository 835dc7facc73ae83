#include "platform/shell/DBusMenuExporter.h"

#include <QDBusAbstractAdaptor>
#include <QDBusMetaType>

#include "base/Logging.h"

namespace {

// "_" marks a mnemonic in a menu label; ours have none.
QString escapedLabel(const QString& text) {
    QString label = text;
    return label.replace(u'_', QStringLiteral("__"));
}

QString signatureOf(const StatusMenuEntry& entry) {
    if (entry.separator) {
        return QStringLiteral("-");
    }
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(entry.text)
        .arg(entry.action ? 1 : 0)
        .arg(entry.checkable ? 1 : 0)
        .arg(entry.checked ? 1 : 0)
        .arg(entry.shortcut);
}

QVariantMap propertiesOf(const StatusMenuEntry& entry) {
    QVariantMap properties;
    if (entry.separator) {
        properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
        return properties;
    }
    properties.insert(QStringLiteral("label"), escapedLabel(entry.text));
    properties.insert(QStringLiteral("enabled"), static_cast<bool>(entry.action));
    if (entry.checkable || entry.checked) {
        properties.insert(QStringLiteral("toggle-type"), QStringLiteral("checkmark"));
        properties.insert(QStringLiteral("toggle-state"), entry.checked ? 1 : 0);
    }
    if (!entry.shortcut.isEmpty()) {
        const QList<QStringList> keys{{QStringLiteral("Control"), entry.shortcut}};
        properties.insert(QStringLiteral("shortcut"), QVariant::fromValue(keys));
    }
    return properties;
}

QVariantMap filtered(const QVariantMap& properties, const QStringList& names) {
    if (names.isEmpty()) {
        return properties;
    }
    QVariantMap kept;
    for (const QString& name : names) {
        if (properties.contains(name)) {
            kept.insert(name, properties.value(name));
        }
    }
    return kept;
}

}  // namespace

// The com.canonical.dbusmenu interface, answering from the exporter.
class DBusMenuAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

  public:
    explicit DBusMenuAdaptor(DBusMenuExporter* menu) : QDBusAbstractAdaptor(menu), m_menu(menu) {}

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

  public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   DBusMenuLayoutItem& layout) {
        Q_UNUSED(recursionDepth)
        if (parentId == 0) {
            m_menu->refresh(false);
        }
        layout = m_menu->layout(parentId, propertyNames);
        return m_menu->revision();
    }

    QList<DBusMenuItemProperties> GetGroupProperties(const QList<int>& ids,
                                                     const QStringList& propertyNames) {
        DBusMenuItemPropertiesList result;
        for (const int id : ids) {
            if (m_menu->hasItem(id)) {
                result.append({id, m_menu->itemProperties(id, propertyNames)});
            }
        }
        return result;
    }

    QDBusVariant GetProperty(int id, const QString& name) {
        return QDBusVariant(m_menu->itemProperties(id, {name}).value(name));
    }

    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp) {
        Q_UNUSED(data)
        Q_UNUSED(timestamp)
        handleEvent(id, eventId);
    }

    QList<int> EventGroup(const QList<DBusMenuEvent>& events) {
        QList<int> unknown;
        for (const DBusMenuEvent& event : events) {
            if (!m_menu->hasItem(event.id)) {
                unknown.append(event.id);
                continue;
            }
            handleEvent(event.id, event.eventId);
        }
        return unknown;
    }

    bool AboutToShow(int id) { return id == 0 && m_menu->refresh(false); }

    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
        QList<int> updates;
        for (const int id : ids) {
            if (!m_menu->hasItem(id)) {
                idErrors.append(id);
            } else if (AboutToShow(id)) {
                updates.append(id);
            }
        }
        return updates;
    }

  signals:
    void ItemsPropertiesUpdated(const QList<DBusMenuItemProperties>& updatedProps,
                                const QList<DBusMenuRemovedProperties>& removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

  private:
    void handleEvent(int id, const QString& eventId) {
        if (eventId == QLatin1String("clicked")) {
            m_menu->activate(id);
        } else if (eventId == QLatin1String("opened") && id == 0) {
            // Hosts that never ask AboutToShow still learn of a menu that changed meanwhile.
            m_menu->refresh(true);
        }
    }

    DBusMenuExporter* m_menu;
};

DBusMenuExporter::DBusMenuExporter(QDBusConnection bus, QString objectPath, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_path(std::move(objectPath)) {
    StatusNotifierTypes::registerTypes();
    qDBusRegisterMetaType<QList<int>>();
    qDBusRegisterMetaType<QList<QStringList>>();
    m_adaptor = new DBusMenuAdaptor(this);
    m_exported =
        m_bus.isConnected() && m_bus.registerObject(m_path, this, QDBusConnection::ExportAdaptors);
    if (!m_exported) {
        qCWarning(logTray) << "could not export the status menu at" << m_path;
    }
}

DBusMenuExporter::~DBusMenuExporter() {
    if (m_exported) {
        m_bus.unregisterObject(m_path);
    }
}

void DBusMenuExporter::setSource(EntrySource source) {
    m_source = std::move(source);
    refresh(true);
}

bool DBusMenuExporter::refresh(bool announce) {
    QList<StatusMenuEntry> entries = m_source ? m_source() : QList<StatusMenuEntry>();
    QStringList signature;
    for (const StatusMenuEntry& entry : entries) {
        signature.append(signatureOf(entry));
    }
    // The actions are always the newest; the host hears only of what it can see.
    m_entries = std::move(entries);
    if (signature == m_signature) {
        return false;
    }
    m_signature = std::move(signature);
    ++m_revision;
    if (announce) {
        emit m_adaptor->LayoutUpdated(m_revision, 0);
    }
    return true;
}

DBusMenuLayoutItem DBusMenuExporter::layout(int parentId, const QStringList& names) const {
    DBusMenuLayoutItem node;
    node.id = parentId;
    node.properties = itemProperties(parentId, names);
    if (parentId == 0) {
        for (int i = 0; i < m_entries.size(); ++i) {
            node.children.append({i + 1, filtered(propertiesOf(m_entries[i]), names), {}});
        }
    }
    return node;
}

QVariantMap DBusMenuExporter::itemProperties(int id, const QStringList& names) const {
    if (id == 0) {
        return filtered({{QStringLiteral("children-display"), QStringLiteral("submenu")}}, names);
    }
    if (!hasItem(id)) {
        return {};
    }
    return filtered(propertiesOf(m_entries[id - 1]), names);
}

void DBusMenuExporter::activate(int id) {
    if (id <= 0 || !hasItem(id) || !m_entries[id - 1].action) {
        return;
    }
    std::function<void()> action = m_entries[id - 1].action;
    QMetaObject::invokeMethod(
        this,
        [this, action] {
            action();
            refresh(true);
        },
        Qt::QueuedConnection);
}

#include "DBusMenuExporter.moc"
