#pragma once
// What the RTF reader makes of a file: paragraphs of runs of equally
// formatted text. Sizes and indents stay in the file's units (half points,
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
    bool operator==(const RtfCharFormat&) const = default;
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

struct RtfRun {
    QString text;
    RtfCharFormat format;
};

struct RtfParagraph {
    RtfParagraphFormat format;
    QList<RtfRun> runs;
    QString text() const
    {
        QString t;
        for (const RtfRun& r : runs)
            t += r.text;
        return t;
    }
};

struct RtfDocument {
    QList<RtfParagraph> paragraphs;
};

// Takes each paragraph as soon as it is read; false stops the reading.
using RtfParagraphSink = std::function<bool(RtfParagraph&& paragraph)>;

} // namespace verbolo
