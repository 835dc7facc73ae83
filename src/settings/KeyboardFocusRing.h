#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// A ring around the control that has the keyboard focus inside a scope (the panel), shown when
// the focus came by Tab or Backtab and gone as soon as it comes by a click. The panel's own
// controls draw no focus of their own; without it Tab moved an invisible focus that Space then
// pressed.
class KeyboardFocusRing : public QObject {
    Q_OBJECT
  public:
    explicit KeyboardFocusRing(QWidget* scope);
    ~KeyboardFocusRing() override;

    // The control the ring surrounds, or null while none is shown.
    QWidget* target() const;
    // The ring itself, a child of the target's parent; null before the first Tab.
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
