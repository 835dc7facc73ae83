#include "platform/shell/TrayStatusItem.h"
#include "platform/shell/MenuLook.h"

#include <QCursor>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QScreen>
#include <algorithm>

#include "base/Logging.h"
#include "platform/shell/StatusNotifierItem.h"
#include "platform/shell/TrayColors.h"
#include "platform/shell/XEmbedTrayTransport.h"

namespace {
// Until the tray tells its slot, assume the small one of a typical top bar.
constexpr int kDefaultSlotPixels = 22;
// The hop lifts the icon 1.6 points of a 22-point bar.
constexpr double kLiftPerSlotPixel = 1.6 / 22.0;

int liftFor(int slotPixels) {
    return std::max(1, qRound(slotPixels * kLiftPerSlotPixel));
}

// The point itself when a screen holds it, else the nearest point of the nearest screen: a host
// may send any coordinates, and a menu off every screen cannot be closed.
QPoint onScreen(QPoint point) {
    std::optional<QPoint> nearest;
    qint64 nearestDistance = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        const QPoint clamped(std::clamp(point.x(), area.left(), area.right()),
                             std::clamp(point.y(), area.top(), area.bottom()));
        const qint64 dx = static_cast<qint64>(clamped.x()) - point.x();
        const qint64 dy = static_cast<qint64>(clamped.y()) - point.y();
        const qint64 distance = std::abs(dx) + std::abs(dy);
        if (!nearest || distance < nearestDistance) {
            nearest = clamped;
            nearestDistance = distance;
        }
    }
    return nearest.value_or(point);
}
}  // namespace

TrayStatusItem::TrayStatusItem(Scheduler& scheduler, QDBusConnection bus,
                               std::unique_ptr<TrayColorSource> trayColors, QObject* parent)
    : StatusItemHost(parent),
      m_scheduler(scheduler),
      m_bus(std::move(bus)),
      m_pacer(scheduler, [this] { redraw(); }),
      m_trayColors(std::move(trayColors)) {
    if (m_bus.isConnected()) {
        // A panel started after us (at login) or restarted brings its watcher later; the item
        // joins it then, and falls back to the X11 tray while there is none.
        m_watcherWatch = std::make_unique<QDBusServiceWatcher>(
            QString::fromLatin1(StatusNotifierItem::kWatcherService), m_bus,
            QDBusServiceWatcher::WatchForOwnerChange);
        connect(m_watcherWatch.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& newOwner) {
                    if (newOwner.isEmpty()) {
                        qCDebug(logTray) << "the tray's watcher left the bus";
                        useEmbeddedIcon();
                    } else {
                        qCDebug(logTray) << "a tray watcher appeared on the bus";
                        useStatusNotifier();
                    }
                });
    }
    if (watcherPresent()) {
        useStatusNotifier();
    } else {
        useEmbeddedIcon();
    }
    // The tray gives the icon its slot a moment after it is shown, and paints its background
    // around it after that: draw again for that size, and on what is then behind it.
    for (const double seconds : {1.0, 3.0}) {
        scheduler.after(seconds, this, [this] {
            m_glyphColorAge.invalidate();
            m_pacer.requestRedraw();
        });
    }
}

TrayStatusItem::~TrayStatusItem() = default;

bool TrayStatusItem::watcherPresent() const {
    QDBusConnectionInterface* bus = m_bus.isConnected() ? m_bus.interface() : nullptr;
    return bus != nullptr &&
           bus->isServiceRegistered(QString::fromLatin1(StatusNotifierItem::kWatcherService))
               .value();
}

void TrayStatusItem::useStatusNotifier() {
    if (usesStatusNotifier()) {
        // A new watcher: the same item registers with it, from where it is.
        m_transport->start();
        return;
    }
    useTransport(std::make_unique<StatusNotifierTransport>(m_bus, m_scheduler));
}

void TrayStatusItem::useEmbeddedIcon() {
    if (m_transport && !usesStatusNotifier()) {
        return;
    }
    useTransport(std::make_unique<XEmbedTrayTransport>());
}

void TrayStatusItem::useTransport(std::unique_ptr<TrayTransport> transport) {
    // The old one leaves the tray before the new one joins it.
    m_transport.reset();
    m_transport = std::move(transport);
    connect(m_transport.get(), &TrayTransport::leftClicked, this, &StatusItemHost::leftClicked);
    connect(m_transport.get(), &TrayTransport::rightClicked, this, &StatusItemHost::rightClicked);
    connect(m_transport.get(), &TrayTransport::panelRequested, this,
            &StatusItemHost::panelRequested);
    connect(m_transport.get(), &TrayTransport::refused, this, [this] {
        if (!watcherPresent()) {
            // Not from inside the transport's own signal: it goes with the switch.
            QMetaObject::invokeMethod(
                this, [this] { useEmbeddedIcon(); }, Qt::QueuedConnection);
        }
    });
    if (m_menuSource) {
        m_transport->setMenuSource(m_menuSource);
    }
    redraw();
    // Offered once the event loop runs: a watcher that calls back into the item while it takes
    // it (kded does) must find us answering, not still starting up.
    TrayTransport* offered = m_transport.get();
    QMetaObject::invokeMethod(
        offered, [offered] { offered->start(); }, Qt::QueuedConnection);
}

StatusNotifierItem* TrayStatusItem::statusNotifier() const {
    auto* notifier = qobject_cast<StatusNotifierTransport*>(m_transport.get());
    return notifier != nullptr ? &notifier->item() : nullptr;
}

bool TrayStatusItem::hasButton() const {
    return m_transport && m_transport->isShown();
}

void TrayStatusItem::setSymbol(const QString& symbolName, bool appearsDisabled) {
    if (symbolName == m_symbol && appearsDisabled == m_dimmed) {
        return;
    }
    m_symbol = symbolName;
    m_dimmed = appearsDisabled;
    m_pacer.requestRedraw();
    // The pause line of a menu the host keeps follows the icon.
    m_transport->menuMayHaveChanged();
}

void TrayStatusItem::setTitle(const QString& title) {
    if (title == m_title) {
        return;
    }
    m_title = title;
    m_pacer.requestRedraw();
}

void TrayStatusItem::setToolTipText(const QString& text) {
    if (text == m_toolTipText) {
        return;
    }
    m_toolTipText = text;
    m_pacer.requestRedraw();
}

void TrayStatusItem::hop(double seconds) {
    m_pacer.hop(seconds);
}

int TrayStatusItem::slotPixels() const {
    const QRect geometry = m_transport ? m_transport->iconArea().value_or(QRect()) : QRect();
    const int side = geometry.isValid() ? std::min(geometry.width(), geometry.height()) : 0;
    const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
    return qRound((side > 0 ? side : kDefaultSlotPixels) * ratio);
}

StatusIconPainter::Look TrayStatusItem::currentLook() const {
    return {
        .symbol = m_symbol, .dimmed = m_dimmed, .count = m_title.trimmed(), .color = glyphColor()};
}

QImage TrayStatusItem::pictureAt(const StatusIconPainter::Look& look, int pixels) const {
    return StatusIconPainter::render(look, pixels, m_pacer.lifted() ? liftFor(pixels) : 0);
}

QColor TrayStatusItem::glyphColor() const {
    // Asking the tray takes round trips on the GUI thread, and its colours change only with a
    // theme: ask again only once the answer is a few seconds old, not for every picture. Until
    // the icon has its place in the tray, what is behind it is unknown: not kept.
    constexpr qint64 kColorLifetimeMs = 5000;
    if (!m_glyphColor.isValid() || !m_glyphColorAge.isValid() ||
        m_glyphColorAge.elapsed() >= kColorLifetimeMs) {
        const std::optional<QRect> iconArea =
            m_transport ? m_transport->iconArea() : std::optional<QRect>(QRect());
        m_glyphColor = TrayColors::glyphColor(m_trayColors.get(), iconArea.value_or(QRect()));
        // An item with no place of its own to wait for keeps its answer as well.
        if (!iconArea || iconArea->isValid()) {
            m_glyphColorAge.restart();
        } else {
            m_glyphColorAge.invalidate();
        }
    }
    return m_glyphColor;
}

TrayTexts TrayStatusItem::texts() const {
    // The count always rides in the tooltip too: many slots are too small for it, and the
    // title is empty while the switch is off.
    const QString label = m_title.trimmed();
    return {.toolTipTitle = QStringLiteral("Clackwave"),
            .toolTipText = m_toolTipText.isEmpty() ? label : m_toolTipText,
            .label = label,
            .labelGuide = labelGuide(label)};
}

QString TrayStatusItem::toolTip() const {
    const TrayTexts shown = texts();
    return shown.toolTipText.isEmpty() ? shown.toolTipTitle
                                       : shown.toolTipTitle + QLatin1Char(' ') + shown.toolTipText;
}

QString TrayStatusItem::labelGuide(const QString& label) {
    if (label.isEmpty()) {
        return {};
    }
    // 8 is the widest digit in most fonts; below four digits the count still grows to "8,888".
    QString guide = label;
    for (QChar& character : guide) {
        if (character.isDigit()) {
            character = u'8';
        }
    }
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    const QString fourDigits = locale.toString(8888);
    return fourDigits.size() > guide.size() ? fourDigits : guide;
}

void TrayStatusItem::redraw() {
    if (!m_transport) {
        return;
    }
    const StatusIconPainter::Look look = currentLook();
    const TrayIconFrame frame{
        .look = look,
        .lifted = m_pacer.lifted(),
        .slotPicture = pictureAt(look, slotPixels()),
        .drawAt = [this](const StatusIconPainter::Look& drawn,
                         int pixels) { return pictureAt(drawn, pixels); },
    };
    if (m_transport->showIcon(frame)) {
        ++m_pictureCount;
    }
    m_transport->showTexts(texts());
}

void TrayStatusItem::popUpMenu(const QList<StatusMenuEntry>& entries) {
    // One menu at a time, however often a host asks.
    if (m_openMenu) {
        m_openMenu->close();
    }
    auto* menu = new QMenu();  // deletes itself when closed
    m_openMenu = menu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("statusMenu"));
    MenuLook::applyDark(*menu);
    for (const StatusMenuEntry& entry : entries) {
        if (entry.separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(entry.text);
        action->setEnabled(static_cast<bool>(entry.action));
        if (entry.checkable || entry.checked) {
            action->setCheckable(true);
            action->setChecked(entry.checked);
        }
        if (!entry.shortcut.isEmpty()) {
            action->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + entry.shortcut.toUpper()));
        }
        if (entry.action) {
            connect(action, &QAction::triggered, this, entry.action);
        }
    }
    menu->popup(onScreen(m_transport ? m_transport->menuPoint() : QCursor::pos()));
}

std::optional<QRect> TrayStatusItem::buttonGeometry() const {
    return m_transport ? m_transport->buttonGeometry() : std::nullopt;
}

void TrayStatusItem::setMenuSource(std::function<QList<StatusMenuEntry>()> source) {
    m_menuSource = std::move(source);
    if (m_transport) {
        m_transport->setMenuSource(m_menuSource);
    }
}
