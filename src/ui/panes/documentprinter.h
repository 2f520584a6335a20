#pragma once
// Prints a pane's formatted text as one job over the printable area of each
// page.

#include <QString>

class QPrinter;
class QTextDocument;

namespace verbolo {

// The title under which every print job of the panes runs.
QString PrintJobTitle();

// Prints DOC on PRINTER (its page range, if one was chosen). False, with
// ERROR set, when the printer cannot be started.
bool PrintDocument(const QTextDocument& doc, QPrinter* printer, QString* error);

} // namespace verbolo
