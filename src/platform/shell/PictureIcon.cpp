#include "platform/shell/PictureIcon.h"

#include <QIconEngine>
#include <QPainter>

namespace {

class PictureIconEngine final : public QIconEngine {
  public:
    explicit PictureIconEngine(QPixmap picture) : m_picture(std::move(picture)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(rect, m_picture);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        if (m_picture.isNull() || m_picture.size() == size) {
            return m_picture;
        }
        return m_picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        return m_picture.size().scaled(size, Qt::KeepAspectRatio).boundedTo(m_picture.size());
    }

    QIconEngine* clone() const override { return new PictureIconEngine(m_picture); }
    QString key() const override { return QStringLiteral("PictureIconEngine"); }
    bool isNull() override { return m_picture.isNull(); }

  private:
    QPixmap m_picture;
};

}  // namespace

QIcon pictureIcon(const QPixmap& picture) {
    return QIcon(new PictureIconEngine(picture));
}
