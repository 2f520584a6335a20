#pragma once
// Reads a document file's bytes into a text document: as RTF when the
// content is RTF, whatever the file's name, and otherwise as plain text.
// A large document reads for a while: the load reports how far it has come
// and can be stopped, and a stopped load leaves the document as it was.

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class QTextCursor;
class QTextDocument;

namespace verbolo {

// Rtf, PlainText: how the document was read. Cancelled: the load was stopped
// and the document holds what it held before.
enum class DocumentKind { Rtf, PlainText, Cancelled };

// What a load tells and asks as it goes.
struct LoadMonitor {
    // How much of the work is done, of TOTAL; called now and then, and with
    // DONE == TOTAL at the end.
    std::function<void(qint64 done, qint64 total)> progress;
    // Asked as often; true stops the load.
    std::function<bool()> cancelled;
};

// Plain text: UTF-16 with its byte order mark, UTF-8 (with or without a
// mark), or Windows-1252 where the bytes are not valid UTF-8. Line ends of
// any kind (CR LF, LF, CR) become paragraph breaks ('\n').
QString DecodePlainText(const QByteArray& bytes);

// The same, decoded in pieces of about PIECEBYTES, with PROGRESS (bytes
// done, of all) told after each; false from it stops the decoding, which
// then gives nothing. A large file is decoded while the window answers.
using PlainTextProgress = std::function<bool(qsizetype done, qsizetype total)>;
std::optional<QString> DecodePlainText(const QByteArray& bytes, const PlainTextProgress& progress,
                                       qsizetype pieceBytes = 4 * 1024 * 1024);

// Inserts the document held in BYTES at CURSOR and says how it was read.
DocumentKind InsertDocument(const QByteArray& bytes, QTextCursor& cursor);

// While it lives, the layout of DOC (a pane's) does no work: no laying out
// and no measuring, so that changes and cursor moves cost only themselves.
// When it ends, the layout takes the content as a new document, which it
// lays out as it does a text set whole: the part shown at once, the rest
// step by step between events. (A change of the whole document, or a cursor
// moved from its end, would otherwise be laid out all at once.) Pauses nest:
// an inner one does nothing.
class DocumentLayoutPause {
public:
    explicit DocumentLayoutPause(QTextDocument* doc);
    ~DocumentLayoutPause();
    DocumentLayoutPause(const DocumentLayoutPause&) = delete;
    DocumentLayoutPause& operator=(const DocumentLayoutPause&) = delete;

private:
    QTextDocument* doc_;
    QSizeF pageSize_;
};

// Documents up to this size are opened as one undo step; a larger one starts
// a new undo history, since recording it would double the cost of reading.
inline constexpr qsizetype kUndoableDocumentBytes = 16 * 1024 * 1024;

// Replaces the whole content of DOC with the document in BYTES, as one undo
// step (a document over kUndoableDocumentBytes starts a new undo history
// instead), with DOC's layout paused meanwhile. Plain text
// takes the document's default format. The document is written as it is
// read, so that no second copy of it is held; when MONITOR can stop the
// load, a copy of what DOC held is kept and put back if it does.
DocumentKind ReplaceDocumentContent(QTextDocument* doc, const QByteArray& bytes, const LoadMonitor& monitor = {});

} // namespace verbolo
