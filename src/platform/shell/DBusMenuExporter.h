#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <functional>

#include "platform/shell/StatusItemHost.h"
#include "platform/shell/StatusNotifierTypes.h"

class DBusMenuAdaptor;

// The status menu as a com.canonical.dbusmenu object, drawn by the tray host at its icon. Its
// lines come from a source asked afresh whenever the host is about to show the menu, so the
// texts, the pause line and the check mark are those of that moment.
class DBusMenuExporter final : public QObject {
    Q_OBJECT
  public:
    using EntrySource = std::function<QList<StatusMenuEntry>()>;

    DBusMenuExporter(QDBusConnection bus, QString objectPath, QObject* parent = nullptr);
    ~DBusMenuExporter() override;

    bool isExported() const { return m_exported; }
    QString objectPath() const { return m_path; }
    void setSource(EntrySource source);

    // Asks the source again. True when the menu changed; a changed menu gets a new revision,
    // announced to the host when `announce` is set.
    bool refresh(bool announce);
    uint revision() const { return m_revision; }
    // The root (id 0) with its lines, or one line; `names` empty means every property.
    DBusMenuLayoutItem layout(int parentId, const QStringList& names) const;
    bool hasItem(int id) const { return id >= 0 && id <= m_entries.size(); }
    QVariantMap itemProperties(int id, const QStringList& names) const;
    // Runs the action of line `id` once the host's call has been answered.
    void activate(int id);

  private:
    QDBusConnection m_bus;
    QString m_path;
    DBusMenuAdaptor* m_adaptor = nullptr;  // owned by this object
    bool m_exported = false;
    EntrySource m_source;
    QList<StatusMenuEntry> m_entries;
    QStringList m_signature;
    uint m_revision = 1;
};
