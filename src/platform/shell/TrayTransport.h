#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

#include "platform/shell/StatusIconPainter.h"
#include "platform/shell/StatusItemHost.h"

// One state of the icon, handed to a transport that decides what its host must see of it.
struct TrayIconFrame {
    StatusIconPainter::Look look;
    bool lifted = false;  // at the top of a hop
    QImage slotPicture;   // drawn for the slot the transport told
    // A look (this one, or this one with less in it) drawn at other sizes, lifted with the
    // frame, for hosts that choose among several.
    std::function<QImage(const StatusIconPainter::Look& look, int pixels)> drawAt;
};

// The texts shown beside the icon: the tooltip, and the label of hosts that draw one.
struct TrayTexts {
    QString toolTipTitle;
    QString toolTipText;
    QString label;
    QString labelGuide;  // the widest label expected, so the host keeps room for it
};

// How the status item reaches the desktop's tray: one implementation per protocol.
class TrayTransport : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // Offers the item to the tray, once the first picture and texts are set.
    virtual void start() = 0;
    // Whether the tray shows the item now.
    virtual bool isShown() const = 0;
    // The icon's own place on screen; nullopt when the transport never tells one, an invalid
    // rectangle while the tray has not placed it yet.
    virtual std::optional<QRect> iconArea() const = 0;
    // What the panel opens at: the icon's rectangle or the host's last click point.
    virtual std::optional<QRect> buttonGeometry() const = 0;
    // Where a menu of our own pops up.
    virtual QPoint menuPoint() const = 0;
    // True when the host was sent something new.
    virtual bool showIcon(const TrayIconFrame& frame) = 0;
    virtual void showTexts(const TrayTexts& texts) = 0;
    // Where the host draws the menu itself: the lines, and word that they may have changed.
    virtual void setMenuSource(std::function<QList<StatusMenuEntry>()> source) = 0;
    virtual void menuMayHaveChanged() = 0;

  signals:
    void leftClicked();
    void rightClicked();
    void panelRequested();
    // The tray would not take the item.
    void refused();
};
