#include "settings/KeyboardFocusRing.h"

#include <QAbstractScrollArea>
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
    // The control's own corner radius, or a negative one for a capsule.
    void setControlRadius(double radius) {
        if (m_controlRadius != radius) {
            m_controlRadius = radius;
            update();
        }
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(PanelStyle::cyan(), kLineWidth));
        painter.setBrush(Qt::NoBrush);
        const double inset = kLineWidth / 2;
        const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        const double radius =
            m_controlRadius < 0 ? ring.height() / 2.0 : m_controlRadius + kOutset - inset;
        painter.drawRoundedRect(ring, radius, radius);
    }

  private:
    double m_controlRadius = kRadius - kOutset;
};

// The ring is drawn over the control's surroundings, so it must not be cut by a parent that is
// only as big as the control (a row of presets): it goes on the scrolled page's viewport, which
// should cut it, or on the panel itself.
QWidget* ringParent(QWidget* scope, QWidget* target) {
    for (QWidget* ancestor = target->parentWidget(); ancestor && ancestor != scope;
         ancestor = ancestor->parentWidget()) {
        if (qobject_cast<QAbstractScrollArea*>(ancestor->parentWidget()) &&
            static_cast<QAbstractScrollArea*>(ancestor->parentWidget())->viewport() == ancestor) {
            return ancestor;
        }
    }
    return scope;
}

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
        case QEvent::MouseButtonPress:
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
        case QEvent::MouseButtonPress:
            // The pointer took over: the ring goes, the focus stays where it was.
            if (m_target && (widget == m_scope || m_scope->isAncestorOf(widget))) {
                follow(nullptr);
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            // Scrolling moves the page, not the control.
            if (m_target && (widget == m_target || widget->isAncestorOf(m_target))) {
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
    if (target == nullptr || m_scope == nullptr) {
        if (m_ring) {
            m_ring->hide();
        }
        return;
    }
    QWidget* parent = ringParent(m_scope, target);
    if (!m_ring) {
        m_ring = new RingWidget(parent);
    } else if (m_ring->parentWidget() != parent) {
        m_ring->setParent(parent);
    }
    const QVariant radius = target->property("focusRingRadius");
    static_cast<RingWidget*>(m_ring.data())
        ->setControlRadius(radius.isValid() ? radius.toDouble() : kRadius - kOutset);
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
    const QRect control(m_target->mapTo(m_ring->parentWidget(), QPoint(0, 0)), m_target->size());
    m_ring->setGeometry(control.adjusted(-kOutset, -kOutset, kOutset, kOutset));
    m_ring->raise();
    m_ring->show();
}
