#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include "support/PrivateDaemon.h"

// A message bus of the test's own: a dbus-daemon on a socket in a temporary folder, for items,
// watchers and services that must not reach the user's session or system bus.
class PrivateBus final : public PrivateDaemon {
  public:
    PrivateBus();
    ~PrivateBus() override;

    // "unix:path=…", for DBUS_SESSION_BUS_ADDRESS or DBUS_SYSTEM_BUS_ADDRESS.
    QString address() const { return m_address; }
    // A connection of its own under `name`, closed when the bus goes.
    QDBusConnection connect(const QString& name);

  private:
    QString m_address;
    QStringList m_names;
};
