#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPoint>
#include <memory>

#include "platform/shell/DBusMenuExporter.h"
#include "platform/shell/StatusNotifierTypes.h"

class StatusNotifierItemAdaptor;

// The status item as a D-Bus StatusNotifierItem with its menu, for the desktops whose panels
// host items that way. The host passes the screen position of every click.
class StatusNotifierItem final : public QObject {
    Q_OBJECT
  public:
    static constexpr auto kWatcherService = "org.kde.StatusNotifierWatcher";
    static constexpr auto kItemPath = "/StatusNotifierItem";
    static constexpr auto kMenuPath = "/MenuBar";

    explicit StatusNotifierItem(QDBusConnection bus, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // The name a host sees before it is first told anything else.
    static constexpr auto kDefaultIconName = "clackwave-waveform-symbolic";

    // Whether the bus took our objects; without them nothing can be registered.
    bool isExported() const { return m_exported; }
    QString serviceName() const { return m_serviceName; }
    // Takes the item's name on the bus (the first time) and asks the watcher to show the item;
    // registrationFinished() tells how that went. Every property holds a value by then.
    void registerWithWatcher();
    // Asks the watcher whether it lists the item; listedByWatcher() answers, unless the watcher
    // does not say.
    void checkListed();

    // The pictures for hosts that draw pixmaps, and the icon `iconName` in the theme at
    // `themePath` for hosts that look it up (empty: none).
    void setIcon(const StatusNotifierIconList& pixmaps, const QString& iconName,
                 const QString& themePath);
    void setToolTip(const QString& title, const QString& text);
    // `guide` is the widest label expected, for hosts that keep room for it.
    void setLabel(const QString& label, const QString& guide);
    DBusMenuExporter& menu() { return *m_menu; }

    const StatusNotifierIconList& iconPixmaps() const { return m_pixmaps; }
    QString iconName() const { return m_iconName; }
    QString iconThemePath() const { return m_iconThemePath; }
    QString toolTipTitle() const { return m_toolTipTitle; }
    QString toolTipText() const { return m_toolTipText; }
    QString label() const { return m_label; }
    QString labelGuide() const { return m_labelGuide; }

  signals:
    void activated(QPoint screenPosition);
    void contextMenuRequested(QPoint screenPosition);
    void registrationFinished(bool registered);
    void listedByWatcher(bool listed);

  private:
    friend class StatusNotifierItemAdaptor;

    QDBusConnection m_bus;
    QString m_serviceName;
    bool m_exported = false;
    bool m_named = false;
    StatusNotifierItemAdaptor* m_adaptor = nullptr;  // owned by this object
    std::unique_ptr<DBusMenuExporter> m_menu;
    StatusNotifierIconList m_pixmaps;
    QString m_iconName = QString::fromLatin1(kDefaultIconName);
    QString m_iconThemePath;
    QString m_toolTipTitle = QStringLiteral("Clackwave");
    QString m_toolTipText;
    QString m_label;
    QString m_labelGuide;
};
