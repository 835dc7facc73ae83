#include "platform/x11/X11ShmPresenter.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <QGuiApplication>
#include <cstdlib>

#include "base/Logging.h"

struct X11ShmPresenter::Connection {
    xcb_connection_t* c = nullptr;
    quintptr window = 0;
    bool windowUsable = false;
    xcb_gcontext_t gc = 0;
    xcb_shm_seg_t segment = 0;
    void* memory = nullptr;
    bool attachFailed = false;  // the server cannot reach our memory (another machine)
    QImage image;
    bool pending = false;
    xcb_get_input_focus_cookie_t readCookie{};
};

std::unique_ptr<X11ShmPresenter> X11ShmPresenter::create() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (c == nullptr || Q_BYTE_ORDER != Q_LITTLE_ENDIAN ||
        xcb_get_setup(c)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        return nullptr;
    }
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    if (shm == nullptr || !shm->present) {
        return nullptr;
    }
    auto connection = std::make_unique<Connection>();
    connection->c = c;
    return std::unique_ptr<X11ShmPresenter>(new X11ShmPresenter(std::move(connection)));
}

X11ShmPresenter::X11ShmPresenter(std::unique_ptr<Connection> connection)
    : m_x(std::move(connection)) {}

X11ShmPresenter::~X11ShmPresenter() {
    // After the application's end the connection is gone, and with it everything on the server.
    if (QGuiApplication::instance() == nullptr) {
        if (m_x->memory != nullptr) {
            shmdt(m_x->memory);
        }
        return;
    }
    dropImage();
    if (m_x->gc != 0) {
        xcb_free_gc(m_x->c, m_x->gc);
        xcb_flush(m_x->c);
    }
}

void X11ShmPresenter::waitUntilRead() {
    if (m_x->pending) {
        std::free(xcb_get_input_focus_reply(m_x->c, m_x->readCookie, nullptr));
        m_x->pending = false;
    }
}

bool X11ShmPresenter::useWindow(quintptr window) {
    if (window == m_x->window) {
        return m_x->windowUsable;
    }
    waitUntilRead();
    m_x->window = window;
    m_x->windowUsable = false;
    const auto id = static_cast<xcb_window_t>(window);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(m_x->c, xcb_get_geometry(m_x->c, id), nullptr);
    const int depth = geometry != nullptr ? geometry->depth : 0;
    std::free(geometry);
    // Our pixels are premultiplied ARGB: only a window with an alpha channel takes them as
    // they are.
    if (depth != 32) {
        qCInfo(logX11) << "overlay window is not 32-bit; frames go through Qt";
        return false;
    }
    if (m_x->gc == 0) {
        m_x->gc = xcb_generate_id(m_x->c);
    } else {
        xcb_free_gc(m_x->c, m_x->gc);
    }
    xcb_create_gc(m_x->c, m_x->gc, id, 0, nullptr);
    m_x->windowUsable = true;
    return true;
}

void X11ShmPresenter::dropImage() {
    if (m_x->memory == nullptr) {
        return;
    }
    waitUntilRead();
    xcb_shm_detach(m_x->c, m_x->segment);
    shmdt(m_x->memory);
    m_x->memory = nullptr;
    m_x->image = QImage();
}

bool X11ShmPresenter::makeImage(QSize pixelSize) {
    dropImage();
    const std::size_t bytes = static_cast<std::size_t>(pixelSize.width()) *
                              static_cast<std::size_t>(pixelSize.height()) * 4;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) {
        return false;
    }
    void* memory = shmat(id, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    const xcb_shm_seg_t segment = xcb_generate_id(m_x->c);
    xcb_generic_error_t* error = xcb_request_check(
        m_x->c, xcb_shm_attach_checked(m_x->c, segment, static_cast<uint32_t>(id), 0));
    // Marked for removal now: it goes once both sides have let go of it.
    shmctl(id, IPC_RMID, nullptr);
    if (error != nullptr) {
        std::free(error);
        shmdt(memory);
        m_x->attachFailed = true;
        qCInfo(logX11) << "the X server cannot share our memory; frames go through Qt";
        return false;
    }
    m_x->segment = segment;
    m_x->memory = memory;
    m_x->image = QImage(static_cast<uchar*>(memory), pixelSize.width(), pixelSize.height(),
                        pixelSize.width() * 4, QImage::Format_ARGB32_Premultiplied);
    m_x->image.fill(Qt::transparent);
    return true;
}

FramePresenter::Picture X11ShmPresenter::picture(quintptr window, QSize pixelSize) {
    if (m_x->attachFailed || pixelSize.isEmpty() || !useWindow(window)) {
        return {};
    }
    if (m_x->image.size() != pixelSize) {
        if (!makeImage(pixelSize)) {
            return {};
        }
        return {&m_x->image, true};
    }
    waitUntilRead();
    return {&m_x->image, false};
}

void X11ShmPresenter::present(const QRegion& region, QPoint origin) {
    if (m_x->memory == nullptr || !m_x->windowUsable) {
        return;
    }
    const QRect whole = m_x->image.rect();
    for (const QRect& rect : region) {
        const QRect part = rect & whole;
        if (part.isEmpty()) {
            continue;
        }
        xcb_shm_put_image(m_x->c, static_cast<xcb_window_t>(m_x->window), m_x->gc,
                          static_cast<uint16_t>(whole.width()),
                          static_cast<uint16_t>(whole.height()), static_cast<uint16_t>(part.x()),
                          static_cast<uint16_t>(part.y()), static_cast<uint16_t>(part.width()),
                          static_cast<uint16_t>(part.height()),
                          static_cast<int16_t>(part.x() + origin.x()),
                          static_cast<int16_t>(part.y() + origin.y()), 32,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_x->segment, 0);
    }
    m_x->readCookie = xcb_get_input_focus(m_x->c);
    m_x->pending = true;
    xcb_flush(m_x->c);
}
