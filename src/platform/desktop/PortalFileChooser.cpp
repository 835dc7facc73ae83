#include "platform/desktop/PortalFileChooser.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include "base/Logging.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kFileChooser = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

// A file type as the portal takes it: a name and its rules, (0, glob) or (1, MIME type).
struct PortalFilterRule {
    uint kind = 0;
    QString pattern;
};
struct PortalFilter {
    QString name;
    QList<PortalFilterRule> rules;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalFilterRule& rule) {
    argument.beginStructure();
    argument << rule.kind << rule.pattern;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalFilterRule& rule) {
    argument.beginStructure();
    argument >> rule.kind >> rule.pattern;
    argument.endStructure();
    return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const PortalFilter& filter) {
    argument.beginStructure();
    argument << filter.name << filter.rules;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalFilter& filter) {
    argument.beginStructure();
    argument >> filter.name >> filter.rules;
    argument.endStructure();
    return argument;
}

}  // namespace

Q_DECLARE_METATYPE(PortalFilterRule)
Q_DECLARE_METATYPE(PortalFilter)

namespace {

void registerFilterTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalFilterRule>();
        qDBusRegisterMetaType<QList<PortalFilterRule>>();
        qDBusRegisterMetaType<PortalFilter>();
        qDBusRegisterMetaType<QList<PortalFilter>>();
        return true;
    }();
    (void)registered;
}

// Runs `loop` until it quits or `timeoutMs` pass.
void runFor(QEventLoop& loop, int timeoutMs) {
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(timeoutMs);
    loop.exec();
}

}  // namespace

PortalFileChooser::PortalFileChooser(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {
    registerFilterTypes();
}

PortalFileChooser::~PortalFileChooser() {
    stopListening();
}

bool PortalFileChooser::available() {
    if (m_available) {
        return *m_available;
    }
    m_available = false;
    if (!m_bus.isConnected() || m_bus.interface() == nullptr) {
        return false;
    }
    // Asked only where a portal runs or can be started: elsewhere the answer is known at once.
    const bool running = m_bus.interface()->isServiceRegistered(kService).value();
    const QDBusReply<QStringList> activatable =
        m_bus.interface()->call(QStringLiteral("ListActivatableNames"));
    if (!running && !(activatable.isValid() && activatable.value().contains(kService))) {
        return false;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kFileChooser << QStringLiteral("version");
    QEventLoop loop;
    QDBusPendingCallWatcher pending(m_bus.asyncCall(get, kProbeTimeoutMs));
    connect(&pending, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    runFor(loop, kProbeTimeoutMs + 500);
    if (!pending.isFinished() || pending.isError()) {
        qCDebug(logDesktop) << "no file chooser portal:" << pending.error().message();
        return false;
    }
    // A portal without a file chooser backend has no such interface, so Get fails above.
    const QDBusPendingReply<QDBusVariant> reply = pending;
    m_available = reply.value().variant().toUInt() >= 1;
    return *m_available;
}

QString PortalFileChooser::requestPathFor(const QString& token) const {
    // The portal names the request after our unique bus name and the token we give it, so the
    // answer can be listened for before the question goes out.
    QString sender = m_bus.baseService();
    sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

void PortalFileChooser::listenTo(const QString& requestPath) {
    stopListening();
    m_bus.connect(kService, requestPath, kRequest, QStringLiteral("Response"), this,
                  SLOT(onResponse(uint, QVariantMap)));
    m_listeningTo = requestPath;
}

void PortalFileChooser::stopListening() {
    if (m_listeningTo.isEmpty()) {
        return;
    }
    m_bus.disconnect(kService, m_listeningTo, kRequest, QStringLiteral("Response"), this,
                     SLOT(onResponse(uint, QVariantMap)));
    m_listeningTo.clear();
}

void PortalFileChooser::onResponse(uint response, const QVariantMap& results) {
    if (!m_waiting || m_response) {
        return;
    }
    m_response = std::pair(response, results);
    emit responded();
}

std::optional<QString> PortalFileChooser::saveFile(const QString& parentWindow,
                                                   const SaveFileRequest& request) {
    // Our window stays usable under the desktop's dialog; a second Save meanwhile asks nothing.
    if (m_waiting) {
        return QString();
    }
    if (!available()) {
        return std::nullopt;
    }
    static int requests = 0;
    const QString token =
        QStringLiteral("clackwave_%1_%2").arg(QCoreApplication::applicationPid()).arg(++requests);
    listenTo(requestPathFor(token));
    m_response.reset();
    m_waiting = true;

    const QFileInfo proposed(request.proposedPath);
    const PortalFilter filter{
        request.typeName,
        {PortalFilterRule{0, request.pattern}, PortalFilterRule{1, request.mimeType}}};
    // The folder goes as bytes ending in a zero, as file names are on Linux.
    QByteArray folder = QFile::encodeName(proposed.absolutePath());
    folder.append('\0');
    const QVariantMap options{
        {QStringLiteral("handle_token"), token},
        {QStringLiteral("modal"), true},
        {QStringLiteral("current_name"), proposed.fileName()},
        {QStringLiteral("current_folder"), folder},
        {QStringLiteral("filters"), QVariant::fromValue(QList<PortalFilter>{filter})},
        {QStringLiteral("current_filter"), QVariant::fromValue(filter)},
    };
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kFileChooser, QStringLiteral("SaveFile"));
    call << parentWindow << request.title << options;

    QEventLoop loop;
    bool gone = false;
    QDBusServiceWatcher watcher(kService, m_bus, QDBusServiceWatcher::WatchForUnregistration);
    connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &loop, [&] {
        gone = true;
        loop.quit();
    });
    connect(this, &PortalFileChooser::responded, &loop, &QEventLoop::quit);
    QDBusPendingCallWatcher pending(m_bus.asyncCall(call, kProbeTimeoutMs));
    connect(&pending, &QDBusPendingCallWatcher::finished, &loop, [&] {
        if (pending.isError()) {
            loop.quit();
            return;
        }
        // Portals before 0.9 chose the request's path themselves.
        const QDBusPendingReply<QDBusObjectPath> reply = pending;
        if (reply.value().path() != m_listeningTo) {
            listenTo(reply.value().path());
        }
    });
    loop.exec();
    m_waiting = false;
    const QString requestPath = m_listeningTo;
    stopListening();

    if (pending.isError() || gone) {
        qCWarning(logDesktop) << "the desktop's file chooser could not be asked:"
                              << (gone ? QStringLiteral("the portal went away")
                                       : pending.error().message());
        m_available.reset();
        return std::nullopt;
    }
    if (!m_response) {
        // The application is quitting: the desktop's dialog goes with it.
        m_bus.asyncCall(QDBusMessage::createMethodCall(kService, requestPath, kRequest,
                                                       QStringLiteral("Close")));
        return QString();
    }
    const auto [response, results] = *m_response;
    m_response.reset();
    if (response != 0) {
        return QString();  // cancelled, or closed some other way
    }
    const auto path = pathFromResults(results);
    if (!path) {
        qCWarning(logDesktop) << "the desktop's file chooser answered with no usable file";
        return QString();
    }
    return *path;
}

std::optional<QString> PortalFileChooser::pathFromResults(const QVariantMap& results) {
    const QVariant uris = results.value(QStringLiteral("uris"));
    if (uris.metaType() != QMetaType::fromType<QStringList>()) {
        return std::nullopt;
    }
    const QStringList list = uris.toStringList();
    if (list.size() != 1) {
        return std::nullopt;
    }
    QUrl url(list.constFirst(), QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile() ||
        !(url.host().isEmpty() || url.host() == QLatin1String("localhost"))) {
        return std::nullopt;
    }
    // Qt would keep "localhost" as the start of a network path.
    url.setHost(QString());
    const QString path = url.toLocalFile();
    if (!QDir::isAbsolutePath(path) || QFileInfo(path).fileName().isEmpty()) {
        return std::nullopt;
    }
    return QDir::cleanPath(path);
}
