#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>

// The application's icon: the status item's equalizer bars on a dark tile. The same SVG is
// installed for the desktop's launcher and drawn here as the icon of every window.
namespace AppIcon {

// The SVG document, as installed.
QByteArray svg();

// The icon drawn at `side` pixels; a null image when the document cannot be drawn.
QImage image(int side);

// The icon at the sizes window managers and task bars ask for.
QIcon icon();

}  // namespace AppIcon
