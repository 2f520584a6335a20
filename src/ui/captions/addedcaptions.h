#pragma once
// The texts of what the main window gained beyond its design: the History
// window and its menu entry, Copy Translation, the Translation Engines
// dialog, and the status line's notes on the source language and on
// directions that cannot be translated. One row per text, keyed by the
// control's objectName() or by the text's own name, one column per interface
// language, as in the main caption table; a language with no translation at
// hand has an empty cell and shows the English text. Texts with %1, %2 are filled in by the
// caller.

#include "ui/captions/captiontable.h"

#include <span>

class QWidget;

namespace verbolo {

std::span<const CaptionRow> AddedCaptionTable();

// The text of KEY in LANGUAGE (the English text when the cell is empty; a
// null QString when KEY has no row).
QString AddedText(const char* key, InterfaceLanguageId language);

// Sets the text of every control of ROOT that the table names (a window
// named by a row takes the text as its title); controls
// ROOT lacks are passed over.
void ApplyAddedCaptions(QWidget* root, InterfaceLanguageId language);

} // namespace verbolo
