#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

// One line of the status menu; a separator when `separator` is set.
struct StatusMenuEntry {
    QString text;
    std::function<void()> action;  // none: shown disabled
    bool separator = false;
    bool checkable = false;  // a check-mark line, ticked when `checked`
    bool checked = false;
    QString shortcut;  // e.g. "q"; shown beside the text
    // Names the line for a desktop that keeps the menu: the same line under a new text (Pause,
    // then Resume) is still this line. Empty: the text names it.
    QString key;

    static StatusMenuEntry item(QString text, std::function<void()> action, QString key = {}) {
        StatusMenuEntry entry;
        entry.text = std::move(text);
        entry.action = std::move(action);
        entry.key = std::move(key);
        return entry;
    }
    static StatusMenuEntry makeSeparator() {
        StatusMenuEntry entry;
        entry.separator = true;
        return entry;
    }
};

// The status item: a symbol with a short title, a left click and a right click.
class StatusItemHost : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // False when the desktop has no place for the item; everything else then does nothing.
    virtual bool hasButton() const = 0;
    // Draws the named symbol; dimmed while `appearsDisabled`.
    virtual void setSymbol(const QString& symbolName, bool appearsDisabled) = 0;
    virtual QString title() const = 0;
    virtual void setTitle(const QString& title) = 0;
    // A line about today's typing for the tooltip, shown whether or not the title shows the
    // count.
    virtual void setToolTipText(const QString& text) { Q_UNUSED(text) }
    // A short vertical hop of the icon, `seconds` long.
    virtual void hop(double seconds) = 0;
    // Shows the menu at the item and returns at once; the entries' actions run when chosen.
    virtual void popUpMenu(const QList<StatusMenuEntry>& entries) = 0;
    // The item's rectangle on screen, when the desktop tells it.
    virtual std::optional<QRect> buttonGeometry() const = 0;
    // Where the desktop draws the menu itself, it asks for the lines whenever it is about to
    // show them.
    virtual void setMenuSource(std::function<QList<StatusMenuEntry>()> source) { Q_UNUSED(source) }

  signals:
    void leftClicked();
    void rightClicked();
    // A line of a menu the desktop draws itself asks for the panel.
    void panelRequested();
};
