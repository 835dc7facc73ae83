#include "share/ShareCardWindowController.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include "base/Localization.h"
#include "model/AnimationStyle.h"
#include "model/AppSettings.h"
#include "platform/shell/ToolTipLook.h"
#include "platform/shell/WindowManagerHints.h"
#include "share/SharePreview.h"

QPointer<ShareCardWindowController> ShareCardWindowController::s_current;

ShareCardWindowController::ShareCardWindowController(QWidget* window, SharePreview* preview)
    : QObject(window), m_window(window), m_preview(preview) {
    window->installEventFilter(this);
}

ShareCardWindowController* ShareCardWindowController::current() {
    return s_current.data();
}

Qt::WindowFlags ShareCardWindowController::windowFlags() {
    return Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

void ShareCardWindowController::show(const TypingStats& stats, AppSettings& settings,
                                     WindowManagerHints* hints) {
    if (s_current != nullptr) {
        s_current->m_window->close();
        s_current = nullptr;
    }

    const QList<AnimationStyle> styles(AnimationStyles::allCases.begin(),
                                       AnimationStyles::allCases.end());
    const AnimationStyle style =
        styles.contains(settings.activeStyle()) ? settings.activeStyle() : styles.front();

    // The window deletes itself when closed, and the controller goes with it.
    auto* window = new QWidget(nullptr, windowFlags());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("shareWindow"));
    window->setWindowTitle(AppLanguage::text("分享今日打字", "Share Today's Typing"));
    QPalette palette = window->palette();
    const QColor background = QColor::fromRgbF(0.06f, 0.065f, 0.1f, 1.0f);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(40, 40, 48));
    palette.setColor(QPalette::ToolTipText, Qt::white);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    ToolTipLook::applyDark();

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* preview = new SharePreview(stats, settings, styles, style, settings.theme());
    layout->addWidget(preview);
    window->setFixedSize(window->sizeHint());

    s_current = new ShareCardWindowController(window, preview);

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    // Read by the window manager when the window is mapped.
    if (hints != nullptr) {
        hints->allowMoveAndCloseOnly(static_cast<quint32>(window->winId()));
    }
    window->show();
    window->raise();
    window->activateWindow();
}

bool ShareCardWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Close) {
        windowWillClose();
    }
    return QObject::eventFilter(watched, event);
}

void ShareCardWindowController::windowWillClose() {
    if (s_current == this) {
        s_current = nullptr;
    }
}
