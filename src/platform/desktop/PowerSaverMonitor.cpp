#include "platform/desktop/PowerSaverMonitor.h"

#include <QDBusArgument>

#include "platform/desktop/DBusPropertyWatcher.h"

namespace {
const QString kInterface = QStringLiteral("net.hadess.PowerProfiles");
const QString kProperty = QStringLiteral("ActiveProfile");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
}  // namespace

PowerSaverMonitor::PowerSaverMonitor(QObject* parent) : QObject(parent) {
    m_watcher = new DBusPropertyWatcher(
        {.bus = QDBusConnection::SystemBus,
         .service = QStringLiteral("net.hadess.PowerProfiles"),
         .path = QStringLiteral("/net/hadess/PowerProfiles"),
         .readInterface = kProperties,
         .readMethod = QStringLiteral("Get"),
         .readArguments = {kInterface, kProperty},
         .changeInterface = kProperties,
         .changeSignal = QStringLiteral("PropertiesChanged"),
         .description = QStringLiteral("power profile")},
        [this](const QVariant& profile) { setProfile(profile.toString()); },
        [this](const QVariantList& arguments) { propertiesChanged(arguments); }, this);
}

// PropertiesChanged(s interface, a{sv} changed, as invalidated)
void PowerSaverMonitor::propertiesChanged(const QVariantList& arguments) {
    if (arguments.size() < 3 || arguments[0].toString() != kInterface) {
        return;
    }
    const QVariantMap changed = qdbus_cast<QVariantMap>(arguments[1]);
    const auto it = changed.find(kProperty);
    if (it != changed.end()) {
        setProfile(DBusPropertyWatcher::unwrapped(*it).toString());
    } else if (arguments[2].toStringList().contains(kProperty)) {
        m_watcher->read();
    }
}

void PowerSaverMonitor::setProfile(const QString& profile) {
    const bool powerSaver = profile == QLatin1String("power-saver");
    if (powerSaver != m_powerSaver) {
        m_powerSaver = powerSaver;
        emit isPowerSaverChanged(powerSaver);
    }
}
