#pragma once

#include <QObject>

#include "base/PowerSaver.h"

// Whether the system runs in its power-saving profile (power-profiles-daemon's ActiveProfile is
// "power-saver"). False while unknown: no system bus, no daemon, or no answer yet.
class PowerSaverMonitor final : public QObject, public PowerSaver {
    Q_OBJECT
  public:
    explicit PowerSaverMonitor(QObject* parent = nullptr);
    bool isPowerSaverEnabled() const override { return m_powerSaver; }

  signals:
    void isPowerSaverChanged(bool powerSaver);

  private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);

  private:
    void query();
    void setProfile(const QString& profile);

    bool m_powerSaver = false;
};
