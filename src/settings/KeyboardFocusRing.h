#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// A ring around the control that has the keyboard focus inside a scope (the panel), shown when
// the focus came from the keyboard (Tab, Backtab, an arrow key) and gone at the next press of a
// mouse button inside the scope, wherever the focus then goes. The panel's own controls draw no
// focus of their own; without it Tab moved an invisible focus that Space then pressed. A control
// may give its corner radius in the property "focusRingRadius" (negative: a capsule).
class KeyboardFocusRing : public QObject {
    Q_OBJECT
  public:
    explicit KeyboardFocusRing(QWidget* scope);
    ~KeyboardFocusRing() override;

    // The control the ring surrounds, or null while none is shown.
    QWidget* target() const;
    // The ring itself, a child of the page's viewport or of the scope; null before the first Tab.
    QWidget* ring() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void follow(QWidget* target);
    void place();

    QPointer<QWidget> m_scope;
    QPointer<QWidget> m_target;
    QPointer<QWidget> m_ring;
};
