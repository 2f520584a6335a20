#pragma once
// Forward, case-sensitive search and replacement in a text document, as the
// find and replace commands use them. An empty find text is never found.

#include <QString>

class QTextCursor;
class QTextDocument;

namespace verbolo {

// Position of the first occurrence of WHAT at or after FROM; -1 if none.
int FindForward(const QTextDocument* doc, const QString& what, int from);

// Replaces the first occurrence of WHAT in the whole document by WITH; the
// returned cursor is placed after the inserted text (null when there was no
// occurrence).
QTextCursor ReplaceFirst(QTextDocument* doc, const QString& what, const QString& with);

// Replaces every occurrence of WHAT, left to right, as one step that Undo
// takes back. Text that a replacement inserts is not searched again. Returns
// the number of replacements; CURSOR (if given) ends after the last one.
int ReplaceAll(QTextDocument* doc, const QString& what, const QString& with, QTextCursor* cursor = nullptr);

} // namespace verbolo
