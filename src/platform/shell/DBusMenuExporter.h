#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <functional>
#include <optional>

#include "platform/shell/StatusItemHost.h"
#include "platform/shell/StatusNotifierTypes.h"

class DBusMenuAdaptor;

// The status menu as a com.canonical.dbusmenu object, drawn by the tray host at its icon. Its
// lines come from a source asked afresh whenever the host is about to show the menu, so the
// texts, the pause line and the check mark are those of that moment. Each line keeps its id for
// as long as the program runs (an id is never given to another line), so a host that still holds
// an older menu can only ever run the line it showed.
class DBusMenuExporter final : public QObject {
    Q_OBJECT
  public:
    using EntrySource = std::function<QList<StatusMenuEntry>()>;

    DBusMenuExporter(QDBusConnection bus, QString objectPath, QObject* parent = nullptr);
    ~DBusMenuExporter() override;

    bool isExported() const { return m_exported; }
    QString objectPath() const { return m_path; }
    void setSource(EntrySource source);

    // Asks the source again. True when the menu changed; a changed menu gets a new revision.
    // Changed properties of lines the host knows are always sent to it; a new set of lines is
    // announced when `announce` is set.
    bool refresh(bool announce);
    uint revision() const { return m_revision; }
    bool hasItem(int id) const;

    // What the D-Bus calls answer. Any program on the session bus may call them with anything:
    // each answer costs what the menu has, not what the caller sent (ids not in the menu are
    // passed over, repeated ones count once, names are only those a line can have).
    // The root (id 0) with its lines, or one line; `names` empty means every property. Nothing
    // for an id not in the menu.
    std::optional<DBusMenuLayoutItem> layout(int parentId, const QStringList& names) const;
    QVariantMap itemProperties(int id, const QStringList& names) const;
    DBusMenuItemPropertiesList groupProperties(const QList<int>& ids,
                                               const QStringList& names) const;
    // Nothing for an id or a name that the menu does not have.
    std::optional<QVariant> property(int id, const QString& name) const;
    // "clicked" runs a line's action once the host's call has been answered; "opened" on the
    // root looks for changes.
    void handleEvent(int id, const QString& eventId);
    // The events for lines in the menu, each kind once per line. False when none was.
    bool handleEvents(const DBusMenuEventList& events);
    bool aboutToShow(int id);
    // The ids whose lines need an update: the root's when the menu changed.
    QList<int> aboutToShowGroup(const QList<int>& ids);

  private:
    struct Line {
        int id = 0;
        StatusMenuEntry entry;
        QVariantMap properties;
    };
    const Line* line(int id) const;
    int idFor(const QString& key);
    void activate(int id);

    QDBusConnection m_bus;
    QString m_path;
    DBusMenuAdaptor* m_adaptor = nullptr;  // owned by this object
    bool m_exported = false;
    EntrySource m_source;
    QList<Line> m_lines;
    QHash<QString, int> m_ids;
    int m_lastId = 0;
    uint m_revision = 1;
};
