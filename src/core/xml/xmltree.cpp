/*
 * Builds an element tree from QXmlStreamReader events, answers lookups on that tree, and escapes
 * text for writing XML. ReadXmlTree keeps a pointer to the open element. Each start tag becomes
 * its child (or the root) and then the new open element, and each end tag moves back to the
 * parent. Every failure leaves through one exit that records the kind and the reader's position
 * and drops the partial tree. XmlEscape works apart from the reader.
 */
#include "core/xml/xmltree.h"

#include <QXmlStreamReader>

namespace verbolo {

const XmlAttribute* XmlElement::attribute(const QString& localName, const QString& nsUri) const
{
    for (const XmlAttribute& a : attributes)
        if (a.name == localName && a.ns == nsUri)
            return &a;
    return nullptr;
}

const XmlAttribute* XmlElement::anyAttribute(const QString& localName) const
{
    for (const XmlAttribute& a : attributes)
        if (a.name == localName)
            return &a;
    return nullptr;
}

// A null NSURI skips the namespace test, so the first direct child with the local name wins
// whatever its namespace.
const XmlElement* XmlElement::child(const QString& localName, const QString* nsUri) const
{
    for (const auto& c : children)
        if (c->name == localName && (!nsUri || c->ns == *nsUri))
            return c.get();
    return nullptr;
}

// Walks from this element out through its ancestors, so the nearest declaration of P wins; the xml
// prefix is bound without any declaration.
QString XmlElement::resolvePrefix(const QString& p) const
{
    if (p == QLatin1String("xml"))
        return QStringLiteral("http://www.w3.org/XML/1998/namespace");
    for (const XmlElement* e = this; e; e = e->parent)
        for (const XmlNamespace& d : e->declarations)
            if (d.prefix == p)
                return d.uri.isNull() ? QStringLiteral("") : d.uri;
    // Undeclared: the default prefix means no namespace (empty), any other prefix is unknown
    // (null), which resolveQName reports as failure.
    return p.isEmpty() ? QStringLiteral("") : QString();
}

// Splits the trimmed name at its first colon: " ns1:item " gives prefix ns1 and local "item",
// while "item" looks up the default namespace. False when the prefix is not in scope or nothing
// follows the colon, as in "ns1:". Both outputs are written either way.
bool XmlElement::resolveQName(const QString& qname, QString* nsUri, QString* local) const
{
    const QString trimmed = qname.trimmed();
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    const QString p = colon < 0 ? QString() : trimmed.left(colon);
    *local = colon < 0 ? trimmed : trimmed.mid(colon + 1);
    *nsUri = resolvePrefix(p);
    return !nsUri->isNull() && !local->isEmpty();
}

QString XmlReadError::describe() const
{
    switch (kind) {
    case Kind::TooLarge:
        return QStringLiteral("the document is larger than %1 bytes").arg(limits.maxBytes);
    case Kind::DocumentType:
        return QStringLiteral("document type declarations are not accepted (line %1)").arg(line);
    case Kind::Entity:
        return QStringLiteral("entity references are not accepted (line %1)").arg(line);
    case Kind::TooDeep:
        return QStringLiteral("elements are nested more than %1 deep").arg(limits.maxDepth);
    case Kind::TooManyElements:
        return QStringLiteral("the document has more than %1 elements").arg(limits.maxElements);
    case Kind::SecondRoot:
        return QStringLiteral("more than one root element");
    case Kind::Malformed: {
        // The reader's words may end in a full stop of their own; the
        // position follows within the same sentence.
        QString what = detail.trimmed();
        while (what.endsWith(QLatin1Char('.')))
            what.chop(1);
        return QStringLiteral("%1 (line %2, column %3)").arg(what, QString::number(line), QString::number(column));
    }
    case Kind::Empty:
        return QStringLiteral("the document is empty");
    }
    return detail;
}

bool ReadXmlTree(const QByteArray& data, XmlDocument& doc, XmlReadError* error, const XmlLimits& limits)
{
    // Cleared first, so DOC never keeps a tree from an earlier read, even when this one fails
    // before parsing.
    doc.root.reset();
    // Checked on the raw bytes before parsing; a document of exactly maxBytes is still read.
    if (data.size() > limits.maxBytes) {
        if (error)
            *error = {XmlReadError::Kind::TooLarge, QString(), 0, 0, limits};
        return false;
    }
    QXmlStreamReader reader(data);
    reader.setNamespaceProcessing(true);
    // Records the kind with the reader's current line and column, and drops the part of the tree
    // built so far, so a caller never sees half a document.
    auto fail = [&](XmlReadError::Kind kind, const QString& detail = QString()) {
        if (error)
            *error = {kind, detail, reader.lineNumber(), reader.columnNumber(), limits};
        doc.root.reset();
        return false;
    };
    XmlElement* current = nullptr;
    int depth = 0;
    qsizetype elements = 0;
    // atEnd also turns true on a reader error, so the loop stops there and the error is checked
    // after it.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return fail(XmlReadError::Kind::DocumentType);
        case QXmlStreamReader::EntityReference:
            return fail(XmlReadError::Kind::Entity, reader.name().toString());
        case QXmlStreamReader::StartElement: {
            // Depth is checked before the element count, so a document past both limits reports
            // TooDeep; with maxDepth 128 the 129th nested start tag fails.
            if (++depth > limits.maxDepth)
                return fail(XmlReadError::Kind::TooDeep);
            if (++elements > limits.maxElements)
                return fail(XmlReadError::Kind::TooManyElements);
            auto e = std::make_unique<XmlElement>();
            e->ns = reader.namespaceUri().toString();
            e->name = reader.name().toString();
            e->prefix = reader.prefix().toString();
            for (const QXmlStreamAttribute& a : reader.attributes())
                e->attributes.append({a.namespaceUri().toString(), a.name().toString(),
                                      a.qualifiedName().toString(), a.value().toString()});
            for (const QXmlStreamNamespaceDeclaration& d : reader.namespaceDeclarations())
                e->declarations.append({d.prefix().toString(), d.namespaceUri().toString()});
            XmlElement* raw = e.get();
            if (current) {
                e->parent = current;
                current->children.push_back(std::move(e));
            } else if (!doc.root) {
                doc.root = std::move(e);
            } else {
                return fail(XmlReadError::Kind::SecondRoot);
            }
            current = raw;
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            if (current)
                current = current->parent;
            break;
        case QXmlStreamReader::Characters:
            // Only text directly inside the open element, joined across its children:
            // <a>x<b/>y</a> gives a the text "xy".
            if (current)
                current->text += reader.text();
            break;
        default:
            break;
        }
    }
    // Checked before Empty, so truncated input is reported as Malformed with the reader's words.
    if (reader.hasError())
        return fail(XmlReadError::Kind::Malformed, reader.errorString());
    if (!doc.root)
        return fail(XmlReadError::Kind::Empty);
    return true;
}

bool ReadXmlTree(const QByteArray& data, XmlDocument& doc, QString* error, const XmlLimits& limits)
{
    // On success ERROR is left untouched.
    XmlReadError e;
    if (ReadXmlTree(data, doc, &e, limits))
        return true;
    if (error)
        *error = e.describe();
    return false;
}

namespace {

// Whether C goes into the written text as it is: everything but the
// characters XML gives a meaning to, carriage returns, other controls below
// U+0020 (tabs and line feeds pass), U+FFFE, U+FFFF and surrogates (a pair
// is checked on its own).
bool PassesUnchanged(char16_t u)
{
    if (u >= 0x20) {
        // The apostrophe passes, since escaped text goes only into element content or
        // double-quoted attributes.
        if (u < 0x80)
            return u != u'&' && u != u'<' && u != u'>' && u != u'"';
        // Both surrogate halves stop here; XmlEscape then keeps a complete pair and replaces a
        // lone half.
        return (u < 0xD800 || u > 0xDFFF) && u != 0xFFFE && u != 0xFFFF;
    }
    return u == u'\t' || u == u'\n';
}

} // namespace

// Runs of characters that pass unchanged are copied in one go.
QString XmlEscape(const QString& text, bool asciiOnly)
{
    QString out;
    // Leaves room for references: a 160-character text reserves 178.
    out.reserve(text.size() + text.size() / 16 + 8);
    const QChar* data = text.constData();
    const qsizetype n = text.size();
    qsizetype run = 0;  // start of the run not yet copied
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = data[i].unicode();
        // With ASCIIONLY every character past U+007E, U+007F included, leaves the run and is
        // written as a reference below.
        if (PassesUnchanged(u) && !(asciiOnly && u > 0x7E))
            continue;
        // Copies the pending run up to the current character; RUN then points past it.
        out.append(data + run, i - run);
        run = i + 1;
        switch (u) {
        case u'&': out += QLatin1String("&amp;"); continue;
        case u'<': out += QLatin1String("&lt;"); continue;
        case u'>': out += QLatin1String("&gt;"); continue;
        case u'"': out += QLatin1String("&quot;"); continue;
        case u'\r': out += QLatin1String("&#13;"); continue;
        default: break;
        }
        // A high half followed by a low half is one character, kept as both units or, with
        // ASCIIONLY, written as one reference: U+1F600 becomes &#x1F600;.
        if (QChar::isHighSurrogate(u) && i + 1 < n && data[i + 1].isLowSurrogate()) {
            if (asciiOnly)
                out += QStringLiteral("&#x%1;").arg(QString::number(QChar::surrogateToUcs4(u, data[i + 1].unicode()), 16).toUpper());
            else
                out.append(data + i, 2);
            // Skips the low half too, so the next run starts after the pair.
            run = ++i + 1;
        } else if (asciiOnly && PassesUnchanged(u)) {
            out += QStringLiteral("&#x%1;").arg(QString::number(u, 16).toUpper());
        } else {
            out += QLatin1Char('?');  // another control, U+FFFE, U+FFFF or a lone surrogate half
        }
    }
    // The last run, the whole text when nothing needed escaping.
    out.append(data + run, n - run);
    return out;
}

} // namespace verbolo
