#pragma once
// Gathers the text of an RTF body into paragraphs of runs: bytes as the file
// holds them (decoded in the code page of their font, or as a picture font's
// characters, once the format or the font changes), characters given by
// number, paragraph ends. Text in the format of the run before it joins that
// run; characters that a text document cannot hold are replaced or dropped.
// Each finished paragraph goes to the sink at once, and the next one is
// gathered in the same buffers, so that only one is held.

#include "ui/rtf/codepages.h"
#include "ui/rtf/rtfdocument.h"

#include <QByteArray>
#include <QString>

namespace verbolo {

class RtfTextCollector {
public:
    explicit RtfTextCollector(const RtfParagraphSink& sink) : sink_(sink) {}

    // Bytes of text, held until decodeBytes().
    void addByte(char c)
    {
        if (static_cast<unsigned char>(c) < 0x20)
            bytesSuspect_ = true;
        bytes_.append(c);
    }
    // Bytes that are all printable (no control character).
    void addPrintableBytes(const char* p, qsizetype n) { bytes_.append(p, n); }
    bool holdsBytes() const { return !bytes_.isEmpty(); }
    // Decodes the bytes held as text in FORMAT: as the characters of picture
    // font SYMBOLS, or in CODEPAGE.
    void decodeBytes(const RtfCharFormat& format, int codePage, SymbolFont symbols);

    // Printable ASCII in FORMAT (the bytes held must have been decoded).
    void addAscii(const char* p, qsizetype n, const RtfCharFormat& format)
    {
        startRun(format);
        paragraph_.text.append(QLatin1StringView(p, n));
    }
    // One character in FORMAT (the bytes held must have been decoded).
    void addCharacter(char16_t c, const RtfCharFormat& format)
    {
        startRun(format);
        if (IsSuspect(c))
            suspect_ = true;
        paragraph_.text.append(QChar(c));
    }

    // Ends the paragraph in FORMAT and hands it on.
    void endParagraph(const RtfParagraphFormat& format);
    // Ends the document: its last paragraph goes on when it holds text or
    // when no paragraph went on before.
    void endDocument(const RtfParagraphFormat& format);

    // True once the sink refused a paragraph.
    bool stopped() const { return stopped_; }

    // Characters that may have to be replaced or dropped: controls but the
    // tab, surrogates (a pair may be cut in half), and the characters a text
    // document keeps for its own structure.
    static bool IsSuspect(char16_t u)
    {
        return (u < 0x20 && u != u'\t') || (u >= 0xD800 && u <= 0xDFFF) || u == 0x2029 || u == 0xFFFC
               || u == 0xFDD0 || u == 0xFDD1 || u >= 0xFFFE;
    }

private:
    // Makes the run being gathered one in FORMAT.
    void startRun(const RtfCharFormat& format)
    {
        if (!open_ || !(paragraph_.runs.back().format == format))
            newRun(format);
    }
    void newRun(const RtfCharFormat& format);
    // The table of CODEPAGE when it is a single-byte one; the last is kept.
    const SingleByteTable* singleByteTable(int codePage);
    void endRun();
    void addText(const QString& text, const RtfCharFormat& format);
    void hand();

    const RtfParagraphSink& sink_;
    QByteArray bytes_;
    RtfParagraph paragraph_;
    qsizetype runStart_ = 0;   // where the open run begins in the text
    bool open_ = false;        // a run is open: the last of RUNS_
    bool suspect_ = false;     // the open run may hold characters to replace
    bool bytesSuspect_ = false;   // and so may the bytes held
    int tableCodePage_ = -1;
    const SingleByteTable* table_ = nullptr;
    qsizetype paragraphs_ = 0;
    bool stopped_ = false;
};

} // namespace verbolo
