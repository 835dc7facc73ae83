#include "platform/desktop/PowerSaverMonitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include "base/Logging.h"

namespace {
const QString kService = QStringLiteral("net.hadess.PowerProfiles");
const QString kPath = QStringLiteral("/net/hadess/PowerProfiles");
const QString kInterface = QStringLiteral("net.hadess.PowerProfiles");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
}  // namespace

PowerSaverMonitor::PowerSaverMonitor(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        qCDebug(logDesktop) << "no system bus; the power profile is not followed";
        return;
    }
    bus.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    query();
}

// Asked asynchronously: start-up never waits for the bus.
void PowerSaverMonitor::query() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Get"));
    call << kInterface << QStringLiteral("ActiveProfile");
    auto* watcher = new QDBusPendingCallWatcher(  // deletes itself below
        QDBusConnection::systemBus().asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                const QDBusPendingReply<QDBusVariant> reply = *finished;
                if (!reply.isError()) {
                    setProfile(reply.value().variant().toString());
                } else {
                    qCDebug(logDesktop).noquote()
                        << "power profile not known:" << reply.error().message();
                }
                finished->deleteLater();
            });
}

void PowerSaverMonitor::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                          const QStringList& invalidated) {
    if (interface != kInterface) {
        return;
    }
    const auto it = changed.find(QStringLiteral("ActiveProfile"));
    if (it != changed.end()) {
        setProfile(it->toString());
    } else if (invalidated.contains(QStringLiteral("ActiveProfile"))) {
        query();
    }
}

void PowerSaverMonitor::setProfile(const QString& profile) {
    const bool powerSaver = profile == QLatin1String("power-saver");
    if (powerSaver != m_powerSaver) {
        m_powerSaver = powerSaver;
        emit isPowerSaverChanged(powerSaver);
    }
}
