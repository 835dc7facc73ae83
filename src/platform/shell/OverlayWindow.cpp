#include "platform/shell/OverlayWindow.h"

#include <QVBoxLayout>
#include <QWindow>

OverlayWindow::OverlayWindow(std::unique_ptr<QWidget> content, const QRect& frame,
                             OverlayStacking::Factory makeStacking,
                             std::shared_ptr<OverlayShape> shape)
    // Bypassing the window manager: a managed window gets a frame of the manager's own, and
    // the frame takes the clicks that the empty input shape of ours lets through.
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::BypassWindowManagerHint |
                           Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      m_makeStacking(std::move(makeStacking)),
      m_shape(std::move(shape)) {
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
    // Before the window is mapped: without a compositor a whole strip would flash black.
    if (m_shape && m_shapedWindow != winId()) {
        m_shapedWindow = winId();
        m_shape->attach(m_shapedWindow);
        windowHandle()->installEventFilter(this);
    }
    QWidget::showEvent(event);
    keepAboveManagedWindows();
}

bool OverlayWindow::eventFilter(QObject* watched, QEvent* event) {
    // Where the shape grows, or a window moves off the strip, the server has nothing of ours to
    // show. Qt would put back its backing store, which never holds the frames that went past it,
    // and show an old picture (without a compositor, black); drawn afresh instead.
    if (event->type() == QEvent::Expose && watched == windowHandle() && m_content != nullptr) {
        m_content->update();
    }
    return QWidget::eventFilter(watched, event);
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
