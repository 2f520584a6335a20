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

void InsertRtfDocument(const RtfDocument& doc, QTextCursor& cursor)
{
    // Documents use few distinct formats: convert each once.
    std::vector<std::pair<RtfCharFormat, QTextCharFormat>> cache;
    auto convert = [&cache](const RtfCharFormat& f) -> const QTextCharFormat& {
        for (const auto& entry : cache)
            if (entry.first == f)
                return entry.second;
        if (cache.size() >= 64)
            cache.erase(cache.begin());
        cache.emplace_back(f, ToCharFormat(f));
        return cache.back().second;
    };
    bool first = true;
    for (const RtfParagraph& para : doc.paragraphs) {
        const QTextBlockFormat block = ToBlockFormat(para.format);
        const QTextCharFormat blockChars = para.runs.isEmpty() ? QTextCharFormat()
                                                               : convert(para.runs.first().format);
        if (first) {
            cursor.setBlockFormat(block);
            cursor.setBlockCharFormat(blockChars);
            first = false;
        } else {
            cursor.insertBlock(block, blockChars);
        }
        for (const RtfRun& run : para.runs)
            cursor.insertText(run.text, convert(run.format));
    }
}

} // namespace verbolo
