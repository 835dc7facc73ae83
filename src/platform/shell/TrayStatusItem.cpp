#include "platform/shell/TrayStatusItem.h"
#include "platform/shell/MenuLook.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>

#include "base/Logging.h"
#include "platform/x11/TrayColors.h"

namespace {
// Until the tray tells its slot, assume the small one of a typical top bar.
constexpr int kDefaultSlotPixels = 22;
// The hop lifts the icon 1.6 points of a 22-point bar.
constexpr double kLiftPerSlotPixel = 1.6 / 22.0;
}  // namespace

TrayStatusItem::TrayStatusItem(QObject* parent)
    : StatusItemHost(parent), m_tray(std::make_unique<QSystemTrayIcon>()) {
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, &TrayStatusItem::activated);
    m_redrawTimer.setSingleShot(true);
    connect(&m_redrawTimer, &QTimer::timeout, this, &TrayStatusItem::redraw);
    m_landTimer.setSingleShot(true);
    connect(&m_landTimer, &QTimer::timeout, this, [this] {
        // The lifted picture is still waiting for its turn (timers fire late under load):
        // land only once it has been shown, or the hop would never be seen.
        if (m_redrawTimer.isActive()) {
            m_landTimer.start(m_redrawTimer.remainingTime() + kMinRedrawMs);
            return;
        }
        m_lifted = false;
        scheduleRedraw();
    });
    redraw();
    m_tray->show();
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        qCWarning(logTray) << "no system tray on this desktop; the status icon cannot be shown";
    }
    // The tray gives the icon its slot a moment after it is shown; draw again for that size.
    QTimer::singleShot(1000, this, &TrayStatusItem::scheduleRedraw);
}

TrayStatusItem::~TrayStatusItem() {
    m_tray->hide();
}

bool TrayStatusItem::hasButton() const {
    return QSystemTrayIcon::isSystemTrayAvailable() && m_tray->isVisible();
}

void TrayStatusItem::setSymbol(const QString& symbolName, bool appearsDisabled) {
    if (symbolName == m_symbol && appearsDisabled == m_dimmed) {
        return;
    }
    m_symbol = symbolName;
    m_dimmed = appearsDisabled;
    scheduleRedraw();
}

void TrayStatusItem::setTitle(const QString& title) {
    if (title == m_title) {
        return;
    }
    m_title = title;
    scheduleRedraw();
}

void TrayStatusItem::hop(double seconds) {
    m_lifted = true;
    scheduleRedraw();
    // Landing waits for the next allowed redraw, so a hop is always two pictures at most.
    m_landTimer.start(std::max(kMinRedrawMs, static_cast<int>(seconds * 1000.0)));
}

int TrayStatusItem::slotPixels() const {
    const QRect geometry = m_tray->geometry();
    const int side = geometry.isValid() ? std::min(geometry.width(), geometry.height()) : 0;
    const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
    return qRound((side > 0 ? side : kDefaultSlotPixels) * ratio);
}

QImage TrayStatusItem::currentPicture() const {
    const int slot = slotPixels();
    const int lift = m_lifted ? std::max(1, qRound(slot * kLiftPerSlotPixel)) : 0;
    const StatusIconPainter::Look look{
        .symbol = m_symbol, .dimmed = m_dimmed, .count = m_title.trimmed(), .color = glyphColor()};
    return StatusIconPainter::render(look, slot, lift);
}

QColor TrayStatusItem::glyphColor() const {
    // Asking the tray takes round trips on the GUI thread, and its colours change only with a
    // theme: ask again only once the answer is a few seconds old, not for every picture.
    constexpr qint64 kColorLifetimeMs = 5000;
    if (!m_glyphColor.isValid() || !m_glyphColorAge.isValid() ||
        m_glyphColorAge.elapsed() >= kColorLifetimeMs) {
        m_glyphColor = TrayColors::glyphColor();
        m_glyphColorAge.restart();
    }
    return m_glyphColor;
}

QString TrayStatusItem::toolTip() const {
    // The count always rides in the tooltip too: many slots are too small for it.
    const QString count = m_title.trimmed();
    return count.isEmpty() ? QStringLiteral("Clackwave")
                           : QStringLiteral("Clackwave %1").arg(count);
}

void TrayStatusItem::scheduleRedraw() {
    if (m_redrawTimer.isActive()) {
        return;
    }
    const qint64 since = m_sinceRedraw.isValid() ? m_sinceRedraw.elapsed() : kMinRedrawMs;
    if (since >= kMinRedrawMs) {
        redraw();
    } else {
        m_redrawTimer.start(static_cast<int>(kMinRedrawMs - since));
    }
}

void TrayStatusItem::redraw() {
    m_sinceRedraw.restart();
    // Each new picture costs the tray a repaint; an unchanged one is not sent.
    QImage picture = currentPicture();
    if (picture != m_shown) {
        QPixmap pixmap = QPixmap::fromImage(picture);
        pixmap.setDevicePixelRatio(qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0);
        m_tray->setIcon(QIcon(pixmap));
        m_shown = std::move(picture);
        ++m_pictureCount;
    }
    const QString tip = toolTip();
    if (tip != m_shownToolTip) {
        m_tray->setToolTip(tip);
        m_shownToolTip = tip;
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
        if (entry.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (!entry.shortcut.isEmpty()) {
            action->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + entry.shortcut.toUpper()));
        }
        if (entry.action) {
            connect(action, &QAction::triggered, this, entry.action);
        }
    }
    menu->popup(QCursor::pos());
}

std::optional<QRect> TrayStatusItem::buttonGeometry() const {
    const QRect geometry = m_tray->geometry();
    if (!geometry.isValid() || geometry.width() <= 0) {
        return std::nullopt;
    }
    return geometry;
}

void TrayStatusItem::activated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) {
        emit leftClicked();
    } else if (reason == QSystemTrayIcon::Context) {
        emit rightClicked();
    }
}
