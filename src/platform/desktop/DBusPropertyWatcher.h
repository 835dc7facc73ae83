#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

class QDBusMessage;

// One value a D-Bus service publishes, for a monitor that follows it: asked for once without
// waiting (start-up never waits for the bus), then again whenever asked, while the service's
// change signal is handed on as it comes. Without the bus nothing is asked and nothing comes:
// the monitor keeps its default.
class DBusPropertyWatcher final : public QObject {
    Q_OBJECT
  public:
    struct Source {
        QDBusConnection::BusType bus = QDBusConnection::SessionBus;
        QString service;
        QString path;
        // The call that reads the value, e.g. org.freedesktop.DBus.Properties.Get.
        QString readInterface;
        QString readMethod;
        QVariantList readArguments;
        // The signal that tells of a change, e.g.
        // org.freedesktop.DBus.Properties.PropertiesChanged.
        QString changeInterface;
        QString changeSignal;
        // What the value is, for the debug log ("power profile").
        QString description;
    };

    // `onValue` hears the value each read answers with, its variant wrappers taken off;
    // `onChange` hears the arguments of each change signal as D-Bus delivered them.
    DBusPropertyWatcher(Source source, std::function<void(const QVariant&)> onValue,
                        std::function<void(const QVariantList&)> onChange, QObject* parent);

    // Reads the value again, e.g. when a change signal only says it is out of date.
    void read();

    // A value with the variants D-Bus wrapped around it taken off; some services wrap twice.
    static QVariant unwrapped(QVariant value);

  private slots:
    void changeArrived(const QDBusMessage& message);

  private:
    Source m_source;
    QDBusConnection m_bus;
    std::function<void(const QVariant&)> m_onValue;
    std::function<void(const QVariantList&)> m_onChange;
};
