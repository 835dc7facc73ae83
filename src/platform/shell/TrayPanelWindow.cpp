#include "platform/shell/TrayPanelWindow.h"

#include <algorithm>

#include <QGuiApplication>
#include <QHideEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "base/Logging.h"

class TrayPanelWidget final : public QWidget {
  public:
    TrayPanelWidget(std::function<void()> onHide, std::function<void()> onStatusItemRightClick)
        : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
          m_onHide(std::move(onHide)),
          m_onStatusItemRightClick(std::move(onStatusItemRightClick)) {}

    QRect statusItemArea;

  protected:
    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        m_onHide();
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton && !rect().contains(event->position().toPoint()) &&
            statusItemArea.contains(event->globalPosition().toPoint())) {
            event->accept();
            m_onStatusItemRightClick();
            return;
        }
        if (event->button() == Qt::LeftButton && !rect().contains(event->position().toPoint())) {
            // Closed once the button is up: press and release both stay with the panel. Closed
            // on the press, the release would reach the tray icon under the pointer, and a tray
            // host that acts on releases would open the panel again at once.
            event->accept();
            m_closeOnRelease = true;
            return;
        }
        QWidget::mousePressEvent(event);  // a popup closes on a press outside
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (m_closeOnRelease && event->button() == Qt::LeftButton) {
            m_closeOnRelease = false;
            event->accept();
            close();
            return;
        }
        QWidget::mouseReleaseEvent(event);
    }

  private:
    std::function<void()> m_onHide;
    std::function<void()> m_onStatusItemRightClick;
    bool m_closeOnRelease = false;
};

namespace {
// Keys held from a shortcut keep the keyboard with that shortcut's grab until released; the
// panel asks again meanwhile, for as long as a person might hold them.
constexpr int kInputRetryMs = 50;
constexpr int kInputTries = 200;
}  // namespace

namespace {
QPalette darkPalette() {
    QPalette palette;
    const QColor window(30, 30, 34);
    const QColor text(235, 235, 240);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(22, 22, 26));
    palette.setColor(QPalette::AlternateBase, QColor(38, 38, 44));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(44, 44, 50));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(140, 140, 150));
    palette.setColor(QPalette::Highlight, QColor(40, 130, 255));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 128));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 128));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 128));
    return palette;
}
}  // namespace

TrayPanelWindow::TrayPanelWindow(std::unique_ptr<QWidget> content, const QSize& size,
                                 QObject* parent)
    : PanelHost(parent) {
    m_window = std::make_unique<TrayPanelWidget>(
        [this] {
            m_inputRetry.stop();
            emit didClose();
        },
        [this] {
            // After the press is done with: the menu is a popup of its own.
            QMetaObject::invokeMethod(
                this, [this] { emit statusItemRightClicked(); }, Qt::QueuedConnection);
        });
    m_inputRetry.setInterval(kInputRetryMs);
    connect(&m_inputRetry, &QTimer::timeout, this, [this] {
        if (holdInput()) {
            if (isShown()) {
                qCDebug(logTray) << "the panel holds the keyboard and the pointer";
            }
            m_inputRetry.stop();
        } else if (++m_inputTries >= kInputTries) {
            qCWarning(logTray) << "the panel could not take the keyboard and the pointer; it"
                                  " hears no Escape and no click outside";
            m_inputRetry.stop();
        }
    });
    m_window->setPalette(darkPalette());
    m_window->setAutoFillBackground(true);
    m_window->setFixedSize(size);
    m_window->setWindowTitle(QStringLiteral("Clackwave"));
    auto* layout = new QVBoxLayout(m_window.get());  // owned by the window
    layout->setContentsMargins(0, 0, 0, 0);
    if (content) {
        m_content = content.release();
        m_content->setParent(m_window.get());
        layout->addWidget(m_content);
    }
}

TrayPanelWindow::~TrayPanelWindow() {
    // Closing while being destroyed must not call back into a half-gone owner.
    blockSignals(true);
    m_window.reset();
}

QWidget* TrayPanelWindow::window() const {
    return m_window.get();
}

bool TrayPanelWindow::isShown() const {
    return m_window && m_window->isVisible();
}

QPoint TrayPanelWindow::placement(const QRect& anchor, const QSize& size, const QRect& screenArea) {
    // A host may click at any int: the sums are taken wide, and only the clamped result narrow.
    constexpr qint64 gap = 4;
    const qint64 width = size.width();
    const qint64 height = size.height();
    qint64 x = (static_cast<qint64>(anchor.left()) + anchor.right()) / 2 - width / 2;
    qint64 y = static_cast<qint64>(anchor.bottom()) + 1 + gap;
    if (y + height > static_cast<qint64>(screenArea.bottom()) + 1) {
        y = static_cast<qint64>(anchor.top()) - gap - height;
    }
    const qint64 left = screenArea.left();
    const qint64 top = screenArea.top();
    x = std::clamp(x, left, std::max(left, static_cast<qint64>(screenArea.right()) + 1 - width));
    y = std::clamp(y, top, std::max(top, static_cast<qint64>(screenArea.bottom()) + 1 - height));
    return {static_cast<int>(x), static_cast<int>(y)};
}

void TrayPanelWindow::showRelativeTo(const QRect& anchor) {
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1200, 800);
    m_window->move(placement(anchor, m_window->size(), area));
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // Without the keyboard and the pointer a popup hears no Escape, no click outside and no
    // keys for the shortcut recorder. Opened by a shortcut whose keys are still down, it can
    // have them only once they are released.
    m_inputTries = 0;
    m_inputRetry.start();
}

bool TrayPanelWindow::holdInput() {
    QWindow* handle = m_window ? m_window->windowHandle() : nullptr;
    if (handle == nullptr || !m_window->isVisible()) {
        return true;  // nothing to hold any more
    }
    return handle->setKeyboardGrabEnabled(true) && handle->setMouseGrabEnabled(true);
}

void TrayPanelWindow::setStatusItemArea(const QRect& area) {
    m_window->statusItemArea = area;
}

void TrayPanelWindow::closePanel() {
    if (m_window && m_window->isVisible()) {
        m_window->close();
    }
}

void TrayPanelWindow::releaseContent() {
    // The close may come from a button inside the view (Share, Quit), still running its click:
    // the view leaves the window now and is destroyed once that click has returned.
    if (QWidget* content = m_content.data()) {
        content->hide();
        content->setParent(nullptr);
        content->deleteLater();
        m_content.clear();
    }
}
