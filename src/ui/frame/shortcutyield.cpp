/*
 * Takes keys away from menu-bar items while the focused widget, or one around it below its window,
 * binds the same keys through its own actions. Every focus change runs update. It first restores
 * all it took, then strips from each menu item only the claimed keys. It records the full list the
 * item had so restore can put it back.
 */
#include "ui/frame/shortcutyield.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace verbolo {

namespace {

// Goes depth first through submenus. A submenu's own action is never collected, only the items
// under it that have at least one key.
void CollectItems(const QList<QAction*>& actions, QList<QAction*>& items)
{
    for (QAction* a : actions) {
        if (QMenu* sub = a->menu())
            CollectItems(sub->actions(), items);
        else if (!a->shortcuts().isEmpty())
            items << a;
    }
}

} // namespace

QList<QKeySequence> KeysClaimedAround(const QWidget* focus)
{
    QList<QKeySequence> keys;
    for (const QWidget* w = focus; w && !w->isWindow(); w = w->parentWidget()) {
        for (const QAction* a : w->actions()) {
            const Qt::ShortcutContext c = a->shortcutContext();
            // A WidgetShortcut fires only on the widget itself, so it counts on FOCUS alone. A
            // WidgetWithChildrenShortcut counts on every widget around it.
            if (c == Qt::WidgetWithChildrenShortcut || (c == Qt::WidgetShortcut && w == focus))
                keys << a->shortcuts();
        }
    }
    return keys;
}

ShortcutYield::ShortcutYield(QMenuBar* bar) : QObject(bar), bar_(bar)
{
    connect(qApp, &QApplication::focusChanged, this, &ShortcutYield::update);
}

ShortcutYield::~ShortcutYield() { restore(); }

void ShortcutYield::restore()
{
    for (const Yielded& y : std::as_const(yielded_))
        if (y.action)
            y.action->setShortcuts(y.keys);
    yielded_.clear();
}

void ShortcutYield::update()
{
    restore();
    QWidget* focus = QApplication::focusWidget();
    if (!bar_ || !focus || focus->window() != bar_->window())
        return;
    const QList<QKeySequence> claimed = KeysClaimedAround(focus);
    if (claimed.isEmpty())
        return;
    QList<QAction*> items;
    CollectItems(bar_->actions(), items);
    for (QAction* item : std::as_const(items)) {
        const QList<QKeySequence> keys = item->shortcuts();
        QList<QKeySequence> kept;
        for (const QKeySequence& k : keys)
            if (!claimed.contains(k))
                kept << k;
        if (kept.size() == keys.size())
            continue;
        yielded_.push_back({item, keys});
        item->setShortcuts(kept);
    }
}

} // namespace verbolo
