#pragma once
// Drives the document reader over arbitrary bytes the way opening a file
// does, and checks that the text document holds what the reader read: one
// block per paragraph and every character of every run, whether the
// document records an undo history (each run inserted by itself) or not (a
// paragraph inserted whole and cut into its runs). Used by the fuzz target
// and by the test that replays its corpus.

#include "ui/rtf/documentloader.h"
#include "ui/rtf/rtfbuilder.h"
#include "ui/rtf/rtfreader.h"

#include <QTextBlock>
#include <QTextDocument>

namespace verbolo {

inline bool ExerciseDocumentReader(const QByteArray& bytes)
{
    QTextDocument doc;
    const DocumentKind kind = ReplaceDocumentContent(&doc, bytes);
    if (kind == DocumentKind::PlainText) {
        if (LooksLikeRtf(bytes))
            return false;
        const QStringList lines = DecodePlainText(bytes).split(QLatin1Char('\n'));
        if (doc.blockCount() != lines.size())
            return false;
        QTextBlock block = doc.begin();
        for (const QString& line : lines) {
            if (block.text() != line)
                return false;
            block = block.next();
        }
        return true;
    }
    const std::optional<RtfDocument> rtf = ReadRtf(bytes);
    if (!rtf || rtf->paragraphs.isEmpty())
        return false;
    if (doc.blockCount() != rtf->paragraphs.size())
        return false;
    QTextBlock block = doc.begin();
    for (const RtfParagraph& p : rtf->paragraphs) {
        qsizetype length = 0;
        for (const RtfRun& r : p.runs)
            length += r.length;
        if (length != p.text.size() || block.text() != p.text)
            return false;
        block = block.next();
    }
    QTextDocument unrecorded;
    unrecorded.setUndoRedoEnabled(false);
    ReplaceDocumentContent(&unrecorded, bytes);
    return unrecorded.toHtml() == doc.toHtml();
}

} // namespace verbolo
