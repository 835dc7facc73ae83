#include "platform/shell/OverlayWindow.h"

#include <QVBoxLayout>

OverlayWindow::OverlayWindow(std::unique_ptr<QWidget> content, const QRect& frame,
                             OverlayStacking::Factory makeStacking)
    // Bypassing the window manager: a managed window gets a frame of the manager's own, and
    // the frame takes the clicks that the empty input shape of ours lets through.
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::BypassWindowManagerHint |
                           Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      m_makeStacking(std::move(makeStacking)) {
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

void OverlayWindow::showOverlay() {
    if (!isVisible()) {
        show();
    }
    keepAboveManagedWindows();
}

void OverlayWindow::hideOverlay() {
    hide();
}

void OverlayWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    keepAboveManagedWindows();
}

void OverlayWindow::keepAboveManagedWindows() {
    if (!m_makeStacking) {
        raise();
        return;
    }
    // Unmanaged, the window stays on every desktop by itself; keeping it above the managed
    // windows is ours to do.
    if (!m_stacking) {
        m_stacking = m_makeStacking(static_cast<quint32>(winId()));
    }
    if (m_stacking) {
        m_stacking->restack();
    }
}
