#include "platform/shell/XEmbedTrayTransport.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>

#include "base/Logging.h"

XEmbedTrayTransport::XEmbedTrayTransport(QObject* parent)
    : TrayTransport(parent), m_tray(std::make_unique<QSystemTrayIcon>()) {
    // Qt's tray icon picks D-Bus or X11 once for the whole process, when first made; it is made
    // only while no watcher is on the bus, so it is always the X11 one.
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, &XEmbedTrayTransport::activated);
}

XEmbedTrayTransport::~XEmbedTrayTransport() {
    m_tray->hide();
}

void XEmbedTrayTransport::start() {
    m_tray->show();
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        qCWarning(logTray) << "no system tray on this desktop; the status icon cannot be shown";
    }
}

bool XEmbedTrayTransport::isShown() const {
    return QSystemTrayIcon::isSystemTrayAvailable() && m_tray->isVisible();
}

std::optional<QRect> XEmbedTrayTransport::iconArea() const {
    return m_tray->geometry();
}

std::optional<QRect> XEmbedTrayTransport::buttonGeometry() const {
    const QRect geometry = m_tray->geometry();
    if (!geometry.isValid() || geometry.width() <= 0) {
        return std::nullopt;
    }
    return geometry;
}

QPoint XEmbedTrayTransport::menuPoint() const {
    return QCursor::pos();
}

bool XEmbedTrayTransport::showIcon(const TrayIconFrame& frame) {
    // Each new picture costs the tray a repaint; an unchanged one is not sent.
    if (frame.slotPicture == m_shown) {
        return false;
    }
    m_shown = frame.slotPicture;
    QPixmap pixmap = QPixmap::fromImage(m_shown);
    pixmap.setDevicePixelRatio(qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0);
    m_tray->setIcon(QIcon(pixmap));
    return true;
}

void XEmbedTrayTransport::showTexts(const TrayTexts& texts) {
    // The tray shows a plain tooltip: title and text on one line.
    const QString tip = texts.toolTipText.isEmpty()
                            ? texts.toolTipTitle
                            : texts.toolTipTitle + QLatin1Char(' ') + texts.toolTipText;
    if (tip != m_shownToolTip) {
        m_tray->setToolTip(tip);
        m_shownToolTip = tip;
    }
}

void XEmbedTrayTransport::setMenuSource(std::function<QList<StatusMenuEntry>()> source) {
    // A right click asks for our own menu through rightClicked(); nothing is kept here.
    Q_UNUSED(source)
}

void XEmbedTrayTransport::activated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) {
        emit leftClicked();
    } else if (reason == QSystemTrayIcon::Context) {
        emit rightClicked();
    }
}
