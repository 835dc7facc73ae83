#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

// The settings panel's window: shown next to an anchor rectangle, closed by a click outside
// (transient), and announcing every close, whoever caused it.
class PanelHost : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    virtual bool isShown() const = 0;
    // Shows the panel beside `anchor` (screen coordinates), on whichever side has room.
    virtual void showRelativeTo(const QRect& anchor) = 0;
    virtual void closePanel() = 0;
    // The hosted view; the host owns it until it is released on close.
    virtual QWidget* content() const = 0;
    // Lets go of the hosted view with all of its state: it leaves the panel at once and is
    // destroyed when control is back in the event loop, so an action inside may close its panel.
    virtual void releaseContent() = 0;
    // A right click there (the status item, screen coordinates) leaves the panel open and is
    // announced instead: the panel holds the pointer, so the status item would never hear it.
    virtual void setStatusItemArea(const QRect& area) { Q_UNUSED(area) }

  signals:
    void didClose();
    void statusItemRightClicked();
};
