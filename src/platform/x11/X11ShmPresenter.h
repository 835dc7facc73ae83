#pragma once

#include <memory>

#include "platform/shell/FramePresenter.h"

// Frames through a shared-memory image put straight onto the window. The server copies a put
// while it handles the request, so a reply asked for right behind the put tells that the image
// is free again; by the next frame that reply has long arrived, and no frame waits for a round
// trip. Only for 32-bit windows of an X server on this machine with the same byte order.
class X11ShmPresenter final : public FramePresenter {
  public:
    // Empty when Qt does not talk to an X server or the server offers no shared memory.
    static std::unique_ptr<X11ShmPresenter> create();
    ~X11ShmPresenter() override;
    X11ShmPresenter(const X11ShmPresenter&) = delete;
    X11ShmPresenter& operator=(const X11ShmPresenter&) = delete;

    Picture picture(quintptr window, QSize pixelSize) override;
    void present(const QRegion& region, QPoint origin) override;
    void release() override { dropImage(); }

  private:
    struct Connection;
    explicit X11ShmPresenter(std::unique_ptr<Connection> connection);
    bool useWindow(quintptr window);
    bool makeImage(QSize pixelSize);
    void dropImage();
    void waitUntilRead();

    std::unique_ptr<Connection> m_x;
};
