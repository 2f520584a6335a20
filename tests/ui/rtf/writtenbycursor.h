#pragma once
// What a text cursor leaves when it writes what the RTF reader read: run by
// run, each paragraph a block with its formats. The reader's own ways into
// a document must leave the same.
#include "ui/rtf/rtfbuilder.h"
#include "ui/rtf/rtfreader.h"

#include <QTextCursor>
#include <QTextDocument>

#include <optional>

namespace verbolo {

// Empties DOC and writes BYTES' paragraphs into it through a cursor.
inline void WriteByCursor(const QByteArray& bytes, QTextDocument& doc)
{
    QTextCursor c(&doc);
    c.select(QTextCursor::Document);
    c.removeSelectedText();
    bool first = true;
    const std::optional<RtfDocument> read = ReadRtf(bytes);
    for (const RtfParagraph& p : read->paragraphs) {
        const QTextCharFormat chars = p.runs.isEmpty() ? QTextCharFormat() : ToCharFormat(p.runs.first().format);
        if (first) {
            c.setBlockFormat(ToBlockFormat(p.format));
            c.setBlockCharFormat(chars);
            first = false;
        } else {
            c.insertBlock(ToBlockFormat(p.format), chars);
        }
        qsizetype at = 0;
        for (const RtfRun& r : p.runs) {
            c.insertText(p.text.mid(at, r.length), ToCharFormat(r.format));
            at += r.length;
        }
    }
}

} // namespace verbolo
