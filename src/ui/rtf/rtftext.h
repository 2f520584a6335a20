#pragma once
// Gathers the text of an RTF body into runs and paragraphs: bytes as the
// file holds them (decoded in the code page of their font, or as a picture
// font's characters, when the format or the font changes), characters given
// by number, paragraph ends. Runs of equal format are joined; characters
// that a text document cannot hold are replaced or dropped. Each finished
// paragraph goes to the sink at once, so that only one is held.

#include "ui/rtf/codepages.h"
#include "ui/rtf/rtfdocument.h"

#include <QByteArray>
#include <QString>

namespace verbolo {

class RtfTextCollector {
public:
    explicit RtfTextCollector(const RtfParagraphSink& sink) : sink_(sink) {}

    // Bytes of text, held until decodeBytes().
    void addByte(char c) { bytes_.append(c); }
    void addBytes(const char* p, qsizetype n) { bytes_.append(p, n); }
    bool holdsBytes() const { return !bytes_.isEmpty(); }
    // Decodes the bytes held as text in FORMAT: as the characters of picture
    // font SYMBOLS, or in CODEPAGE.
    void decodeBytes(const RtfCharFormat& format, int codePage, SymbolFont symbols);

    // Text in FORMAT (the bytes held must have been decoded).
    void addText(const QString& text, const RtfCharFormat& format);
    void addLatin1(QLatin1StringView text, const RtfCharFormat& format);
    void addCharacter(char16_t c, const RtfCharFormat& format)
    {
        startRun(format);
        runText_.append(QChar(c));
    }

    // Ends the paragraph in FORMAT and hands it on.
    void endParagraph(const RtfParagraphFormat& format);
    // Ends the document: its last paragraph goes on when it holds text or
    // when no paragraph went on before.
    void endDocument(const RtfParagraphFormat& format);

    // True once the sink refused a paragraph.
    bool stopped() const { return stopped_; }

private:
    // Makes the run being gathered one in FORMAT.
    void startRun(const RtfCharFormat& format);
    void endRun();
    void hand();

    const RtfParagraphSink& sink_;
    QByteArray bytes_;
    QString runText_;
    RtfCharFormat runFormat_;
    RtfParagraph paragraph_;
    qsizetype paragraphs_ = 0;
    bool stopped_ = false;
};

} // namespace verbolo
