#pragma once
// A pane's text as a plain text file holds it: the paragraphs separated by
// CR LF (a line break inside a paragraph too), nothing added where word wrap
// breaks a line, no line end after the last paragraph, encoded in UTF-8.

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace verbolo {

QString PlainTextOf(const QTextDocument& doc);
QByteArray PlainTextBytes(const QTextDocument& doc);

// Writes DOC's plain text to PATH, replacing an existing file only once the
// new content is completely written beside it; it never writes into an
// existing file, so every failure (a full disk, a folder that takes no new
// files) leaves that file as it was. On failure ERROR says why, with the
// path and the system's reason.
bool WritePlainTextFile(const QTextDocument& doc, const QString& path, QString* error);

} // namespace verbolo
