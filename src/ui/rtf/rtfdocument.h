#pragma once
// What the RTF reader makes of a file: paragraphs, each its text and the
// runs of equally formatted text that it is made of. Sizes and indents stay in the file's units (half points,
// twips); the builder turns them into a QTextDocument.

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace verbolo {

struct RtfCharFormat {
    QString family;                 // empty: the pane's own font
    int halfPoints = 0;             // 0: the pane's own size
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    std::optional<unsigned> color;  // 0xRRGGBB; none: the automatic colour
    std::optional<unsigned> background;
    int vertical = 0;               // 1 superscript, -1 subscript
    // The family last: formats are compared often, and mostly differ in
    // the rest.
    bool operator==(const RtfCharFormat& o) const
    {
        return halfPoints == o.halfPoints && bold == o.bold && italic == o.italic && underline == o.underline
               && strike == o.strike && color == o.color && background == o.background && vertical == o.vertical
               && family == o.family;
    }
};

enum class RtfAlignment { Left, Centre, Right, Justify };

struct RtfParagraphFormat {
    RtfAlignment alignment = RtfAlignment::Left;
    int leftIndent = 0;       // twips
    int rightIndent = 0;
    int firstLineIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    bool operator==(const RtfParagraphFormat&) const = default;
};

// LENGTH characters of the paragraph's text, none of them a line end or
// another control character but the tab.
struct RtfRun {
    qsizetype length = 0;
    RtfCharFormat format;
};

struct RtfParagraph {
    RtfParagraphFormat format;
    QString text;
    QList<RtfRun> runs;   // one after the other, together as long as TEXT
};

struct RtfDocument {
    QList<RtfParagraph> paragraphs;
};

// Takes each paragraph as soon as it is read; false stops the reading. The
// paragraph is the reader's: a sink that keeps it keeps a copy.
using RtfParagraphSink = std::function<bool(const RtfParagraph& paragraph)>;

} // namespace verbolo
