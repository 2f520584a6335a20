#pragma once
// Keys that a focused part of the window brings along win over the window's
// own menu items. The web page carries its menu's keys (Copy, Select All,
// Print, Reload) while it has the focus; the main menus carry some of the
// same keys for the panes. Two items with one key in one window make Qt
// refuse both, so while the focus is in a widget whose own actions (or those
// of a widget around it, up to the window) claim a key, the menu items with
// that key give it up; they take it back when the focus leaves.

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMenuBar;
class QWidget;

namespace verbolo {

class ShortcutYield : public QObject {
public:
    // Watches the focus for the items of BAR's menus (those added later too).
    explicit ShortcutYield(QMenuBar* bar);
    ~ShortcutYield() override;

    // Gives the keys back and yields again for the widget that has the focus
    // now; the focus changes call it.
    void update();

private:
    struct Yielded {
        QPointer<QAction> action;
        QList<QKeySequence> keys;   // all the item's keys, as it had them
    };
    void restore();

    QPointer<QMenuBar> bar_;
    QList<Yielded> yielded_;
};

// The keys that the actions of FOCUS and of the widgets around it, below
// its window, bind while FOCUS has the focus.
QList<QKeySequence> KeysClaimedAround(const QWidget* focus);

} // namespace verbolo
