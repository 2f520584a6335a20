/*
 * Converts between plain text and Apertium's stream format without starting any process.
 * FormatPlainText escapes the reader's special characters, keeps a lone space bare, wraps other
 * blank runs in superblanks and adds sentence ends. UnformatPlainText walks the stream back: it
 * undoes escapes, opens superblanks and drops each ".[]". The unformatter is written against what
 * the formatter emits, so the two are used as a pair around a chain run.
 */
#include "service/apertiumformat.h"

namespace verbolo::service {

namespace {

// The ASCII whitespace set only; other Unicode spaces are treated as ordinary text and pass
// through unescaped.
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
    // A size guess that leaves room for some escapes and the final ".[]"; the string still grows
    // if the text needs more.
    out.reserve(text.size() + text.size() / 8 + 8);
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        // A run of blanks is handled as a whole, so a tab, a newline or a blank line becomes one
        // superblank rather than several.
        if (IsBlank(c)) {
            qsizetype j = i;
            int newlines = 0;
            while (j < n && IsBlank(text.at(j))) {
                if (text.at(j) == u'\n')
                    ++newlines;
                ++j;
            }
            const QStringView run = QStringView(text).mid(i, j - i);
            // Blanks at the end of the text: the sentence end goes before them and the function
            // returns here, so no second ".[]" is added. Example: "hi \n" gives "hi.[][ \n]", and
            // even a single trailing space is bracketed.
            if (j == n) {
                // Trailing blanks follow the final sentence end.
                out += QStringLiteral(".[]");
                out += u'[';
                out += run;
                out += u']';
                return out.toUtf8();
            }
            // Two or more newlines mark a paragraph break, which gets its own sentence end before
            // the blank. Example: "a\n\nb" becomes "a.[][\n\n]b.[]".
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
            // Example: "a/b" becomes "a\/b".
            if (NeedsEscape(c))
                out += u'\\';
            out += c;
        }
        ++i;
    }
    out += QStringLiteral(".[]");
    return out.toUtf8();
}

QString UnformatPlainText(const QByteArray& stream)
{
    const QString s = QString::fromUtf8(stream);
    QString out;
    out.reserve(s.size());
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        // The escaped character is copied as it is; a backslash at the very end of the stream is
        // dropped, and i then passes n, which ends the loop.
        if (c == u'\\') {
            if (i + 1 < n)
                out += s.at(i + 1);
            i += 2;
            continue;
        }
        // A ".[]" typed in the original text cannot match here, because the formatter escaped its
        // brackets into ".\[\]".
        if (c == u'.' && s.mid(i + 1, 2) == u"[]") {
            i += 3;  // the sentence end added by the formatter
            continue;
        }
        if (c == u'[') {
            // A superblank: its content is kept as it is, escapes undone.
            ++i;
            // A backslash inside a superblank also escapes the next character. A superblank with
            // no closing bracket runs to the end of the stream.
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
