#include "platform/shell/TrayStatusItem.h"
#include "platform/shell/MenuLook.h"

#include <QCursor>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>

#include "base/Logging.h"
#include "platform/shell/StatusNotifierItem.h"
#include "platform/shell/TrayColors.h"

namespace {
// Until the tray tells its slot, assume the small one of a typical top bar.
constexpr int kDefaultSlotPixels = 22;
// The hop lifts the icon 1.6 points of a 22-point bar.
constexpr double kLiftPerSlotPixel = 1.6 / 22.0;

int liftFor(int slotPixels) {
    return std::max(1, qRound(slotPixels * kLiftPerSlotPixel));
}
}  // namespace

TrayStatusItem::TrayStatusItem(Scheduler& scheduler, QDBusConnection bus,
                               std::unique_ptr<TrayColorSource> trayColors, QObject* parent)
    : StatusItemHost(parent),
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

TrayStatusItem::~TrayStatusItem() {
    if (m_tray) {
        m_tray->hide();
    }
}

bool TrayStatusItem::watcherPresent() const {
    QDBusConnectionInterface* bus = m_bus.isConnected() ? m_bus.interface() : nullptr;
    return bus != nullptr &&
           bus->isServiceRegistered(QString::fromLatin1(StatusNotifierItem::kWatcherService))
               .value();
}

void TrayStatusItem::useStatusNotifier() {
    if (m_tray) {
        m_tray->hide();
        m_tray.reset();
    }
    if (!m_notifier) {
        m_notifier = std::make_unique<StatusNotifierItem>(m_bus);
        connect(m_notifier.get(), &StatusNotifierItem::activated, this, [this](QPoint point) {
            m_clickPoint = point;
            emit leftClicked();
        });
        connect(m_notifier.get(), &StatusNotifierItem::contextMenuRequested, this,
                [this](QPoint point) {
                    m_clickPoint = point;
                    emit rightClicked();
                });
        connect(m_notifier.get(), &StatusNotifierItem::registrationFinished, this,
                [this](bool registered) {
                    m_registered = registered;
                    if (!registered && !watcherPresent()) {
                        // Not from inside the item's own signal: it goes with the switch.
                        QMetaObject::invokeMethod(
                            this, [this] { useEmbeddedIcon(); }, Qt::QueuedConnection);
                    }
                });
        if (m_menuSource) {
            m_notifier->menu().setSource(m_menuSource);
        }
    }
    // A new watcher knows nothing of where the item was.
    m_clickPoint.reset();
    m_shownValid = false;
    redraw();
    m_notifier->registerWithWatcher();
}

void TrayStatusItem::useEmbeddedIcon() {
    m_registered = false;
    m_clickPoint.reset();
    m_notifier.reset();
    if (m_tray) {
        return;
    }
    // Qt's tray icon picks D-Bus or X11 once for the whole process, when first made; it is made
    // only while no watcher is on the bus, so it is always the X11 one.
    m_tray = std::make_unique<QSystemTrayIcon>();
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, &TrayStatusItem::activated);
    m_shown = QImage();
    m_shownToolTip.clear();
    redraw();
    m_tray->show();
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        qCWarning(logTray) << "no system tray on this desktop; the status icon cannot be shown";
    }
}

bool TrayStatusItem::hasButton() const {
    if (m_notifier) {
        return m_registered;
    }
    return m_tray && QSystemTrayIcon::isSystemTrayAvailable() && m_tray->isVisible();
}

void TrayStatusItem::setSymbol(const QString& symbolName, bool appearsDisabled) {
    if (symbolName == m_symbol && appearsDisabled == m_dimmed) {
        return;
    }
    m_symbol = symbolName;
    m_dimmed = appearsDisabled;
    m_pacer.requestRedraw();
    // The pause line of a menu the host keeps follows the icon.
    if (m_notifier) {
        m_notifier->menu().refresh(true);
    }
}

void TrayStatusItem::setTitle(const QString& title) {
    if (title == m_title) {
        return;
    }
    m_title = title;
    m_pacer.requestRedraw();
}

void TrayStatusItem::hop(double seconds) {
    m_pacer.hop(seconds);
}

int TrayStatusItem::slotPixels() const {
    const QRect geometry = m_tray ? m_tray->geometry() : QRect();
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
        const QRect iconArea = m_tray ? m_tray->geometry() : QRect();
        m_glyphColor = TrayColors::glyphColor(m_trayColors.get(), iconArea);
        // A D-Bus item has no place of its own to wait for: its answer is kept as well.
        if (iconArea.isValid() || m_notifier) {
            m_glyphColorAge.restart();
        } else {
            m_glyphColorAge.invalidate();
        }
    }
    return m_glyphColor;
}

QString TrayStatusItem::toolTip() const {
    // The count always rides in the tooltip too: many slots are too small for it.
    const QString count = m_title.trimmed();
    return count.isEmpty() ? QStringLiteral("Clackwave")
                           : QStringLiteral("Clackwave %1").arg(count);
}

void TrayStatusItem::redraw() {
    // Each new picture costs the tray a repaint; an unchanged one is not sent.
    const StatusIconPainter::Look look = currentLook();
    if (m_notifier) {
        // D-Bus hosts get no count in the picture (it is in the label and the tooltip), so
        // typing changes the icon only for the hop.
        StatusIconPainter::Look pictured = look;
        pictured.count.clear();
        if (!m_shownValid || pictured != m_shownLook || m_pacer.lifted() != m_shownLifted) {
            present(pictured, QImage());
            m_shownValid = true;
            m_shownLook = pictured;
            m_shownLifted = m_pacer.lifted();
            ++m_pictureCount;
        }
    } else {
        QImage picture = pictureAt(look, slotPixels());
        if (picture != m_shown) {
            present(look, picture);
            m_shown = std::move(picture);
            ++m_pictureCount;
        }
    }
    const QString tip = toolTip();
    if (tip != m_shownToolTip) {
        if (m_tray) {
            m_tray->setToolTip(tip);
        }
        m_shownToolTip = tip;
    }
    if (m_notifier) {
        m_notifier->setToolTip(tip);
        m_notifier->setLabel(m_title.trimmed());
    }
}

void TrayStatusItem::present(const StatusIconPainter::Look& look, const QImage& picture) {
    if (m_tray) {
        QPixmap pixmap = QPixmap::fromImage(picture);
        pixmap.setDevicePixelRatio(qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0);
        m_tray->setIcon(QIcon(pixmap));
    }
    if (m_notifier) {
        // Hosts that look the name up draw it in their panel's colours; the others pick the
        // picture of their size from these.
        StatusNotifierIconList pixmaps;
        for (const int size : kNotifierIconSizes) {
            pixmaps.append(StatusNotifierIcon::fromImage(pictureAt(look, size)));
        }
        // Hosts that show the named icon see the hop through a lifted twin of it, each read
        // from its file once and known by its name after that.
        m_notifier->setIcon(pixmaps, StatusIconTheme::iconName(m_symbol, m_pacer.lifted()),
                            m_iconTheme.pathFor(look.color));
    }
}

void TrayStatusItem::popUpMenu(const QList<StatusMenuEntry>& entries) {
    auto* menu = new QMenu();  // deletes itself when closed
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
    // A D-Bus host that asks us for a menu says where it was clicked; under XWayland the
    // pointer we can see may be elsewhere.
    menu->popup(m_notifier && m_clickPoint ? *m_clickPoint : QCursor::pos());
}

std::optional<QRect> TrayStatusItem::buttonGeometry() const {
    if (m_notifier) {
        // D-Bus hosts tell no geometry, only where the icon was last clicked.
        if (!m_clickPoint) {
            return std::nullopt;
        }
        return QRect(*m_clickPoint, QSize(1, 1));
    }
    const QRect geometry = m_tray ? m_tray->geometry() : QRect();
    if (!geometry.isValid() || geometry.width() <= 0) {
        return std::nullopt;
    }
    return geometry;
}

void TrayStatusItem::setMenuSource(std::function<QList<StatusMenuEntry>()> source) {
    m_menuSource = std::move(source);
    if (m_notifier) {
        m_notifier->menu().setSource(m_menuSource);
    }
}

void TrayStatusItem::activated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) {
        emit leftClicked();
    } else if (reason == QSystemTrayIcon::Context) {
        emit rightClicked();
    }
}
