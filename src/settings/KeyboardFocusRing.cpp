#include "settings/KeyboardFocusRing.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QWidget>

#include "settings/PanelStyle.h"

namespace {

constexpr int kOutset = 3;
constexpr double kLineWidth = 2.0;
constexpr double kRadius = 7.0;

class RingWidget final : public QWidget {
  public:
    explicit RingWidget(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("keyboardFocusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(PanelStyle::cyan(), kLineWidth));
        painter.setBrush(Qt::NoBrush);
        const double inset = kLineWidth / 2;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kRadius,
                                kRadius);
    }
};

}  // namespace

KeyboardFocusRing::KeyboardFocusRing(QWidget* scope) : QObject(scope), m_scope(scope) {
    qApp->installEventFilter(this);
}

KeyboardFocusRing::~KeyboardFocusRing() {
    delete m_ring;
}

QWidget* KeyboardFocusRing::target() const {
    return m_target;
}

QWidget* KeyboardFocusRing::ring() const {
    return m_ring;
}

bool KeyboardFocusRing::eventFilter(QObject* watched, QEvent* event) {
    // Every event of the process passes here while the panel is open (the overlay's frames
    // too): the few kinds that matter are picked before anything else is looked at.
    switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            break;
        default:
            return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || m_scope == nullptr || widget == m_ring) {
        return false;
    }
    switch (event->type()) {
        case QEvent::FocusIn:
            if (m_scope->isAncestorOf(widget)) {
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                const bool byKeyboard =
                    reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
                follow(byKeyboard ? widget : nullptr);
            }
            break;
        case QEvent::FocusOut:
            // A menu or popup of our own opening keeps the ring; anything else ends it.
            if (widget == m_target &&
                static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
                follow(nullptr);
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            if (widget == m_target) {
                place();
            }
            break;
        default:
            break;
    }
    return false;
}

void KeyboardFocusRing::follow(QWidget* target) {
    m_target = target;
    if (target == nullptr || target->parentWidget() == nullptr) {
        if (m_ring) {
            m_ring->hide();
        }
        return;
    }
    if (!m_ring) {
        m_ring = new RingWidget(target->parentWidget());
    } else if (m_ring->parentWidget() != target->parentWidget()) {
        m_ring->setParent(target->parentWidget());
    }
    place();
}

void KeyboardFocusRing::place() {
    if (!m_ring || !m_target) {
        return;
    }
    if (!m_target->isVisible()) {
        m_ring->hide();
        return;
    }
    m_ring->setGeometry(m_target->geometry().adjusted(-kOutset, -kOutset, kOutset, kOutset));
    m_ring->raise();
    m_ring->show();
}
