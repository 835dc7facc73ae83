#include "platform/shell/StatusNotifierTransport.h"

#include <QCursor>

#include "platform/shell/StatusNotifierItem.h"

StatusNotifierTransport::StatusNotifierTransport(QDBusConnection bus, QObject* parent)
    : TrayTransport(parent), m_item(std::make_unique<StatusNotifierItem>(std::move(bus))) {
    connect(m_item.get(), &StatusNotifierItem::activated, this, [this](QPoint point) {
        m_clickPoint = point;
        emit leftClicked();
    });
    connect(m_item.get(), &StatusNotifierItem::contextMenuRequested, this, [this](QPoint point) {
        m_clickPoint = point;
        emit rightClicked();
    });
    connect(m_item.get(), &StatusNotifierItem::registrationFinished, this, [this](bool registered) {
        m_registered = registered;
        if (!registered) {
            emit refused();
        }
    });
}

StatusNotifierTransport::~StatusNotifierTransport() = default;

void StatusNotifierTransport::start() {
    // A new watcher knows nothing of where the item was.
    m_clickPoint.reset();
    m_item->registerWithWatcher();
}

std::optional<QRect> StatusNotifierTransport::buttonGeometry() const {
    // Hosts tell no geometry, only where the icon was last clicked.
    if (!m_clickPoint) {
        return std::nullopt;
    }
    return QRect(*m_clickPoint, QSize(1, 1));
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
    m_item->setToolTip(texts.toolTipTitle);
    m_item->setLabel(texts.label);
}

void StatusNotifierTransport::setMenuSource(std::function<QList<StatusMenuEntry>()> source) {
    m_item->menu().setSource(std::move(source));
}

void StatusNotifierTransport::menuMayHaveChanged() {
    m_item->menu().refresh(true);
}
