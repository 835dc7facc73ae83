#pragma once

#include <QString>
#include <memory>

#include "platform/desktop/PortalFileChooser.h"

class QFileDialog;
class QWidget;

// Asks where to save a file: in the desktop's own dialog where the desktop offers one through
// its portal, else in Qt's dialog, dark like the windows that open it and in the panel's
// language (see StandardTexts).
namespace SaveFileDialog {

// The chosen path; empty when the user cancelled. `portal` may be null: Qt's dialog then.
QString ask(QWidget* parent, const SaveFileRequest& request, PortalFileChooser* portal);

// The portal of the session bus, made on first use.
PortalFileChooser& sessionPortal();

// Qt's dialog as ask() shows it, without a parent and not yet shown.
std::unique_ptr<QFileDialog> makeQtDialog(const SaveFileRequest& request);

}  // namespace SaveFileDialog
