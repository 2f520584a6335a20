#pragma once
// The text the user marked in another program: the PRIMARY selection where
// the desktop has one (X11; Wayland with the primary-selection protocol),
// else the clipboard. Reading waits for the owning program to hand the text
// over, letting events through meanwhile.

#include <QString>

namespace verbolo {

enum class SelectionKind { Primary, Clipboard };

// Where SelectedText reads on this desktop.
SelectionKind SelectionSource();
QString SelectedText();
QString ClipboardText();

} // namespace verbolo
