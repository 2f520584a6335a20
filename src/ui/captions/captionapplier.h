#pragma once
// Puts one column of the caption table on a window.

#include "ui/captions/interfacelanguages.h"

#include <QStringList>

class QWidget;

namespace verbolo {

// Sets the text of every control of WINDOW that LANGUAGE's column names and
// leaves the controls whose cell is not set; the window-caption row sets
// WINDOW's caption and the application title. Returns the rows whose control
// WINDOW does not have (empty when the window is complete).
QStringList ApplyCaptions(QWidget* window, InterfaceLanguageId language);

} // namespace verbolo
