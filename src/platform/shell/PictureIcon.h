#pragma once

#include <QIcon>
#include <QPixmap>

// An icon of one picture, drawn and handed out as it is. Qt's own icon of a pixmap leaves a copy
// of every size it was asked for in the process-wide pixmap cache, where it outlives the icon: a
// status icon redrawn at every key press piled up pictures there until the cache's ten megabytes
// were full.
QIcon pictureIcon(const QPixmap& picture);
