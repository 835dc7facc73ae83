#include "platform/desktop/ReducedMotionMonitor.h"

#include "platform/desktop/DBusPropertyWatcher.h"

namespace {
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.gnome.desktop.interface");
const QString kKey = QStringLiteral("enable-animations");
}  // namespace

ReducedMotionMonitor::ReducedMotionMonitor(QObject* parent) : QObject(parent) {
    new DBusPropertyWatcher(  // a child
        {.bus = QDBusConnection::SessionBus,
         .service = QStringLiteral("org.freedesktop.portal.Desktop"),
         .path = QStringLiteral("/org/freedesktop/portal/desktop"),
         .readInterface = kInterface,
         .readMethod = QStringLiteral("Read"),
         .readArguments = {kGroup, kKey},
         .changeInterface = kInterface,
         .changeSignal = QStringLiteral("SettingChanged"),
         .description = QStringLiteral("reduced-motion setting")},
        [this](const QVariant& enabled) { setAnimationsEnabled(enabled); },
        [this](const QVariantList& arguments) { settingChanged(arguments); }, this);
}

// SettingChanged(s group, s key, v value)
void ReducedMotionMonitor::settingChanged(const QVariantList& arguments) {
    if (arguments.size() >= 3 && arguments[0].toString() == kGroup &&
        arguments[1].toString() == kKey) {
        setAnimationsEnabled(DBusPropertyWatcher::unwrapped(arguments[2]));
    }
}

void ReducedMotionMonitor::setAnimationsEnabled(const QVariant& value) {
    if (value.typeId() != QMetaType::Bool) {
        return;
    }
    const bool reduce = !value.toBool();
    if (reduce != m_reduceMotion) {
        m_reduceMotion = reduce;
        emit reduceMotionChanged(reduce);
    }
}
