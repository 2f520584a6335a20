#include "ui/rtf/documentloader.h"

#include "ui/rtf/rtfbuilder.h"
#include "ui/rtf/rtfreader.h"

#include <QAbstractUndoItem>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <memory>
#include <optional>

namespace verbolo {

namespace {

// The end of the piece of ALL that starts at AT, about PIECEBYTES long:
// just after its last line feed, or else at the start of a character
// (UTF8) and never between a carriage return and its line feed, so that
// each piece decodes and cleans by itself.
qsizetype PieceEnd(QByteArrayView all, qsizetype at, qsizetype pieceBytes, bool utf8)
{
    qsizetype end = at + std::max<qsizetype>(pieceBytes, 1);
    if (end >= all.size())
        return all.size();
    const qsizetype lf = all.sliced(at, end - at).lastIndexOf('\n');
    if (lf >= 0)
        return at + lf + 1;
    while (utf8 && end < all.size() && (uchar(all[end]) & 0xC0) == 0x80)
        ++end;
    return end < all.size() && all[end] == '\n' ? end + 1 : end;
}

// Line ends of any kind become '\n'; a NUL goes, and the characters the
// document uses for its own structure cannot stand in a text document.
void CleanPlainText(QString& text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.remove(QChar(0));
    text.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    for (char16_t reserved : {u'\uFFFC', u'\uFDD0', u'\uFDD1'})
        text.replace(QChar(reserved), QChar(QChar::ReplacementCharacter));
}

} // namespace

std::optional<QString> DecodePlainText(const QByteArray& bytes, const PlainTextProgress& progress,
                                       qsizetype pieceBytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                          : QStringConverter::Utf16BE,
                             QStringConverter::Flag::Stateless);
        QString text = utf16.decode(bytes.mid(2));
        CleanPlainText(text);
        if (progress && !progress(bytes.size(), bytes.size()))
            return std::nullopt;
        return text;
    }
    // UTF-8 (after its mark, if any); where that fails, Windows-1252 from
    // the first byte.
    const QByteArrayView all(bytes);
    for (const bool utf8 : {true, false}) {
        const QByteArrayView input = utf8 && bytes.startsWith("\xEF\xBB\xBF") ? all.sliced(3) : all;
        QStringDecoder decoder = utf8 ? QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)
                                      : QStringDecoder("windows-1252", QStringConverter::Flag::Stateless);
        QString text;
        bool failed = false;
        for (qsizetype at = 0; at < input.size();) {
            const qsizetype end = PieceEnd(input, at, pieceBytes, utf8);
            const QByteArrayView piece = input.sliced(at, end - at);
            QString decoded = decoder.isValid() ? QString(decoder.decode(piece)) : QString::fromLatin1(piece);
            if (utf8 && decoder.hasError()) {
                failed = true;
                break;
            }
            CleanPlainText(decoded);
            text += decoded;
            at = end;
            if (progress && !progress(at, input.size()))
                return std::nullopt;
        }
        if (!failed)
            return text;
    }
    return QString();
}

QString DecodePlainText(const QByteArray& bytes)
{
    return *DecodePlainText(bytes, {});
}

DocumentKind InsertDocument(const QByteArray& bytes, QTextCursor& cursor)
{
    if (std::optional<RtfDocument> rtf = ReadRtf(bytes)) {
        InsertRtfDocument(*rtf, cursor);
        return DocumentKind::Rtf;
    }
    cursor.insertText(DecodePlainText(bytes), QTextCharFormat());
    return DocumentKind::PlainText;
}

namespace {

// Reading the file is the first half of the work, writing the document the
// second; RTF does both at once, paragraph by paragraph.
class Reporter {
public:
    static constexpr qint64 kTotal = 1000;
    // Where reading and writing end: the last two steps are the end of the
    // document's edit and the layout taking the document, each of which
    // takes a while for a large one.
    static constexpr qint64 kWritten = kTotal - 2;

    explicit Reporter(const LoadMonitor& monitor) : monitor_(monitor) {}

    // False when the load is to stop.
    bool at(qint64 done)
    {
        if (monitor_.progress && done != last_) {
            monitor_.progress(done, kTotal);
            last_ = done;
        }
        return !(monitor_.cancelled && monitor_.cancelled());
    }

private:
    const LoadMonitor& monitor_;
    qint64 last_ = -1;
};

// Plain text goes in pieces of this many characters, with a report after each.
constexpr qsizetype kPlainPiece = 1 << 20;

bool InsertPlainText(QTextCursor& cursor, const QString& text, Reporter& reporter)
{
    const QTextCharFormat format;
    for (qsizetype from = 0; from < text.size();) {
        qsizetype n = std::min(kPlainPiece, text.size() - from);
        if (from + n < text.size() && text.at(from + n - 1).isHighSurrogate())
            --n;   // keep a pair together
        cursor.insertText(QString::fromRawData(text.constData() + from, n), format);
        from += n;
        if (!reporter.at(Reporter::kTotal / 2 + (Reporter::kWritten - Reporter::kTotal / 2) * from / text.size()))
            return false;
    }
    return true;
}

// Closes the open's undo step. The document merges typing that follows an
// insertion straight on into that insertion, also across the end of an edit
// block; a step that does nothing, last in the block, stands between them so
// that the typing after an open is an undo step of its own.
class StepEnd : public QAbstractUndoItem {
public:
    void undo() override {}
    void redo() override {}
};

// Empties the document, with the formats of an empty one.
void ResetContent(QTextCursor& cursor)
{
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    cursor.setCharFormat(QTextCharFormat());
}

} // namespace

DocumentLayoutPause::DocumentLayoutPause(QTextDocument* doc) : doc_(doc), pageSize_(doc->pageSize())
{
    // The layout lays out nothing, and measures nothing, while the page has
    // no size.
    if (!pageSize_.isNull())
        doc_->setPageSize(QSizeF(0, 0));
}

DocumentLayoutPause::~DocumentLayoutPause()
{
    if (!pageSize_.isNull())
        doc_->setPageSize(pageSize_);
}

DocumentKind ReplaceDocumentContent(QTextDocument* doc, const QByteArray& bytes, const LoadMonitor& monitor)
{
    Reporter reporter(monitor);
    if (!reporter.at(0))
        return DocumentKind::Cancelled;
    const bool rtf = LooksLikeRtf(bytes);
    QString plain;
    if (!rtf) {
        // Decoded piece by piece, with a report after each.
        std::optional<QString> decoded = DecodePlainText(bytes, [&reporter](qsizetype done, qsizetype total) {
            return reporter.at(Reporter::kTotal / 2 * done / std::max<qsizetype>(total, 1));
        });
        if (!decoded || !reporter.at(Reporter::kTotal / 2))
            return DocumentKind::Cancelled;
        plain = std::move(*decoded);
    }

    // Opening a document is one undo step, so that Undo gives back what the
    // pane held. Recording every run doubles the cost of reading, so a very
    // large document starts a new undo history instead. A stopped load puts
    // back a copy of what the document held.
    std::unique_ptr<QTextDocument> before;
    if (monitor.cancelled)
        before.reset(doc->clone());
    const bool wasModified = doc->isModified();
    std::optional<DocumentLayoutPause> layoutPause(std::in_place, doc);
    const bool undo = doc->isUndoRedoEnabled();
    const bool record = undo && bytes.size() <= kUndoableDocumentBytes;
    if (!record)
        doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    ResetContent(cursor);
    bool done;
    if (rtf) {
        RtfParagraphWriter writer(cursor);
        const RtfReadResult read = ReadRtf(
            bytes,
            [&writer](const RtfParagraph& p) {
                writer.add(p);
                return true;
            },
            [&reporter](qsizetype at, qsizetype total) {
                return reporter.at(total > 0 ? Reporter::kWritten * at / total : Reporter::kWritten);
            });
        writer.finish();
        done = read == RtfReadResult::Read;
    } else {
        done = InsertPlainText(cursor, plain, reporter);
    }
    if (!done) {
        ResetContent(cursor);
        if (before)
            cursor.insertFragment(QTextDocumentFragment(before.get()));
    }
    if (record)
        doc->appendUndoItem(new StepEnd);
    cursor.endEditBlock();
    if (!record)
        doc->setUndoRedoEnabled(undo);
    if (done)
        reporter.at(Reporter::kWritten + 1);   // too late to stop
    layoutPause.reset();
    if (!done) {
        doc->setModified(wasModified);
        return DocumentKind::Cancelled;
    }
    reporter.at(Reporter::kTotal);
    return rtf ? DocumentKind::Rtf : DocumentKind::PlainText;
}

} // namespace verbolo
