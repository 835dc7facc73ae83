#include "platform/shell/SaveFileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// The panel's and the share window's colours, for a dialog that opens over them.
QPalette darkPalette() {
    QPalette palette;
    const QColor window(0x1E, 0x1F, 0x29);
    const QColor base(0x15, 0x16, 0x1D);
    const QColor button(0x2C, 0x2D, 0x3A);
    const QColor text(Qt::white);
    const QColor dimmed(255, 255, 255, 100);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::Light, button.lighter(140));
    palette.setColor(QPalette::Midlight, button.lighter(120));
    palette.setColor(QPalette::Mid, button.darker(120));
    palette.setColor(QPalette::Dark, base.darker(120));
    palette.setColor(QPalette::Shadow, Qt::black);
    for (QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText}) {
        palette.setColor(role, text);
        palette.setColor(QPalette::Disabled, role, dimmed);
    }
    palette.setColor(QPalette::PlaceholderText, dimmed);
    palette.setColor(QPalette::Highlight, QColor(10, 132, 255));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(100, 170, 255));
    palette.setColor(QPalette::ToolTipBase, QColor(40, 40, 48));
    palette.setColor(QPalette::ToolTipText, Qt::white);
    return palette;
}

// The portal's name for our window, so that its dialog stays over it.
QString portalHandle(QWidget* parent) {
    if (parent == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return {};
    }
    return QStringLiteral("x11:") + QString::number(parent->window()->winId(), 16);
}

}  // namespace

namespace SaveFileDialog {

PortalFileChooser& sessionPortal() {
    static PortalFileChooser portal(QDBusConnection::sessionBus());
    return portal;
}

std::unique_ptr<QFileDialog> makeQtDialog(const SaveFileRequest& request) {
    auto dialog = std::make_unique<QFileDialog>(nullptr, request.title);
    dialog->setObjectName(QStringLiteral("saveFileDialog"));
    // Qt's own widgets, so that its translations and our colours apply; a platform dialog
    // would be the desktop's, which the portal already is.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("%1 (%2)").arg(request.typeName, request.pattern));
    dialog->setDefaultSuffix(QFileInfo(request.pattern).suffix());
    const QFileInfo proposed(request.proposedPath);
    dialog->setDirectory(proposed.absolutePath());
    dialog->selectFile(proposed.fileName());
    dialog->setPalette(darkPalette());
    dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

QString ask(QWidget* parent, const SaveFileRequest& request, PortalFileChooser* portal) {
    if (portal != nullptr) {
        if (const auto chosen = portal->saveFile(portalHandle(parent), request)) {
            return *chosen;
        }
    }
    // Over its window and owned by it: a window that closes while the dialog waits takes the
    // dialog along, and the answer is then a cancel.
    QPointer<QFileDialog> dialog = makeQtDialog(request).release();
    if (parent != nullptr) {
        dialog->setParent(parent->window(), dialog->windowFlags());
    }
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (dialog == nullptr) {
        return {};
    }
    const QStringList chosen = dialog->selectedFiles();
    delete dialog.data();
    return accepted && !chosen.isEmpty() ? chosen.constFirst() : QString();
}

}  // namespace SaveFileDialog
