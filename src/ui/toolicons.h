#pragma once
// Pictures of the toolbar buttons, drawn at run time so that the program
// ships no image files. The formatting buttons' letters and lines take the
// palette's text colour of the moment they are drawn.

#include <QIcon>
#include <QString>

namespace verbolo {

// NAME is the button's objectName(): "OpenBtn", "BoldBtn", "BackBtn" ...
QIcon ToolIcon(const QString& name);

} // namespace verbolo
