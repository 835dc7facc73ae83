#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// Arrow keys inside a row or grid of controls (the tab bar, the cards, the sound chips, the
// presets): Left and Right step along the reading order, Up and Down by a whole row, Home and
// End to the ends. A group that selects as it moves (the tab bar) presses the control it moves
// to. Each control stays a Tab stop of its own.
class ArrowKeyGroup : public QObject {
    Q_OBJECT

  public:
    enum class Moving { focusOnly, focusAndPress };

    ArrowKeyGroup(int columns, Moving moving, QObject* parent);

    // Controls in reading order; they may be replaced as the grid is rebuilt.
    void setMembers(const QList<QWidget*>& members);
    void append(QWidget* member);

    // The member an arrow key leads to from `index`, or -1 when it leads out of the grid.
    static int target(int index, int count, int columns, int key);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int m_columns;
    Moving m_moving;
    QList<QPointer<QWidget>> m_members;
};
