#include "settings/ArrowKeyGroup.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

ArrowKeyGroup::ArrowKeyGroup(int columns, Moving moving, QObject* parent)
    : QObject(parent), m_columns(std::max(1, columns)), m_moving(moving) {}

void ArrowKeyGroup::setMembers(const QList<QWidget*>& members) {
    for (const QPointer<QWidget>& member : std::as_const(m_members)) {
        if (member) {
            member->removeEventFilter(this);
        }
    }
    m_members.clear();
    for (QWidget* member : members) {
        append(member);
    }
}

void ArrowKeyGroup::append(QWidget* member) {
    member->installEventFilter(this);
    m_members.append(member);
}

int ArrowKeyGroup::target(int index, int count, int columns, int key) {
    if (index < 0 || index >= count) {
        return -1;
    }
    int next = -1;
    switch (key) {
        case Qt::Key_Left:
            next = index - 1;
            break;
        case Qt::Key_Right:
            next = index + 1;
            break;
        case Qt::Key_Up:
            next = index - columns;
            break;
        case Qt::Key_Down:
            next = index + columns;
            break;
        case Qt::Key_Home:
            next = 0;
            break;
        case Qt::Key_End:
            next = count - 1;
            break;
        default:
            return -1;
    }
    return next >= 0 && next < count ? next : -1;
}

bool ArrowKeyGroup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier) {
        return false;
    }
    const int index = m_members.indexOf(qobject_cast<QWidget*>(watched));
    const int next = target(index, static_cast<int>(m_members.size()), m_columns, key->key());
    if (index < 0) {
        return false;
    }
    const bool arrow = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                       key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
                       key->key() == Qt::Key_Home || key->key() == Qt::Key_End;
    if (!arrow) {
        return false;
    }
    // At the edge of the grid the key stays with the grid: the focus does not jump elsewhere.
    if (next >= 0 && m_members[next]) {
        QWidget* member = m_members[next];
        // A keyboard move, so the focus ring shows where it went.
        member->setFocus(Qt::TabFocusReason);
        if (m_moving == Moving::focusAndPress) {
            if (auto* button = qobject_cast<QAbstractButton*>(member)) {
                button->click();
            }
        }
    }
    return true;
}
