#pragma once

#include <QByteArray>
#include <QObject>
#include <memory>

#include "platform/shell/LitRegion.h"
#include "platform/shell/OverlayShape.h"

class QSocketNotifier;
struct xcb_connection_t;

// The overlay's bounding shape through the X Shape extension: where no compositing manager owns
// the screen's _NET_WM_CM_S<n> selection the window is cut to its lit pixels (nothing before
// its first frame), and where one does the shape is taken off again. Its own connection hears
// the selection change hands (XFixes); the shape requests go through Qt's connection, in order
// with the frames that Qt's connection puts on the window.
class X11OverlayShape final : public QObject, public OverlayShape {
    Q_OBJECT
  public:
    // `displayName` empty means $DISPLAY and Qt's own connection for the requests; a display
    // named here gets them on this object's connection. Does nothing when no X server answers
    // or it lacks the Shape or XFixes extension.
    explicit X11OverlayShape(QByteArray displayName = {}, QObject* parent = nullptr);
    ~X11OverlayShape() override;

    bool isConnected() const { return m_requests != nullptr; }
    bool compositorRuns() const { return m_composited; }

    void attach(quintptr window) override;
    void frameShown(const QImage& picture, QPoint origin, const QRegion& changed) override;

  signals:
    void compositorChanged(bool runs);

  private:
    void readEvents();
    void apply();

    xcb_connection_t* m_watch = nullptr;
    xcb_connection_t* m_requests = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    quint32 m_selection = 0;
    quint8 m_selectionNotify = 0;
    quint32 m_window = 0;
    bool m_composited = false;
    // The picture's light is not known: frames went by uncounted while a compositor ran.
    bool m_stale = true;
    bool m_shaped = false;
    QPoint m_origin;
    LitRegion m_lit;
};
