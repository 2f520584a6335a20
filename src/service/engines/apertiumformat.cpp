#include "service/engines/apertiumformat.h"

#include <QStringDecoder>

#include <algorithm>

namespace verbolo::service {

namespace {

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// Characters that mean something to the engine's stream reader.
bool NeedsEscape(QChar c)
{
    switch (c.unicode()) {
    case '\\': case '[': case ']': case '^': case '$': case '@':
    case '/': case '<': case '>': case '{': case '}':
        return true;
    default:
        return false;
    }
}

} // namespace

QByteArray FormatPlainText(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8 + 8);
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (IsBlank(c)) {
            qsizetype j = i;
            int newlines = 0;
            while (j < n && IsBlank(text.at(j))) {
                if (text.at(j) == u'\n')
                    ++newlines;
                ++j;
            }
            const QStringView run = QStringView(text).mid(i, j - i);
            if (j == n) {
                // Trailing blanks follow the final sentence end.
                out += QStringLiteral(".[]");
                out += u'[';
                out += run;
                out += u']';
                return out.toUtf8();
            }
            if (newlines >= 2)
                out += QStringLiteral(".[]");
            if (run == u" ") {
                out += u' ';
            } else {
                out += u'[';
                out += run;
                out += u']';
            }
            i = j;
            continue;
        }
        if (c == QChar(0)) {
            ++i;
            continue;
        }
        if (c == u'~') {
            // The tilde joins words inside the engine; keep it out of its way.
            out += QStringLiteral("[~]");
        } else {
            if (NeedsEscape(c))
                out += u'\\';
            out += c;
        }
        ++i;
    }
    out += QStringLiteral(".[]");
    return out.toUtf8();
}

QStringList SplitIntoPieces(const QString& text, qsizetype maxLength)
{
    QStringList pieces;
    if (maxLength < 1)
        maxLength = 1;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (n - start > maxLength) {
        const qsizetype limit = start + maxLength;  // the piece ends at or before this
        qsizetype lineCut = -1, sentenceCut = -1, blankCut = -1;
        qsizetype i = start;
        while (i < limit) {
            if (!IsBlank(text.at(i))) {
                ++i;
                continue;
            }
            qsizetype j = i;
            bool newline = false;
            while (j < n && IsBlank(text.at(j))) {
                newline |= text.at(j) == u'\n';
                ++j;
            }
            if (j > limit || j == n)
                break;
            if (j > start) {
                blankCut = j;
                if (newline)
                    lineCut = j;
                else if (i > start && QStringLiteral(".!?;:").contains(text.at(i - 1)))
                    sentenceCut = j;
            }
            i = j;
        }
        // A line break or a sentence end in the second half of the piece
        // is the best cut; else the latest blank; else the length itself.
        const qsizetype half = start + maxLength / 2;
        qsizetype cut = lineCut >= half ? lineCut : sentenceCut >= half ? sentenceCut : blankCut;
        if (cut <= start)
            cut = limit;
        // Never split a surrogate pair.
        if (cut == limit && cut < n && text.at(cut).isLowSurrogate() && cut - 1 > start)
            --cut;
        pieces << text.mid(start, cut - start);
        start = cut;
    }
    if (start < n || pieces.isEmpty())
        pieces << text.mid(start);
    return pieces;
}

namespace {

// The end of the superblank that opens at AT (just after its ']').
qsizetype SuperblankEnd(const QByteArray& stream, qsizetype at)
{
    const qsizetype n = stream.size();
    qsizetype j = at + 1;
    while (j < n && stream.at(j) != ']')
        j += stream.at(j) == '\\' ? 2 : 1;
    return std::min(j + 1, n);
}

} // namespace

QList<QByteArray> SplitStreamIntoPieces(const QByteArray& stream, qsizetype pieceBytes)
{
    QList<QByteArray> pieces;
    pieceBytes = std::max<qsizetype>(pieceBytes, 1);
    const qsizetype n = stream.size();
    qsizetype start = 0;
    qsizetype sentenceCut = -1;  // after ".[]" and the superblank that follows
    qsizetype blankOpen = -1;    // the last superblank outside one: where it opens
    qsizetype blankCut = -1;     // and where it ends
    qsizetype i = 0;
    while (i < n) {
        const char c = stream.at(i);
        if (c == '\\') {
            i += 2;
        } else if (c == '[') {
            const qsizetype j = SuperblankEnd(stream, i);
            if (i >= 1 && stream.at(i - 1) == '.' && j == i + 2) {
                // ".[]": the cut goes after the superblank that follows, if any.
                const qsizetype k = j < n && stream.at(j) == '[' ? SuperblankEnd(stream, j) : j;
                if (k < n)
                    sentenceCut = k;
                i = k;
            } else {
                if (j < n) {
                    blankOpen = i;
                    blankCut = j;
                }
                i = j;
            }
        } else {
            ++i;
        }
        if (i - start < pieceBytes)
            continue;
        if (sentenceCut > start) {
            pieces << stream.mid(start, sentenceCut - start);
            start = sentenceCut;
        } else if (i - start >= 4 * pieceBytes && blankCut > start) {
            // No sentence end for long: the piece gets one before its last superblank.
            pieces << stream.mid(start, blankOpen - start) + ".[]" + stream.mid(blankOpen, blankCut - blankOpen);
            start = blankCut;
        } else {
            continue;
        }
        i = start;
        sentenceCut = blankOpen = blankCut = -1;
    }
    if (start < n || pieces.isEmpty())
        pieces << stream.mid(start);
    return pieces;
}

QString UnformatPlainText(const QByteArray& stream)
{
    // A byte order mark at the start is text like any other.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString s = decoder.decode(stream);
    QString out;
    out.reserve(s.size());
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (c == u'\\') {
            if (i + 1 < n)
                out += s.at(i + 1);
            i += 2;
            continue;
        }
        if (c == u'.' && s.mid(i + 1, 2) == u"[]") {
            i += 3;  // the sentence end added by the formatter
            continue;
        }
        if (c == u'[') {
            // A superblank: its content is kept as it is, escapes undone.
            ++i;
            while (i < n && s.at(i) != u']') {
                if (s.at(i) == u'\\' && i + 1 < n)
                    ++i;
                out += s.at(i);
                ++i;
            }
            ++i;  // the closing bracket
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace verbolo::service
