/*
 * Reads a strict subset of XML into the element tree: UTF-8 without a byte order mark, an optional
 * declaration of version 1.0 and UTF-8 encoding, then a single element tree with ASCII names,
 * attributes, namespace declarations, character data, the five predefined entities and character
 * references. Comments, CDATA, processing instructions and document type declarations all fail the
 * read. PlainReader walks the decoded text with one index i_; each member consumes what it
 * recognises and returns false at the first thing it does not, while read() tracks the open
 * element and the depth and startTag builds each element and resolves its prefixes through its own
 * and its ancestors' declarations. doc.root is set only once the whole text has been consumed.
 */
#include "core/xml/plainxmlreader.h"

#include <QStringDecoder>
#include <QVarLengthArray>

namespace verbolo {

namespace {

// Neither namespace may be bound to any prefix by a declaration; startTag refuses both.
const QString kXmlNamespace = QStringLiteral("http://www.w3.org/XML/1998/namespace");
const QString kXmlnsNamespace = QStringLiteral("http://www.w3.org/2000/xmlns/");

// A name starts with an ASCII letter or underscore; later characters may also be digits, '-' or
// '.'.
bool IsNameStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }

bool IsNameChar(char16_t c)
{
    return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

// A character that XML 1.0 allows in a document.
bool IsXmlChar(char32_t c)
{
    // Surrogate code points, U+FFFE and U+FFFF lie outside these ranges, so character references
    // to them fail.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

class PlainReader {
public:
    // s_ points into TEXT, so the string must outlive the reader; ReadPlainXmlTree keeps it alive
    // for the whole read.
    PlainReader(const QString& text, const XmlLimits& limits)
        : s_(text.constData()), n_(text.size()), limits_(limits)
    {
    }

    bool read(XmlDocument& doc);

private:
    // An attribute as written, before its prefix is resolved.
    struct Written {
        // A view into the source text, valid as long as the reader's string.
        QStringView qualified;
        // Offset of the colon within qualified, or -1 when there is none.
        qsizetype colon = -1;
        QString value;
        // xmlns="URI" and xmlns:PREFIX="URI" declare namespaces; they are
        // not attributes of the element.
        bool declaresDefault() const { return qualified == u"xmlns"; }
        // Colon 5 with that start means the prefix is exactly xmlns: "xmlns:tns" declares tns,
        // while "xmlnsx:a" has its colon at 6 and is an ordinary prefixed attribute.
        bool declaresPrefix() const { return colon == 5 && qualified.startsWith(u"xmlns:"); }
    };

    // Reading past the end gives NUL, which no test here accepts, so lookahead such as at(i_ + 2)
    // needs no bounds check.
    char16_t at(qsizetype k) const { return k < n_ ? s_[k].unicode() : u'\0'; }
    bool isBlank(qsizetype k) const
    {
        const char16_t c = at(k);
        // A carriage return is not a blank, and text and attribute values refuse it too, so line
        // ends must be bare newlines.
        return c == u' ' || c == u'\t' || c == u'\n';
    }
    void skipBlanks()
    {
        while (isBlank(i_))
            ++i_;
    }
    bool startsWith(QLatin1StringView word) const
    {
        return n_ - i_ >= word.size() && QStringView(s_ + i_, word.size()) == word;
    }

    bool declaration();
    bool name(QStringView* qualified, qsizetype* colon);
    bool nameAndEquals(QStringView* qualified, qsizetype* colon);
    bool reference(QString& out);
    bool runAndReference(QString& out, qsizetype& run);
    bool attributeValue(QString& out);
    bool text(QString& out);
    bool startTag(XmlElement* parent, std::unique_ptr<XmlElement>& element, bool* empty);

    const QChar* s_;
    qsizetype n_;
    qsizetype i_ = 0;
    const XmlLimits& limits_;
};

// <?xml version="1.0" encoding="UTF-8"?>, the encoding optional.
bool PlainReader::declaration()
{
    // Skips "<?xml", which read() has found at the very start followed by a blank.
    i_ += 5;
    bool first = true;
    for (;;) {
        const qsizetype before = i_;
        skipBlanks();
        if (startsWith(QLatin1StringView("?>"))) {
            i_ += 2;
            // "<?xml ?>" fails, because first is still true when no version was given.
            return !first;
        }
        // Pseudo-attributes must be separated by blanks: version="1.0"encoding="UTF-8" fails here.
        if (i_ == before)
            return false;
        QStringView key;
        qsizetype colon = -1;
        if (!nameAndEquals(&key, &colon))
            return false;
        const char16_t quote = at(i_);
        if (quote != u'"' && quote != u'\'')
            return false;
        const qsizetype start = ++i_;
        while (i_ < n_ && at(i_) != quote)
            ++i_;
        if (i_ >= n_)
            return false;
        const QStringView value(s_ + start, i_ - start);
        ++i_;
        if (first) {
            if (key != u"version" || value != u"1.0")
                return false;
            first = false;
        } else if (key != u"encoding" || value.compare(u"UTF-8", Qt::CaseInsensitive) != 0) {
            return false;
        }
    }
}

// An ASCII name with at most one colon, which is neither first nor last.
bool PlainReader::name(QStringView* qualified, qsizetype* colon)
{
    // "soap:Body" gives colon 4. A colon not followed by a name start ends the name before it, so
    // "a:" leaves "a" with colon -1; a second colon also ends the name.
    const qsizetype start = i_;
    *colon = -1;
    if (!IsNameStart(at(i_)))
        return false;
    ++i_;
    for (;;) {
        const char16_t c = at(i_);
        if (IsNameChar(c)) {
            ++i_;
        } else if (c == u':' && *colon < 0 && IsNameStart(at(i_ + 1))) {
            *colon = i_ - start;
            ++i_;
        } else {
            break;
        }
    }
    *qualified = QStringView(s_ + start, i_ - start);
    return true;
}

// An attribute's name and its '=', blanks around it allowed.
bool PlainReader::nameAndEquals(QStringView* qualified, qsizetype* colon)
{
    if (!name(qualified, colon))
        return false;
    skipBlanks();
    if (at(i_) != u'=')
        return false;
    ++i_;
    skipBlanks();
    return true;
}

// At '&': a predefined entity or a character reference, appended to OUT.
bool PlainReader::reference(QString& out)
{
    // ';' must come within eleven characters of '&', so the reference body is at most ten
    // characters, enough for "#x10FFFF".
    qsizetype semi = i_ + 1;
    while (semi < n_ && semi - i_ <= 10 && at(semi) != u';')
        ++semi;
    // Past the end at() gives NUL, so an unterminated reference fails here.
    if (at(semi) != u';')
        return false;
    const QStringView ref(s_ + i_ + 1, semi - i_ - 1);
    if (ref == u"lt")
        out += QLatin1Char('<');
    else if (ref == u"gt")
        out += QLatin1Char('>');
    else if (ref == u"amp")
        out += QLatin1Char('&');
    else if (ref == u"quot")
        out += QLatin1Char('"');
    else if (ref == u"apos")
        out += QLatin1Char('\'');
    else if (ref.size() >= 2 && ref[0] == u'#') {
        // Only a lowercase 'x' marks hex: "&#X41;" fails.
        const bool hex = ref[1] == u'x';
        const QStringView digits = ref.mid(hex ? 2 : 1);
        if (digits.isEmpty())
            return false;
        char32_t code = 0;
        for (const QChar d : digits) {
            const char16_t c = d.unicode();
            int v;
            if (c >= u'0' && c <= u'9')
                v = c - u'0';
            else if (hex && c >= u'a' && c <= u'f')
                v = c - u'a' + 10;
            else if (hex && c >= u'A' && c <= u'F')
                v = c - u'A' + 10;
            else
                return false;
            code = code * (hex ? 16 : 10) + char32_t(v);
            // Checked after every digit, so code never exceeds 0x10FFFF before the next multiply
            // and cannot wrap; "&#65;" gives 65, the letter 'A'.
            if (code > 0x10FFFF)
                return false;
        }
        if (!IsXmlChar(code))
            return false;
        // Above the BMP the code is stored as a surrogate pair: "&#x1F600;" gives U+D83D U+DE00.
        if (code > 0xFFFF) {
            out += QChar(QChar::highSurrogate(code));
            out += QChar(QChar::lowSurrogate(code));
        } else {
            out += QChar(char16_t(code));
        }
    } else {
        return false;
    }
    // i_ moves past ';' only on success; every failure above fails the whole read.
    i_ = semi + 1;
    return true;
}

// At '&' in a run of characters that began at RUN: the run so far and the
// reference go to OUT, and the next run begins after the reference.
bool PlainReader::runAndReference(QString& out, qsizetype& run)
{
    // The plain run is copied in one append instead of one character at a time.
    out.append(s_ + run, i_ - run);
    if (!reference(out))
        return false;
    run = i_;
    return true;
}

// A quoted attribute value without blanks other than spaces (the reader
// would turn them into spaces).
bool PlainReader::attributeValue(QString& out)
{
    const char16_t quote = at(i_);
    if (quote != u'"' && quote != u'\'')
        return false;
    qsizetype run = ++i_;
    // An empty value, as in xmlns="", is an empty rather than a null string; startTag relies on
    // that to put an element in no namespace.
    out = QStringLiteral("");
    for (;;) {
        if (i_ >= n_)
            return false;
        const char16_t c = at(i_);
        if (c == quote)
            break;
        if (c == u'&') {
            if (!runAndReference(out, run))
                return false;
            continue;
        }
        // U+FFFE and U+FFFF are refused, as are controls and '<'; a '>' is accepted.
        if (c < 0x20 || c == u'<' || c >= 0xFFFE)
            return false;
        ++i_;
    }
    out.append(s_ + run, i_ - run);
    ++i_;
    return true;
}

// Character data up to the next '<', appended to OUT.
bool PlainReader::text(QString& out)
{
    qsizetype run = i_;
    while (i_ < n_) {
        const char16_t c = at(i_);
        // Common characters only advance the index; they are copied later in one run.
        if (c >= 0x20 && c < 0xFFFE && c != u'<' && c != u'&' && c != u']') {
            ++i_;
            continue;
        }
        if (c == u'<')
            break;
        if (c == u'&') {
            if (!runAndReference(out, run))
                return false;
            continue;
        }
        if (c == u']') {
            // "]]>" is forbidden in character data, while a lone ']' or "]]" not followed by '>'
            // passes.
            if (at(i_ + 1) == u']' && at(i_ + 2) == u'>')
                return false;
            ++i_;
            continue;
        }
        if (c != u'\t' && c != u'\n')
            return false;  // a carriage return, another control, U+FFFE or U+FFFF
        ++i_;
    }
    // Text between child elements appends to the same string, so "<a>x<b/>y</a>" gives a the text
    // "xy".
    if (i_ > run)
        out.append(s_ + run, i_ - run);
    return true;
}

// After '<': the element's name, attributes and namespace declarations,
// up to and including '>' or "/>".
bool PlainReader::startTag(XmlElement* parent, std::unique_ptr<XmlElement>& element, bool* empty)
{
    QStringView qualified;
    qsizetype colon = -1;
    if (!name(&qualified, &colon))
        return false;
    // Attributes are first collected as written, because declarations anywhere in the tag apply to
    // the element's own name and to every attribute: <a:x b:y="1" xmlns:a="u" xmlns:b="v"/>
    // resolves.
    QVarLengthArray<Written, 8> written;
    *empty = false;
    for (;;) {
        const qsizetype before = i_;
        skipBlanks();
        if (at(i_) == u'>') {
            ++i_;
            break;
        }
        if (at(i_) == u'/' && at(i_ + 1) == u'>') {
            i_ += 2;
            *empty = true;
            break;
        }
        // A blank must separate attributes: <a x="1"y="2"> fails.
        if (i_ == before)
            return false;
        Written a;
        if (!nameAndEquals(&a.qualified, &a.colon) || !attributeValue(a.value))
            return false;
        // Duplicates are first refused by written name; equal expanded names under different
        // prefixes are caught below.
        for (const Written& other : written)
            if (other.qualified == a.qualified)
                return false;
        written.append(std::move(a));
    }

    auto e = std::make_unique<XmlElement>();
    // Set before any prefix is resolved, because resolvePrefix climbs the parent chain; the
    // element joins its parent's children only in read().
    e->parent = parent;
    for (const Written& a : written) {
        if (!a.declaresDefault() && !a.declaresPrefix())
            continue;
        if (a.value == kXmlNamespace || a.value == kXmlnsNamespace)
            return false;
        if (a.declaresDefault()) {
            e->declarations.append({QString(), a.value});
        } else {
            const QStringView prefix = a.qualified.mid(6);
            // A prefix may not be undeclared with an empty value, and the xml and xmlns prefixes
            // may not be declared.
            if (a.value.isEmpty() || prefix == u"xml" || prefix == u"xmlns")
                return false;
            e->declarations.append({prefix.toString(), a.value});
        }
    }
    const QStringView prefix = colon < 0 ? QStringView(u"") : qualified.left(colon);
    // An element's name may not use the xmlns prefix.
    if (prefix == u"xmlns")
        return false;
    e->prefix = prefix.toString();
    // With colon -1, mid(0) keeps the whole name.
    e->name = qualified.mid(colon + 1).toString();
    // The search stops at the nearest element with a default declaration, because ns turns
    // non-null there; xmlns="" yields an empty, non-null ns.
    if (prefix.isEmpty()) {
        // The default namespace in scope; none at all is a null namespace.
        for (const XmlElement* at = e.get(); at && e->ns.isNull(); at = at->parent)
            for (const XmlNamespace& d : at->declarations)
                if (d.prefix.isEmpty())
                    e->ns = d.uri;
    } else {
        e->ns = e->resolvePrefix(e->prefix);
        // An undeclared element prefix fails the read.
        if (e->ns.isNull())
            return false;
    }
    for (const Written& a : written) {
        if (a.declaresDefault() || a.declaresPrefix())
            continue;
        XmlAttribute attribute;
        if (a.colon >= 0) {
            // Only prefixed attributes take a namespace; the default declaration never applies to
            // attributes.
            attribute.ns = e->resolvePrefix(a.qualified.left(a.colon).toString());
            if (attribute.ns.isNull())
                return false;
        }
        attribute.name = a.qualified.mid(a.colon + 1).toString();
        attribute.qualified = a.qualified.toString();
        attribute.value = a.value;
        // Two attributes with the same local name and namespace URI under different prefixes fail
        // here.
        for (const XmlAttribute& other : std::as_const(e->attributes))
            if (other.name == attribute.name && other.ns == attribute.ns)
                return false;
        e->attributes.append(std::move(attribute));
    }
    element = std::move(e);
    return true;
}

bool PlainReader::read(XmlDocument& doc)
{
    // Only "<?xml" followed by a blank at the very start is a declaration; "<?xml-stylesheet" or a
    // "<?" later is refused by the test below.
    if (startsWith(QLatin1StringView("<?xml")) && isBlank(5) && !declaration())
        return false;
    // Blanks before the root are allowed, but any other text outside the root fails, since there
    // is no open element to take it.
    skipBlanks();
    std::unique_ptr<XmlElement> root;
    XmlElement* current = nullptr;
    int depth = 0;
    qsizetype elements = 0;
    while (i_ < n_) {
        if (at(i_) != u'<') {
            if (!current || !text(current->text))
                return false;
            continue;
        }
        const char16_t next = at(i_ + 1);
        if (next == u'/') {
            if (!current)
                return false;
            i_ += 2;
            QStringView qualified;
            qsizetype colon = -1;
            if (!name(&qualified, &colon))
                return false;
            // The end tag must repeat the start tag's prefix and name as written; matching
            // namespaces under another prefix do not count.
            const bool same = colon < 0 ? current->prefix.isEmpty() && qualified == current->name
                                        : qualified.left(colon) == current->prefix
                                              && qualified.mid(colon + 1) == current->name;
            if (!same)
                return false;
            skipBlanks();
            if (at(i_) != u'>')
                return false;
            ++i_;
            --depth;
            current = current->parent;
            // Closing the root ends the loop; only blanks may follow it.
            if (!current)
                break;
            continue;
        }
        if (next == u'!' || next == u'?' || (!current && root))
            return false;
        // Both limits count the element before it is built; an empty element gives its depth back
        // at once.
        if (++depth > limits_.maxDepth || ++elements > limits_.maxElements)
            return false;
        ++i_;
        std::unique_ptr<XmlElement> e;
        bool empty = false;
        if (!startTag(current, e, &empty))
            return false;
        XmlElement* raw = e.get();
        if (current)
            current->children.push_back(std::move(e));
        else
            root = std::move(e);
        // An empty element never becomes current, and an empty root ends the document.
        if (empty) {
            --depth;
            if (!current)
                break;
        } else {
            current = raw;
        }
    }
    // Text ending with open elements fails: "<a><b></b>" leaves current at a.
    if (current || !root)
        return false;
    skipBlanks();
    if (i_ != n_)
        return false;
    // The tree is handed over only on success; ReadPlainXmlTree cleared doc.root beforehand, so a
    // failed read leaves it empty.
    doc.root = std::move(root);
    return true;
}

} // namespace

bool ReadPlainXmlTree(const QByteArray& data, XmlDocument& doc, const XmlLimits& limits)
{
    doc.root.reset();
    // The size limit counts bytes before decoding; a UTF-8 byte order mark is refused.
    if (data.size() > limits.maxBytes || data.startsWith("\xEF\xBB\xBF"))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(data);
    // Invalid UTF-8 fails the read instead of being replaced.
    if (decoder.hasError())
        return false;
    return PlainReader(text, limits).read(doc);
}

} // namespace verbolo
