#include "platform/shell/StatusNotifierTransport.h"

#include <QCursor>
#include <QGuiApplication>
#include <QStyleHints>

#include "base/Localization.h"
#include "platform/shell/StatusNotifierItem.h"

StatusNotifierTransport::StatusNotifierTransport(QDBusConnection bus, Scheduler& scheduler,
                                                 QObject* parent)
    : TrayTransport(parent),
      m_scheduler(scheduler),
      m_item(std::make_unique<StatusNotifierItem>(std::move(bus))) {
    connect(m_item.get(), &StatusNotifierItem::activated, this,
            &StatusNotifierTransport::activated);
    connect(m_item.get(), &StatusNotifierItem::contextMenuRequested, this, [this](QPoint point) {
        m_clickPoint = point;
        emit rightClicked();
    });
    connect(m_item.get(), &StatusNotifierItem::registrationFinished, this, [this](bool registered) {
        m_registered = registered;
        if (!registered) {
            emit refused();
        }
        // A host may drop an item while it starts (GNOME's, when the item is both
        // found on the bus and registered), or not answer in time (kded, busy): look
        // whether it lists us.
        m_scheduler.after(kListedCheckSeconds, this, [this] { m_item->checkListed(); });
    });
    connect(m_item.get(), &StatusNotifierItem::listedByWatcher, this, [this](bool listed) {
        if (listed) {
            m_registered = true;
        } else if (m_registrations < kMaxRegistrations) {
            ++m_registrations;
            m_item->registerWithWatcher();
        }
    });
}

StatusNotifierTransport::~StatusNotifierTransport() = default;

void StatusNotifierTransport::start() {
    // A new watcher knows nothing of where the item was.
    m_clickPoint.reset();
    m_registrations = 1;
    m_item->registerWithWatcher();
}

void StatusNotifierTransport::activated(QPoint point) {
    // One click that reaches us twice (waybar sends some Activates twice, 2 ms apart) must not
    // open the panel and close it again.
    if (m_activationQuiet) {
        return;
    }
    m_activationQuiet = true;
    const int quietMs =
        qGuiApp != nullptr ? QGuiApplication::styleHints()->mouseDoubleClickInterval() : 400;
    m_scheduler.after(quietMs / 1000.0, this, [this] { m_activationQuiet = false; });
    m_clickPoint = point;
    emit leftClicked();
}

std::optional<QRect> StatusNotifierTransport::buttonGeometry() const {
    // Hosts tell no geometry, only where the icon was last clicked. Any int may come from the
    // bus: a rectangle of one point needs no sum that could overflow.
    if (!m_clickPoint) {
        return std::nullopt;
    }
    return QRect(*m_clickPoint, *m_clickPoint);
}

QPoint StatusNotifierTransport::menuPoint() const {
    // The host says where it was clicked; under XWayland the pointer we can see may be elsewhere.
    return m_clickPoint ? *m_clickPoint : QCursor::pos();
}

bool StatusNotifierTransport::showIcon(const TrayIconFrame& frame) {
    // No count in the picture (it is in the label and the tooltip), so typing changes the icon
    // only for the hop.
    StatusIconPainter::Look look = frame.look;
    look.count.clear();
    if (m_shownLook == look && m_shownLifted == frame.lifted) {
        return false;
    }
    m_shownLook = look;
    m_shownLifted = frame.lifted;
    // Hosts that look the name up draw it in their panel's colours; the others pick the picture
    // of their size from these.
    StatusNotifierIconList pixmaps;
    for (const int size : kIconSizes) {
        pixmaps.append(StatusNotifierIcon::fromImage(frame.drawAt(look, size)));
    }
    // The hop is a lifted twin of the named icon: each read from its file once, known by its
    // name after that.
    m_item->setIcon(pixmaps, StatusIconTheme::iconName(look.symbol, frame.lifted),
                    m_iconTheme.pathFor(look.color));
    return true;
}

void StatusNotifierTransport::showTexts(const TrayTexts& texts) {
    m_item->setToolTip(texts.toolTipTitle, texts.toolTipText);
    m_item->setLabel(texts.label, texts.labelGuide);
}

StatusMenuEntry StatusNotifierTransport::openLine() {
    return StatusMenuEntry::item(
        AppLanguage::text("打开 Clackwave", "Open Clackwave"),
        [this] {
            // The line was chosen just under the icon. Where the pointer is not ours to see
            // (XWayland), the panel's own rules for a point on no dock decide.
            m_clickPoint = QCursor::pos();
            emit panelRequested();
        },
        QStringLiteral("open"));
}

void StatusNotifierTransport::setMenuSource(std::function<QList<StatusMenuEntry>()> source) {
    // Some hosts (GNOME's) open the menu on a left click and call Activate only on a double
    // click: the panel must be one line away in the menu.
    m_item->menu().setSource([this, source = std::move(source)] {
        QList<StatusMenuEntry> entries{openLine(), StatusMenuEntry::makeSeparator()};
        entries += source();
        return entries;
    });
}

void StatusNotifierTransport::menuMayHaveChanged() {
    m_item->menu().refresh(true);
}
