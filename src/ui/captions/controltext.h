#pragma once
// Reading and setting the visible text of a named control inside a window:
// the title of a menu, the text of a menu entry, a button, a check box or a
// label, the caption of a tab sheet. Caption tables use it to relabel a
// window by objectName().

#include <QString>

class QWidget;

namespace verbolo {

// Sets the text of the control named NAME among ROOT's descendants; false when
// there is none. A menu is looked up before an action of the same name, so
// that a menu's title and its entry in the menu bar change together.
bool SetControlText(QWidget* root, const QString& name, const QString& text);

// The current text of the control named NAME; a null QString when there is none.
QString ControlText(QWidget* root, const QString& name);

} // namespace verbolo
