#pragma once
// Reads a document file's bytes into a text document: as RTF when the
// content is RTF, whatever the file's name, and otherwise as plain text.

#include <QByteArray>
#include <QString>

class QTextCursor;
class QTextDocument;

namespace verbolo {

enum class DocumentKind { Rtf, PlainText };

// Plain text: UTF-16 with its byte order mark, UTF-8 (with or without a
// mark), or Windows-1252 where the bytes are not valid UTF-8. Line ends of
// any kind (CR LF, LF, CR) become paragraph breaks ('\n').
QString DecodePlainText(const QByteArray& bytes);

// Inserts the document held in BYTES at CURSOR and says how it was read.
DocumentKind InsertDocument(const QByteArray& bytes, QTextCursor& cursor);

// Replaces the whole content of DOC with the document in BYTES, as one step
// that Undo takes back. Plain text takes the document's default format.
DocumentKind ReplaceDocumentContent(QTextDocument* doc, const QByteArray& bytes);

} // namespace verbolo
