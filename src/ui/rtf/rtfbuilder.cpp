#include "ui/rtf/rtfbuilder.h"

#include <QColor>
#include <QFont>

#include <utility>
#include <vector>

namespace verbolo {

namespace {
// Twips to the document's pixels at 96 dots per inch (1440 twips an inch).
qreal Pixels(int twips) { return twips / 15.0; }
} // namespace

QTextCharFormat ToCharFormat(const RtfCharFormat& f)
{
    QTextCharFormat c;
    if (!f.family.isEmpty())
        c.setFontFamilies(QStringList{f.family});
    if (f.halfPoints > 0)
        c.setFontPointSize(f.halfPoints / 2.0);
    c.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    c.setFontItalic(f.italic);
    c.setFontUnderline(f.underline);
    c.setFontStrikeOut(f.strike);
    if (f.color)
        c.setForeground(QColor::fromRgb(static_cast<QRgb>(*f.color | 0xFF000000u)));
    if (f.background)
        c.setBackground(QColor::fromRgb(static_cast<QRgb>(*f.background | 0xFF000000u)));
    if (f.vertical > 0)
        c.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (f.vertical < 0)
        c.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    return c;
}

QTextBlockFormat ToBlockFormat(const RtfParagraphFormat& p)
{
    QTextBlockFormat b;
    switch (p.alignment) {
    case RtfAlignment::Left: b.setAlignment(Qt::AlignLeft); break;
    case RtfAlignment::Centre: b.setAlignment(Qt::AlignHCenter); break;
    case RtfAlignment::Right: b.setAlignment(Qt::AlignRight); break;
    case RtfAlignment::Justify: b.setAlignment(Qt::AlignJustify); break;
    }
    // A negative first-line indent hangs into the left indent; the document
    // cannot place text left of its margin.
    const int left = qMax(0, p.leftIndent);
    b.setLeftMargin(Pixels(left));
    b.setRightMargin(Pixels(qMax(0, p.rightIndent)));
    b.setTextIndent(Pixels(qMax(-left, p.firstLineIndent)));
    b.setTopMargin(Pixels(p.spaceBefore));
    b.setBottomMargin(Pixels(p.spaceAfter));
    return b;
}

RtfParagraphWriter::RtfParagraphWriter(QTextCursor& cursor) : cursor_(cursor) {}

const QTextCharFormat& RtfParagraphWriter::converted(const RtfCharFormat& f)
{
    // Documents use few distinct formats: convert each once.
    for (const auto& entry : cache_)
        if (entry.first == f)
            return entry.second;
    if (cache_.size() >= 64)
        cache_.erase(cache_.begin());
    cache_.emplace_back(f, ToCharFormat(f));
    return cache_.back().second;
}

void RtfParagraphWriter::add(const RtfParagraph& para)
{
    // A paragraph in the same paragraph format that begins in the format of
    // the text before it goes in with that text, after a paragraph
    // separator, which starts its block in those formats: one insertion for
    // many paragraphs of a plainly formatted document.
    const bool joins = !first_ && open_ && para.format == block_ && !para.runs.isEmpty()
                       && para.runs.first().format == format_;
    if (joins) {
        pending_ += QChar(QChar::ParagraphSeparator);
    } else {
        flush();
        const QTextBlockFormat block = ToBlockFormat(para.format);
        const QTextCharFormat blockChars = para.runs.isEmpty() ? QTextCharFormat()
                                                               : converted(para.runs.first().format);
        if (first_) {
            cursor_.setBlockFormat(block);
            cursor_.setBlockCharFormat(blockChars);
            first_ = false;
        } else {
            cursor_.insertBlock(block, blockChars);
        }
        block_ = para.format;
        open_ = false;
    }
    for (const RtfRun& run : para.runs) {
        if (!open_ || !(run.format == format_)) {
            flush();
            format_ = run.format;
            open_ = true;
        }
        pending_ += run.text;
        if (pending_.size() >= kPiece)
            flush();
    }
}

void RtfParagraphWriter::finish()
{
    flush();
}

void RtfParagraphWriter::flush()
{
    if (pending_.isEmpty())
        return;
    cursor_.insertText(pending_, converted(format_));
    pending_.resize(0);
}

void InsertRtfDocument(const RtfDocument& doc, QTextCursor& cursor)
{
    RtfParagraphWriter writer(cursor);
    for (const RtfParagraph& para : doc.paragraphs)
        writer.add(para);
    writer.finish();
}

} // namespace verbolo
