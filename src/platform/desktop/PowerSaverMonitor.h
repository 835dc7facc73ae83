#pragma once

#include <QObject>

#include "base/PowerSaver.h"

class DBusPropertyWatcher;

// Whether the system runs in its power-saving profile (power-profiles-daemon's ActiveProfile is
// "power-saver"). False while unknown: no system bus, no daemon, or no answer yet.
class PowerSaverMonitor final : public QObject, public PowerSaver {
    Q_OBJECT
  public:
    explicit PowerSaverMonitor(QObject* parent = nullptr);
    bool isPowerSaverEnabled() const override { return m_powerSaver; }

  signals:
    void isPowerSaverChanged(bool powerSaver);

  private:
    void propertiesChanged(const QVariantList& arguments);
    void setProfile(const QString& profile);

    DBusPropertyWatcher* m_watcher = nullptr;  // a child
    bool m_powerSaver = false;
};
