#include "platform/OverlayWindow.h"

#include <QGuiApplication>
#include <QVBoxLayout>

#include "platform/X11Connection.h"

OverlayWindow::OverlayWindow(std::unique_ptr<QWidget> content, const QRect& frame)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                           Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_X11NetWmWindowTypeDock, false);
    setAutoFillBackground(false);
    setWindowTitle(QStringLiteral("Clackwave Overlay"));

    auto* layout = new QVBoxLayout(this);  // owned by this widget
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content) {
        m_content = content.release();
        m_content->setParent(this);
        layout->addWidget(m_content);
    }
    setGeometry(frame);
}

OverlayWindow::~OverlayWindow() = default;

void OverlayWindow::setFrame(const QRect& frame) {
    if (geometry() != frame) {
        setGeometry(frame);
    }
    update();
}

void OverlayWindow::orderFront() {
    if (!isVisible()) {
        show();
    }
    raise();
}

void OverlayWindow::orderOut() {
    hide();
}

void OverlayWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyDesktopState();
}

void OverlayWindow::applyDesktopState() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return;
    }
    X11Connection::markOverlayWindow(winId());
}
