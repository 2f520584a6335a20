#include "ui/rtf/documentloader.h"

#include "ui/rtf/rtfbuilder.h"
#include "ui/rtf/rtfreader.h"

#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>

namespace verbolo {

QString DecodePlainText(const QByteArray& bytes)
{
    QString text;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                          : QStringConverter::Utf16BE,
                             QStringConverter::Flag::Stateless);
        text = utf16.decode(bytes.mid(2));
    } else {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = utf8.decode(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
        if (utf8.hasError()) {
            QStringDecoder ansi("windows-1252", QStringConverter::Flag::Stateless);
            text = ansi.isValid() ? ansi.decode(bytes) : QString::fromLatin1(bytes);
        }
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A NUL, and the characters the document uses for its own structure,
    // cannot stand in a text document.
    text.remove(QChar(0));
    text.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    for (char16_t reserved : {u'\uFFFC', u'\uFDD0', u'\uFDD1'})
        text.replace(QChar(reserved), QChar(QChar::ReplacementCharacter));
    return text;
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

DocumentKind ReplaceDocumentContent(QTextDocument* doc, const QByteArray& bytes)
{
    // Parse before touching the document.
    std::optional<RtfDocument> rtf = ReadRtf(bytes);
    QString plain;
    if (!rtf)
        plain = DecodePlainText(bytes);

    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    cursor.setCharFormat(QTextCharFormat());
    DocumentKind kind;
    if (rtf) {
        InsertRtfDocument(*rtf, cursor);
        kind = DocumentKind::Rtf;
    } else {
        cursor.insertText(plain, QTextCharFormat());
        kind = DocumentKind::PlainText;
    }
    cursor.endEditBlock();
    return kind;
}

} // namespace verbolo
