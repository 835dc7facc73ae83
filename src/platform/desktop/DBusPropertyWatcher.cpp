#include "platform/desktop/DBusPropertyWatcher.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include "base/Logging.h"

namespace {
QDBusConnection busOfKind(QDBusConnection::BusType kind) {
    return kind == QDBusConnection::SystemBus ? QDBusConnection::systemBus()
                                              : QDBusConnection::sessionBus();
}
}  // namespace

DBusPropertyWatcher::DBusPropertyWatcher(Source source,
                                         std::function<void(const QVariant&)> onValue,
                                         std::function<void(const QVariantList&)> onChange,
                                         QObject* parent)
    : QObject(parent),
      m_source(std::move(source)),
      m_bus(busOfKind(m_source.bus)),
      m_onValue(std::move(onValue)),
      m_onChange(std::move(onChange)) {
    if (!m_bus.isConnected()) {
        qCDebug(logDesktop).noquote()
            << "no" << (m_source.bus == QDBusConnection::SystemBus ? "system" : "session")
            << "bus; the" << m_source.description << "is not followed";
        return;
    }
    // A slot that takes only the message hears the signal whatever its arguments.
    m_bus.connect(m_source.service, m_source.path, m_source.changeInterface, m_source.changeSignal,
                  this, SLOT(changeArrived(QDBusMessage)));
    read();
}

void DBusPropertyWatcher::read() {
    if (!m_bus.isConnected()) {
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(m_source.service, m_source.path,
                                                       m_source.readInterface, m_source.readMethod);
    call.setArguments(m_source.readArguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 2000),  // deletes itself
                                                this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                const QDBusMessage reply = finished->reply();
                if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                    m_onValue(unwrapped(reply.arguments().constFirst()));
                } else {
                    qCDebug(logDesktop).noquote()
                        << m_source.description << "not known:" << reply.errorMessage();
                }
                finished->deleteLater();
            });
}

void DBusPropertyWatcher::changeArrived(const QDBusMessage& message) {
    m_onChange(message.arguments());
}

QVariant DBusPropertyWatcher::unwrapped(QVariant value) {
    for (int depth = 0; depth < 3; ++depth) {
        if (value.userType() == qMetaTypeId<QDBusVariant>()) {
            value = value.value<QDBusVariant>().variant();
        } else if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            QDBusVariant inner;
            value.value<QDBusArgument>() >> inner;
            value = inner.variant();
        } else {
            break;
        }
    }
    return value;
}
