// The reader's entry points: where RTF starts, and reading it paragraph by
// paragraph or whole. The reading itself is the RtfParser's.
#include "ui/rtf/rtfreader.h"

#include "ui/rtf/rtfparser.h"

namespace verbolo {

// Returns where "{\rtf" begins after an optional UTF-8 byte order mark and blanks, or -1 if it is
// not found there. For example, a mark followed by "\r\n{\rtf1" gives 5.
qsizetype RtfStart(const QByteArray& bytes)
{
    qsizetype i = 0;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < bytes.size() && (bytes.at(i) == ' ' || bytes.at(i) == '\t' || bytes.at(i) == '\r'
                                || bytes.at(i) == '\n'))
        ++i;
    // When only blanks are left, i equals the size, the slice is empty and the result is -1.
    return QByteArrayView(bytes).sliced(i).startsWith("{\\rtf") ? i : -1;
}

bool LooksLikeRtf(const QByteArray& bytes)
{
    return RtfStart(bytes) >= 0;
}

RtfReadResult ReadRtf(const QByteArray& bytes, const RtfParagraphSink& sink, const RtfReadProgress& progress)
{
    const qsizetype start = RtfStart(bytes);
    if (start < 0)
        return RtfReadResult::NotRtf;
    // The parser keeps references to bytes, sink and progress, which is why it lives only inside
    // this call.
    RtfParser parser(bytes, start, sink, progress);
    return parser.run();
}

std::optional<RtfDocument> ReadRtf(const QByteArray& bytes)
{
    RtfDocument doc;
    const RtfReadResult result = ReadRtf(
        bytes, [&doc](const RtfParagraph& p) {
            doc.paragraphs.append(p);
            return true;
        });
    // Any result other than Read gives no document, even when some paragraphs were already
    // collected.
    if (result != RtfReadResult::Read)
        return std::nullopt;
    return doc;
}

} // namespace verbolo
