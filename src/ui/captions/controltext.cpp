/*
 * Finds a named control among a root widget's descendants and reads or sets its visible text. Both
 * functions try the same kinds in the same order: menu, action, button, label, and last any widget
 * that is a tab page. The first kind with a match wins, so a name shared by two kinds always
 * reaches the earlier one. A tab page's text is the caption its tab widget shows for it.
 */
#include "ui/captions/controltext.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QWidget>

namespace verbolo {

namespace {

// The tab widget that shows PAGE as one of its tab sheets, and its index.
QTabWidget* tabOwner(QWidget* page, int* index)
{
    // The page need not be a direct child of the tab widget, so the search climbs through every
    // ancestor.
    for (QObject* up = page->parent(); up; up = up->parent()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(up)) {
            const int i = tabs->indexOf(page);
            if (i >= 0) {
                *index = i;
                return tabs;
            }
            // The nearest tab widget decides alone: a widget that sits inside a tab page, rather
            // than being the page, gets no tab, and higher tab widgets are not tried.
            return nullptr;
        }
    }
    return nullptr;
}

} // namespace

bool SetControlText(QWidget* root, const QString& name, const QString& text)
{
    if (!root)
        return false;
    if (auto* menu = root->findChild<QMenu*>(name)) {
        menu->setTitle(text);
        return true;
    }
    if (auto* action = root->findChild<QAction*>(name)) {
        action->setText(text);
        return true;
    }
    if (auto* button = root->findChild<QAbstractButton*>(name)) {
        button->setText(text);
        return true;
    }
    if (auto* label = root->findChild<QLabel*>(name)) {
        label->setText(text);
        // A label placed by hand keeps the width of its first text unless it
        // is told to fit the new one.
        if (!label->parentWidget() || !label->parentWidget()->layout())
            label->adjustSize();
        return true;
    }
    // Only a widget that is itself a tab page can be captioned here; any other named widget makes
    // the call return false even though it exists.
    if (auto* widget = root->findChild<QWidget*>(name)) {
        int index = -1;
        if (QTabWidget* tabs = tabOwner(widget, &index)) {
            tabs->setTabText(index, text);
            return true;
        }
    }
    return false;
}

// The lookup order matches SetControlText, so this returns the text a write under the same name
// would change.
QString ControlText(QWidget* root, const QString& name)
{
    if (!root)
        return QString();
    if (auto* menu = root->findChild<QMenu*>(name))
        return menu->title();
    if (auto* action = root->findChild<QAction*>(name))
        return action->text();
    if (auto* button = root->findChild<QAbstractButton*>(name))
        return button->text();
    if (auto* label = root->findChild<QLabel*>(name))
        return label->text();
    if (auto* widget = root->findChild<QWidget*>(name)) {
        int index = -1;
        if (QTabWidget* tabs = tabOwner(widget, &index))
            return tabs->tabText(index);
    }
    return QString();
}

} // namespace verbolo
