#pragma once
// The user's guide opens in the desktop's reader for its type (RTF), but never
// in this program: its menu entry offers to open RTF documents, and a second
// main window would take the guide for a text to translate. When the
// desktop's reader for the type is this program, or the desktop names none,
// the guide shows read-only in a window of the program's own. A guide that is
// not there goes to the desktop, which says so in its own way.

#include <QString>

class QWidget;

namespace verbolo {

// The desktop entry of the program this program's menu entry installs.
inline constexpr char kOwnDesktopEntry[] = "org.verbolo.Verbolo.desktop";

// The desktop entry that the desktop opens the file at PATH with, judged by
// its content ("xdg-mime query default"); empty when it names none.
QString DesktopReaderFor(const QString& path);

// Whether a guide whose type the desktop opens with ENTRY shows in the
// program's own reader: ENTRY is empty or is this program's.
bool ShowsInOwnReader(const QString& entry);

// Opens the guide at PATH as said above; PARENT owns the reader's window.
void OpenManual(QWidget* parent, const QString& path);

} // namespace verbolo
