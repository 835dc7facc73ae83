#include "platform/shell/DBusMenuExporter.h"

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QSet>

#include "base/Logging.h"

namespace {

// Every property a line of ours can have; names beyond these are never looked at.
const QStringList& knownPropertyNames() {
    static const QStringList names{
        QStringLiteral("type"),        QStringLiteral("label"),
        QStringLiteral("enabled"),     QStringLiteral("visible"),
        QStringLiteral("toggle-type"), QStringLiteral("toggle-state"),
        QStringLiteral("shortcut"),    QStringLiteral("children-display")};
    return names;
}

// The properties asked for: all of them when `names` is empty, else those of `names` a line can
// have, each once, however long the list.
struct PropertyFilter {
    bool all = true;
    QStringList names;

    explicit PropertyFilter(const QStringList& asked) : all(asked.isEmpty()) {
        for (const QString& name : knownPropertyNames()) {
            if (!all && asked.contains(name)) {
                names.append(name);
            }
        }
    }

    QVariantMap apply(const QVariantMap& properties) const {
        if (all) {
            return properties;
        }
        QVariantMap kept;
        for (const QString& name : names) {
            const auto found = properties.constFind(name);
            if (found != properties.cend()) {
                kept.insert(name, *found);
            }
        }
        return kept;
    }
};

// "_" marks a mnemonic in a menu label; ours have none.
QString escapedLabel(const QString& text) {
    QString label = text;
    return label.replace(u'_', QStringLiteral("__"));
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

const QVariantMap& rootProperties() {
    static const QVariantMap properties{
        {QStringLiteral("children-display"), QStringLiteral("submenu")}};
    return properties;
}

const QString kUnknownId = QStringLiteral("com.canonical.dbusmenu.Error.UnknownId");
const QString kUnknownProperty = QStringLiteral("com.canonical.dbusmenu.Error.UnknownProperty");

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
    DBusMenuAdaptor(DBusMenuExporter* menu, QDBusConnection bus)
        : QDBusAbstractAdaptor(menu), m_menu(menu), m_bus(std::move(bus)) {}

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

  public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   const QDBusMessage& message, DBusMenuLayoutItem& layout) {
        Q_UNUSED(recursionDepth)
        if (parentId == 0) {
            m_menu->refresh(false);
        }
        const std::optional<DBusMenuLayoutItem> found = m_menu->layout(parentId, propertyNames);
        if (!found) {
            sendErrorReply(message, kUnknownId, QStringLiteral("no menu item %1").arg(parentId));
            return 0;
        }
        layout = *found;
        return m_menu->revision();
    }

    QList<DBusMenuItemProperties> GetGroupProperties(const QList<int>& ids,
                                                     const QStringList& propertyNames) {
        return m_menu->groupProperties(ids, propertyNames);
    }

    QDBusVariant GetProperty(int id, const QString& name, const QDBusMessage& message) {
        const std::optional<QVariant> value = m_menu->property(id, name);
        if (!value) {
            // An empty variant cannot go on the wire: without this the caller waits for an
            // answer that never comes.
            sendErrorReply(message, m_menu->hasItem(id) ? kUnknownProperty : kUnknownId,
                           QStringLiteral("no property %1 of menu item %2").arg(name).arg(id));
            return QDBusVariant(0);
        }
        return QDBusVariant(*value);
    }

    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp) {
        Q_UNUSED(data)
        Q_UNUSED(timestamp)
        m_menu->handleEvent(id, eventId);
    }

    QList<int> EventGroup(const QList<DBusMenuEvent>& events, const QDBusMessage& message) {
        if (!m_menu->handleEvents(events)) {
            sendErrorReply(message, kUnknownId, QStringLiteral("none of the menu items is known"));
        }
        return {};
    }

    bool AboutToShow(int id) { return m_menu->aboutToShow(id); }

    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
        idErrors.clear();
        return m_menu->aboutToShowGroup(ids);
    }

  signals:
    void ItemsPropertiesUpdated(const QList<DBusMenuItemProperties>& updatedProps,
                                const QList<DBusMenuRemovedProperties>& removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

  private:
    // The call is answered with the error instead of the slot's return value.
    void sendErrorReply(const QDBusMessage& call, const QString& name, const QString& text) {
        call.setDelayedReply(true);
        m_bus.send(call.createErrorReply(name, text));
    }

    DBusMenuExporter* m_menu;
    QDBusConnection m_bus;
};

DBusMenuExporter::DBusMenuExporter(QDBusConnection bus, QString objectPath, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_path(std::move(objectPath)) {
    StatusNotifierTypes::registerTypes();
    qDBusRegisterMetaType<QList<int>>();
    qDBusRegisterMetaType<QList<QStringList>>();
    m_adaptor = new DBusMenuAdaptor(this, m_bus);
    m_exported =
        m_bus.isConnected() && m_bus.registerObject(m_path, this, QDBusConnection::ExportAdaptors);
    if (!m_exported && m_bus.isConnected()) {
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

int DBusMenuExporter::idFor(const QString& key) {
    const auto known = m_ids.constFind(key);
    if (known != m_ids.cend()) {
        return *known;
    }
    const int id = ++m_lastId;
    m_ids.insert(key, id);
    return id;
}

bool DBusMenuExporter::refresh(bool announce) {
    const QList<StatusMenuEntry> entries = m_source ? m_source() : QList<StatusMenuEntry>();
    QList<Line> lines;
    lines.reserve(entries.size());
    QSet<QString> keys;
    for (const StatusMenuEntry& entry : entries) {
        // A line is known by its key, not its place or text: "Pause" and "Resume" are one line.
        QString key = !entry.key.isEmpty() ? entry.key
                      : entry.separator    ? QStringLiteral("-")
                                           : QStringLiteral("text:") + entry.text;
        const QString base = key;
        for (int copy = 2; keys.contains(key); ++copy) {
            key = base + QLatin1Char('#') + QString::number(copy);
        }
        keys.insert(key);
        lines.append({idFor(key), entry, propertiesOf(entry)});
    }

    bool layoutChanged = lines.size() != m_lines.size();
    for (qsizetype i = 0; !layoutChanged && i < lines.size(); ++i) {
        layoutChanged = lines[i].id != m_lines[i].id;
    }
    DBusMenuItemPropertiesList updated;
    DBusMenuRemovedPropertiesList removed;
    for (const Line& now : lines) {
        const Line* before = line(now.id);
        if (before == nullptr) {
            continue;  // the host asks for the whole of a line it has not seen
        }
        QVariantMap changed;
        for (auto it = now.properties.cbegin(); it != now.properties.cend(); ++it) {
            if (before->properties.value(it.key()) != it.value()) {
                changed.insert(it.key(), it.value());
            }
        }
        QStringList gone;
        for (auto it = before->properties.cbegin(); it != before->properties.cend(); ++it) {
            if (!now.properties.contains(it.key())) {
                gone.append(it.key());
            }
        }
        if (!changed.isEmpty()) {
            updated.append({now.id, changed});
        }
        if (!gone.isEmpty()) {
            removed.append({now.id, gone});
        }
    }
    // The actions are always the newest; the host hears only of what it can see.
    m_lines = std::move(lines);
    if (!layoutChanged && updated.isEmpty() && removed.isEmpty()) {
        return false;
    }
    ++m_revision;
    // Hosts that keep the lines they have seen (GNOME's reads a label once per id) learn of a
    // new text or check mark only this way, also while they are reading the layout.
    if (!updated.isEmpty() || !removed.isEmpty()) {
        emit m_adaptor->ItemsPropertiesUpdated(updated, removed);
    }
    if (layoutChanged && announce) {
        emit m_adaptor->LayoutUpdated(m_revision, 0);
    }
    return true;
}

const DBusMenuExporter::Line* DBusMenuExporter::line(int id) const {
    for (const Line& candidate : m_lines) {
        if (candidate.id == id) {
            return &candidate;
        }
    }
    return nullptr;
}

bool DBusMenuExporter::hasItem(int id) const {
    return id == 0 || line(id) != nullptr;
}

std::optional<DBusMenuLayoutItem> DBusMenuExporter::layout(int parentId,
                                                           const QStringList& names) const {
    if (!hasItem(parentId)) {
        return std::nullopt;
    }
    const PropertyFilter filter(names);
    DBusMenuLayoutItem node;
    node.id = parentId;
    if (parentId == 0) {
        node.properties = filter.apply(rootProperties());
        for (const Line& each : m_lines) {
            node.children.append({each.id, filter.apply(each.properties), {}});
        }
    } else {
        node.properties = filter.apply(line(parentId)->properties);
    }
    return node;
}

QVariantMap DBusMenuExporter::itemProperties(int id, const QStringList& names) const {
    if (id == 0) {
        return PropertyFilter(names).apply(rootProperties());
    }
    const Line* found = line(id);
    return found != nullptr ? PropertyFilter(names).apply(found->properties) : QVariantMap();
}

DBusMenuItemPropertiesList DBusMenuExporter::groupProperties(const QList<int>& ids,
                                                             const QStringList& names) const {
    // Walked by the menu's lines, not by the ids asked for: each line answers once.
    const QSet<int> asked(ids.cbegin(), ids.cend());
    const PropertyFilter filter(names);
    DBusMenuItemPropertiesList result;
    if (asked.contains(0)) {
        result.append({0, filter.apply(rootProperties())});
    }
    for (const Line& each : m_lines) {
        if (asked.contains(each.id)) {
            result.append({each.id, filter.apply(each.properties)});
        }
    }
    return result;
}

std::optional<QVariant> DBusMenuExporter::property(int id, const QString& name) const {
    const QVariantMap properties =
        id == 0 ? rootProperties() : (line(id) != nullptr ? line(id)->properties : QVariantMap());
    const auto found = properties.constFind(name);
    if (found == properties.cend()) {
        return std::nullopt;
    }
    return *found;
}

void DBusMenuExporter::handleEvent(int id, const QString& eventId) {
    if (eventId == QLatin1String("clicked")) {
        activate(id);
    } else if (eventId == QLatin1String("opened") && id == 0) {
        // Hosts that never ask AboutToShow still learn of a menu that changed meanwhile.
        refresh(true);
    }
}

bool DBusMenuExporter::handleEvents(const DBusMenuEventList& events) {
    // One click on a line is one action, however often a group repeats it.
    QSet<QPair<int, QString>> handled;
    bool anyKnown = false;
    for (const DBusMenuEvent& event : events) {
        if (!hasItem(event.id)) {
            continue;
        }
        anyKnown = true;
        const QPair<int, QString> kind(event.id, event.eventId);
        if (handled.contains(kind) || handled.size() > 4 * (m_lines.size() + 1)) {
            continue;
        }
        handled.insert(kind);
        handleEvent(event.id, event.eventId);
    }
    return anyKnown;
}

bool DBusMenuExporter::aboutToShow(int id) {
    return id == 0 && refresh(false);
}

QList<int> DBusMenuExporter::aboutToShowGroup(const QList<int>& ids) {
    // Only the root is built afresh; looked at once, however often it is named.
    if (ids.contains(0) && refresh(false)) {
        return {0};
    }
    return {};
}

void DBusMenuExporter::activate(int id) {
    const Line* found = line(id);
    if (found == nullptr || !found->entry.action) {
        return;
    }
    std::function<void()> action = found->entry.action;
    QMetaObject::invokeMethod(
        this,
        [this, action] {
            action();
            refresh(true);
        },
        Qt::QueuedConnection);
}

#include "DBusMenuExporter.moc"
