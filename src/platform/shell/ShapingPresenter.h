#pragma once

#include <memory>

#include "platform/shell/FramePresenter.h"
#include "platform/shell/OverlayShape.h"

// Hands every presented frame to the overlay's shape before the frame reaches the window, so
// that where no compositor runs the window already covers the new light when it is drawn.
class ShapingPresenter final : public FramePresenter {
  public:
    ShapingPresenter(std::unique_ptr<FramePresenter> presenter, std::shared_ptr<OverlayShape> shape)
        : m_presenter(std::move(presenter)), m_shape(std::move(shape)) {}

    Picture picture(quintptr window, QSize pixelSize) override {
        const Picture picture = m_presenter->picture(window, pixelSize);
        m_image = picture.image;
        m_fresh = picture.fresh;
        return picture;
    }
    void present(const QRegion& region, QPoint origin) override {
        if (m_image != nullptr) {
            // A fresh picture holds nothing of the last one, wherever it was drawn.
            m_shape->frameShown(*m_image, origin, m_fresh ? QRegion(m_image->rect()) : region);
            m_fresh = false;
        }
        m_presenter->present(region, origin);
    }
    void release() override {
        m_image = nullptr;
        m_presenter->release();
    }

  private:
    std::unique_ptr<FramePresenter> m_presenter;
    std::shared_ptr<OverlayShape> m_shape;
    const QImage* m_image = nullptr;
    bool m_fresh = false;
};
