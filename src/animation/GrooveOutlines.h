#pragma once

#include <QPainterPath>
#include <QString>

// Outlines of the groove style's texts in its face at the reference size, each centred on its
// line box. Frames are drawn on whichever of Qt's pool threads is free, and a thread that shapes
// text loads the face for itself (Qt keeps fonts per thread): typing kept the face once per pool
// thread. So the judgements, the combo words and the ten digits are shaped once, on the thread
// that calls prepare(), and a number is put together from its digits wherever the face's digits
// are all one width with no pair kerned, which is what shaping it would give.
namespace GrooveOutlines {

// Shapes what the style shows; cheap after the first call. Call it on the GUI thread before
// frames go to the pool; without it, the first outline() call does it on its own thread.
void prepare();

// The outline of `text`; texts not prepared are shaped on the calling thread and kept a while.
QPainterPath outline(const QString& text);

}  // namespace GrooveOutlines
