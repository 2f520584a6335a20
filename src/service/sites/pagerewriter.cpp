/*
 * Scans HTML with a forgiving tag scanner that reports each start and end tag with its attributes
 * and their exact character spans, then uses those spans to rewrite a page without reparsing or
 * reserializing it. RewritePage scans twice: the first scan finds where a <base> goes and whether
 * the page has one, and the second collects replacements for the base, link and form attributes.
 * The replacements are then sorted by position and spliced into the original text. PageTextLength
 * and DecodeHtmlEntities work on the same text on their own; the latter also reads attribute
 * values before they are resolved as addresses.
 */
#include "service/sites/pagerewriter.h"

#include <optional>
#include <vector>

namespace verbolo::service {

namespace {

// An attribute as found in a tag, with the offsets that let a rewrite replace its value or add one
// where it stands.
struct Attribute {
    QString name;         // lower case
    // Index just past the name, where "=value" is inserted for an attribute written without a
    // value.
    qsizetype nameEnd;
    qsizetype valueStart; // -1 when the attribute has no value
    // Past the closing quote when the value is quoted, so replacing valueStart..valueEnd also
    // replaces the quotes; an unclosed quote runs to the end of the text.
    qsizetype valueEnd;
    QString value;        // raw, quotes removed
};

// A start or end tag; start..end covers it from '<' through '>', or to the end of the text when no
// '>' follows.
struct Tag {
    qsizetype start;  // at '<'
    qsizetype end;    // after '>'
    QString name;     // lower case
    bool closing = false;
    std::vector<Attribute> attributes;
};

// Characters accepted in a tag name after its first letter; ':' lets prefixed names such as
// "svg:rect" through.
bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u':';
}

// Calls VISIT for every start and end tag of HTML, skipping comments,
// declarations and the content of script, style and textarea elements.
void ForEachTag(const QString& html, const std::function<void(const Tag&)>& visit)
{
    const qsizetype n = html.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype lt = html.indexOf(u'<', i);
        // A '<' as the last character cannot open a tag, and nothing after it is left to scan.
        if (lt < 0 || lt + 1 >= n)
            return;
        // A comment ends at the next "-->"; an unterminated one hides the rest of the text.
        if (html.mid(lt, 4) == u"<!--") {
            const qsizetype end = html.indexOf(QStringLiteral("-->"), lt + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        // Declarations such as "<!doctype html>" and processing instructions end at their first
        // '>'.
        if (html.at(lt + 1) == u'!' || html.at(lt + 1) == u'?') {
            const qsizetype end = html.indexOf(u'>', lt);
            i = end < 0 ? n : end + 1;
            continue;
        }
        Tag tag;
        tag.start = lt;
        qsizetype j = lt + 1;
        if (html.at(j) == u'/') {
            tag.closing = true;
            ++j;
        }
        // A '<' or "</" not followed by a letter is text, as in "a < b"; scanning resumes one
        // character later.
        if (j >= n || !html.at(j).isLetter()) {
            i = lt + 1;
            continue;
        }
        const qsizetype nameStart = j;
        while (j < n && IsNameChar(html.at(j)))
            ++j;
        tag.name = html.mid(nameStart, j - nameStart).toLower();
        // Attributes up to the closing '>'.
        while (j < n && html.at(j) != u'>') {
            const QChar c = html.at(j);
            // Whitespace and stray slashes between attributes, as in "<br/>", are passed over.
            if (c.isSpace() || c == u'/') {
                ++j;
                continue;
            }
            Attribute a;
            const qsizetype an = j;
            while (j < n && !html.at(j).isSpace() && html.at(j) != u'=' && html.at(j) != u'>' && html.at(j) != u'/')
                ++j;
            // A character that cannot start a name, such as a stray '=' or quote, is skipped so
            // the loop always advances.
            if (j == an) {
                ++j;
                continue;
            }
            a.name = html.mid(an, j - an).toLower();
            a.nameEnd = j;
            a.valueStart = a.valueEnd = -1;
            qsizetype k = j;
            while (k < n && html.at(k).isSpace())
                ++k;
            if (k < n && html.at(k) == u'=') {
                ++k;
                while (k < n && html.at(k).isSpace())
                    ++k;
                // The tag cannot end inside a quoted value, so a '>' in it does not close the tag;
                // j then jumps past the closing quote.
                if (k < n && (html.at(k) == u'"' || html.at(k) == u'\'')) {
                    const QChar q = html.at(k);
                    const qsizetype close = html.indexOf(q, k + 1);
                    a.valueStart = k;
                    a.valueEnd = close < 0 ? n : close + 1;
                    a.value = html.mid(k + 1, (close < 0 ? n : close) - k - 1);
                } else {
                    // An unquoted value runs to whitespace or '>', so "href=/a/b" keeps its
                    // slashes.
                    qsizetype e = k;
                    while (e < n && !html.at(e).isSpace() && html.at(e) != u'>')
                        ++e;
                    a.valueStart = k;
                    a.valueEnd = e;
                    a.value = html.mid(k, e - k);
                }
                j = a.valueEnd;
            }
            tag.attributes.push_back(a);
        }
        // A tag cut off by the end of the text still ends there and is visited.
        tag.end = j < n ? j + 1 : n;
        visit(tag);
        i = tag.end;
        // Their content may hold a '<' that is not markup, so scanning jumps to the next "</name",
        // matched without case, which is then read as the end tag: "<script>if (a<b)</SCRIPT>"
        // yields only the start and end tags.
        if (!tag.closing && (tag.name == u"script" || tag.name == u"style" || tag.name == u"textarea")) {
            // Raw text up to the matching end tag.
            const QString endTag = QStringLiteral("</") + tag.name;
            const qsizetype end = html.indexOf(endTag, i, Qt::CaseInsensitive);
            i = end < 0 ? n : end;
        }
    }
}

// Fits a value between double quotes, which every rewritten attribute is written in; '&' is
// replaced first so the "&quot;" made after it is not escaped again.
QString AttributeEscape(const QString& s)
{
    QString out = s;
    out.replace(u'&', QStringLiteral("&amp;"));
    out.replace(u'"', QStringLiteral("&quot;"));
    return out;
}

} // namespace

qsizetype PageTextLength(const QString& html)
{
    qsizetype count = 0;
    const qsizetype n = html.size();
    qsizetype i = 0;
    // Moves i past the next occurrence of END, matched without case, or to the end of the text
    // when there is none.
    auto skipPast = [&](QStringView end) {
        const qsizetype at = html.indexOf(end, i, Qt::CaseInsensitive);
        i = at < 0 ? n : at + end.size();
    };
    while (i < n) {
        const QChar c = html.at(i);
        if (c == u'<') {
            // Up to seven characters after '<' are enough to tell a comment, a script or a style
            // from other markup.
            const QStringView rest = QStringView(html).mid(i + 1, 7);
            if (rest.startsWith(u"!--")) {
                i += 4;
                skipPast(u"-->");
                continue;
            }
            const bool script = rest.startsWith(u"script", Qt::CaseInsensitive);
            const bool style = rest.startsWith(u"style", Qt::CaseInsensitive);
            // Only a '<' followed by a letter, '/', '!' or '?' starts markup; anything else,
            // including a '<' at the very end, counts as one character.
            if (rest.isEmpty() || !(rest.front().isLetter() || rest.front() == u'/' || rest.front() == u'!'
                                    || rest.front() == u'?')) {
                ++count;  // a bare "<" is text
                ++i;
                continue;
            }
            // Other markup ends at its first '>'; a script or style also skips its content and end
            // tag, so "<style>p{}</style>" counts as nothing.
            skipPast(u">");
            if (script || style) {
                skipPast(script ? u"</script" : u"</style");
                skipPast(u">");
            }
            continue;
        }
        if (c == u'&') {
            // A reference counts as the one character it stands for.
            qsizetype j = i + 1;
            // At most 11 name characters are read, and the reference must end in ';' with at least
            // one of them: "&amp;" moves i by 5 and counts 1, while "& b" or an overlong name
            // counts the '&' alone and moves on by one.
            while (j < n && j - i < 12 && (html.at(j).isLetterOrNumber() || html.at(j) == u'#'))
                ++j;
            i = j < n && html.at(j) == u';' && j > i + 1 ? j + 1 : i + 1;
            ++count;
            continue;
        }
        // The second half of a surrogate pair is not counted, so a character outside the Basic
        // Multilingual Plane counts as one.
        if (!c.isLowSurrogate())
            ++count;
        ++i;
    }
    return count;
}

// Copies TEXT character by character, replacing a reference only when it parses; anything else,
// including the '&' of an unknown reference, is copied as it is.
QString DecodeHtmlEntities(const QString& text)
{
    if (!text.contains(u'&'))
        return text;
    QString out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const qsizetype semi = c == u'&' ? text.indexOf(u';', i) : -1;
        // The first ';' after the '&' must lie within 10 characters; otherwise the '&' is literal
        // and scanning goes on right after it.
        if (semi < 0 || semi - i > 10) {
            out += c;
            continue;
        }
        const QString name = text.mid(i + 1, semi - i - 1);
        char32_t value = 0;
        bool ok = true;
        // "&#xE9;" and "&#233;" both give 0xE9; only five named references are known, so "&nbsp;"
        // stays as written.
        if (name.startsWith(u"#x") || name.startsWith(u"#X"))
            value = name.mid(2).toUInt(&ok, 16);
        else if (name.startsWith(u'#'))
            value = name.mid(1).toUInt(&ok, 10);
        else if (name == u"amp")
            value = '&';
        else if (name == u"lt")
            value = '<';
        else if (name == u"gt")
            value = '>';
        else if (name == u"quot")
            value = '"';
        else if (name == u"apos")
            value = '\'';
        else
            ok = false;
        // A number that does not parse, is zero or lies above the last Unicode code point leaves
        // the '&' as text, and the characters after it are then copied one by one.
        if (!ok || value == 0 || value > 0x10FFFF) {
            out += c;
            continue;
        }
        out += QString::fromUcs4(&value, 1);
        // Moving i onto the ';' lets the loop's increment step past the whole reference.
        i = semi;
    }
    return out;
}

QString RewritePage(const QString& html, const QUrl& pageUrl, const std::function<QByteArray(const QUrl&)>& linkFor,
                    const std::function<QByteArray(const QUrl&)>& formFor)
{
    // First look: where the base goes, and whether the page names its own.
    qsizetype headEnd = -1, htmlEnd = -1;
    // Relative addresses resolve against the page's address unless the page sets a base of its
    // own; the first <base> with a valued href decides, itself resolved against the page.
    QUrl base = pageUrl;
    bool pageHasBase = false;
    ForEachTag(html, [&](const Tag& t) {
        if (t.closing)
            return;
        if (t.name == u"head" && headEnd < 0)
            headEnd = t.end;
        else if (t.name == u"html" && htmlEnd < 0)
            htmlEnd = t.end;
        else if (t.name == u"base" && !pageHasBase) {
            for (const Attribute& a : t.attributes) {
                if (a.name == u"href" && a.valueStart >= 0) {
                    pageHasBase = true;
                    base = pageUrl.resolved(QUrl(DecodeHtmlEntities(a.value).trimmed()));
                }
            }
        }
    });

    // Replacements, in document order: (start, end, new text).
    struct Edit {
        qsizetype start, end;
        QString text;
    };
    std::vector<Edit> edits;
    // When the page has no base, base is still pageUrl, so the inserted tag names the page's own
    // address.
    const QString baseTag = QStringLiteral("<base href=\"%1\">").arg(AttributeEscape(QString::fromUtf8(base.toEncoded())));
    if (!pageHasBase) {
        // The tag goes right after the first <head> start tag, else after <html>, else at the
        // start of the text; "<html><body>" gets it at offset 6.
        qsizetype at = headEnd >= 0 ? headEnd : htmlEnd >= 0 ? htmlEnd : 0;
        if (at == 0) {
            // Never before a document type declaration, which keeps the page
            // out of the browser's quirks mode.
            const qsizetype first = html.indexOf(u'<');
            // Compared without case, so "<!DOCTYPE html>" counts too.
            if (first >= 0 && html.mid(first, 9).compare(u"<!doctype", Qt::CaseInsensitive) == 0) {
                const qsizetype end = html.indexOf(u'>', first);
                at = end < 0 ? html.size() : end + 1;
            }
        }
        // An insertion: start equals end, so nothing of the page is removed.
        edits.push_back({at, at, baseTag});
    }
    // Only the first <base> with a valued href is rewritten, the same one the first scan resolved.
    bool baseRewritten = false;
    // Whether the last form start tag seen is a GET form; a </form> clears it, so a button after
    // the form is not taken as part of a GET form.
    bool inGetForm = false;
    // A missing or empty method, or any value other than post and dialog, counts as GET, the HTML
    // default for unknown methods.
    auto isGet = [](const Attribute* method) {
        const QString m = method ? DecodeHtmlEntities(method->value).trimmed().toLower() : QString();
        return m != u"post" && m != u"dialog";
    };
    // The first attribute of that name; later duplicates are ignored, as HTML ignores them.
    auto attribute = [](const Tag& t, const char* name) -> const Attribute* {
        for (const Attribute& a : t.attributes) {
            if (a.name == QLatin1String(name))
                return &a;
        }
        return nullptr;
    };
    // The value for a form action: the address through the site for a GET
    // form, else the absolute address when the form gave none.
    auto formAction = [&](const Attribute* action, bool get) -> std::optional<QString> {
        const QString value = action && action->valueStart >= 0 ? DecodeHtmlEntities(action->value).trimmed() : QString();
        // Without an action, the target is the page itself, not the base.
        const QUrl target = value.isEmpty() ? pageUrl : base.resolved(QUrl(value));
        const QString scheme = target.scheme().toLower();
        if (scheme != u"http" && scheme != u"https")
            return std::nullopt;
        if (get && formFor)
            return QString::fromUtf8(formFor(target));
        // Any other action, of a POST form or without formFor, is left as written, and a relative
        // one resolves through the <base>; only a missing action is filled in.
        if (value.isEmpty())
            return QString::fromUtf8(target.toEncoded());
        return std::nullopt;
    };
    // Records the edit that gives NAME the quoted VALUE: it replaces an existing value with its
    // quotes, appends "=value" to a bare attribute, or inserts the attribute after the tag name,
    // so "<form method=get>" becomes "<form action="..." method=get>".
    auto setAttribute = [&](const Tag& t, const Attribute* a, const char* name, const QString& value) {
        const QString quoted = u'"' + AttributeEscape(value) + u'"';
        if (a && a->valueStart >= 0) {
            edits.push_back({a->valueStart, a->valueEnd, quoted});
        } else if (a) {  // a bare "action"
            edits.push_back({a->nameEnd, a->nameEnd, u'=' + quoted});
        } else {
            const qsizetype at = t.start + 1 + t.name.size();
            edits.push_back({at, at, u' ' + QLatin1String(name) + u'=' + quoted});
        }
    };
    ForEachTag(html, [&](const Tag& t) {
        // Every form tag, start or end, resets inGetForm, so a form's method holds only until the
        // next form tag.
        if (t.name == u"form") {
            inGetForm = false;
            if (t.closing)
                return;
            inGetForm = isGet(attribute(t, "method"));
            const Attribute* action = attribute(t, "action");
            if (const std::optional<QString> value = formAction(action, inGetForm))
                setAttribute(t, action, "action", *value);
            return;
        }
        if (t.closing)
            return;
        if (t.name == u"button" || t.name == u"input") {
            // A submit button of its own address and method.
            const Attribute* action = attribute(t, "formaction");
            const Attribute* method = attribute(t, "formmethod");
            // Buttons with no formaction or an empty one submit to their form's action and are
            // left alone; a formmethod, when given, overrides the form's method.
            if (action && action->valueStart >= 0 && !DecodeHtmlEntities(action->value).trimmed().isEmpty()) {
                if (const std::optional<QString> value = formAction(action, method ? isGet(method) : inGetForm))
                    setAttribute(t, action, "formaction", *value);
            }
            return;
        }
        const bool isBase = t.name == u"base";
        const char* target = isBase ? "href"
            : (t.name == u"a" || t.name == u"area") ? "href"
            : (t.name == u"frame" || t.name == u"iframe") ? "src"
            : nullptr;
        // Links need linkFor, while the page's own base is rewritten either way, but only once.
        if (!target || (!isBase && !linkFor) || (isBase && baseRewritten))
            return;
        for (const Attribute& a : t.attributes) {
            if (a.name != QLatin1String(target) || a.valueStart < 0)
                continue;
            if (isBase) {
                // The page's own base, made absolute so that it holds here too.
                edits.push_back({a.valueStart, a.valueEnd, u'"' + AttributeEscape(QString::fromUtf8(base.toEncoded())) + u'"'});
                baseRewritten = true;
                break;
            }
            // References are decoded first, so "a.html?x=1&amp;y=2" is read as "a.html?x=1&y=2".
            const QString value = DecodeHtmlEntities(a.value).trimmed();
            // Empty links and links within the page, such as "#top", stay as written.
            if (value.isEmpty() || value.startsWith(u'#'))
                break;
            const QUrl link = base.resolved(QUrl(value));
            const QString scheme = link.scheme().toLower();
            if (scheme != u"http" && scheme != u"https")
                break;
            edits.push_back({a.valueStart, a.valueEnd, u'"' + AttributeEscape(QString::fromUtf8(linkFor(link))) + u'"'});
            break;
        }
    });
    // The edits come from two scans; sorting by start, stably, keeps edits with the same start in
    // the order they were made, the base insertion first.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& x, const Edit& y) { return x.start < y.start; });

    QString out;
    out.reserve(html.size() + 256);
    qsizetype pos = 0;
    for (const Edit& e : edits) {
        // An edit that starts inside text another edit already replaced is dropped, so the earlier
        // one wins.
        if (e.start < pos)
            continue;
        out += QStringView(html).mid(pos, e.start - pos);
        out += e.text;
        pos = e.end;
    }
    out += QStringView(html).mid(pos);
    return out;
}

} // namespace verbolo::service
