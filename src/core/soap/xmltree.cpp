/*
 * Holds the element tree's lookups, the Qt-based reader that builds the tree, and the escaping
 * used to put text back into XML. ReadXmlTree streams the document through QXmlStreamReader with
 * namespace processing on, keeping a pointer to the open element: each start tag becomes a child
 * owned by that element, each end tag climbs back through the parent pointer, and character data
 * is appended to the open element's text. Prefix resolution later walks the same parent pointers,
 * searching the declarations kept on each element from the innermost outward.
 */
#include "core/soap/xmltree.h"

#include <QXmlStreamReader>

namespace verbolo {

// Both the local name and the namespace URI must be equal; a null and an empty URI compare equal
// as QStrings.
const XmlAttribute* XmlElement::attribute(const QString& localName, const QString& nsUri) const
{
    for (const XmlAttribute& a : attributes)
        if (a.name == localName && a.ns == nsUri)
            return &a;
    return nullptr;
}

// Ignores namespaces and returns the first attribute with that local name in document order.
const XmlAttribute* XmlElement::anyAttribute(const QString& localName) const
{
    for (const XmlAttribute& a : attributes)
        if (a.name == localName)
            return &a;
    return nullptr;
}

// A null NSURI matches a child in any namespace. Only direct children are searched, and the first
// match wins.
const XmlElement* XmlElement::child(const QString& localName, const QString* nsUri) const
{
    for (const auto& c : children)
        if (c->name == localName && (!nsUri || c->ns == *nsUri))
            return c.get();
    return nullptr;
}

// The xml prefix is bound by XML itself and never declared, so it is answered first. The innermost
// declaration wins because the search starts here. An undeclared empty prefix gives an empty
// string, meaning no namespace, while an undeclared other prefix gives a null string, which
// callers read as unresolved.
QString XmlElement::resolvePrefix(const QString& p) const
{
    if (p == QLatin1String("xml"))
        return QStringLiteral("http://www.w3.org/XML/1998/namespace");
    for (const XmlElement* e = this; e; e = e->parent)
        for (const XmlNamespace& d : e->declarations)
            if (d.prefix == p)
                return d.uri.isNull() ? QStringLiteral("") : d.uri;
    return p.isEmpty() ? QStringLiteral("") : QString();
}

// Splits at the first colon: "xsd:string" gives prefix "xsd" and local "string", and "string" uses
// the empty prefix. Returns false for an unknown prefix or an empty local part, as in "xsd:"; both
// outputs are written either way.
bool XmlElement::resolveQName(const QString& qname, QString* nsUri, QString* local) const
{
    const QString trimmed = qname.trimmed();
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    const QString p = colon < 0 ? QString() : trimmed.left(colon);
    *local = colon < 0 ? trimmed : trimmed.mid(colon + 1);
    *nsUri = resolvePrefix(p);
    return !nsUri->isNull() && !local->isEmpty();
}

bool ReadXmlTree(const QByteArray& data, XmlDocument& doc, QString* error, const XmlLimits& limits)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // The size limit is checked before any parsing work.
    if (data.size() > limits.maxBytes)
        return fail(QStringLiteral("the document is larger than %1 bytes").arg(limits.maxBytes));

    // Clearing first matters because the root test below would otherwise mistake an earlier
    // document's root for a second root element.
    doc.root.reset();
    QXmlStreamReader reader(data);
    reader.setNamespaceProcessing(true);
    XmlElement* current = nullptr;
    int depth = 0;
    qsizetype elements = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        // Any document type declaration or unresolved entity reference ends the read, with its
        // line in the message.
        case QXmlStreamReader::DTD:
            return fail(QStringLiteral("document type declarations are not accepted (line %1)")
                            .arg(reader.lineNumber()));
        case QXmlStreamReader::EntityReference:
            return fail(QStringLiteral("entity references are not accepted (line %1)").arg(reader.lineNumber()));
        case QXmlStreamReader::StartElement: {
            // Both limits are checked before the element is built, so the first element past
            // either limit fails the read.
            if (++depth > limits.maxDepth)
                return fail(QStringLiteral("elements are nested more than %1 deep").arg(limits.maxDepth));
            if (++elements > limits.maxElements)
                return fail(QStringLiteral("the document has more than %1 elements").arg(limits.maxElements));
            auto e = std::make_unique<XmlElement>();
            e->ns = reader.namespaceUri().toString();
            e->name = reader.name().toString();
            e->prefix = reader.prefix().toString();
            for (const QXmlStreamAttribute& a : reader.attributes())
                e->attributes.append({a.namespaceUri().toString(), a.name().toString(),
                                      a.qualifiedName().toString(), a.value().toString()});
            for (const QXmlStreamNamespaceDeclaration& d : reader.namespaceDeclarations())
                e->declarations.append({d.prefix().toString(), d.namespaceUri().toString()});
            // The raw pointer is taken before ownership moves into the parent or the document,
            // after which e is empty.
            XmlElement* raw = e.get();
            if (current) {
                e->parent = current;
                current->children.push_back(std::move(e));
            } else if (!doc.root) {
                doc.root = std::move(e);
            } else {
                return fail(QStringLiteral("more than one root element"));
            }
            current = raw;
            break;
        }
        case QXmlStreamReader::EndElement:
            // After the root closes, current becomes null: character data after the root is
            // dropped and a further start tag takes the second-root branch.
            --depth;
            if (current)
                current = current->parent;
            break;
        case QXmlStreamReader::Characters:
            // Text is concatenated around child elements, so "<a>x<b/>y</a>" gives a the text
            // "xy".
            if (current)
                current->text += reader.text();
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        // The reader's message may end in a full stop of its own; the
        // position follows within the same sentence.
        QString what = reader.errorString().trimmed();
        while (what.endsWith(QLatin1Char('.')))
            what.chop(1);
        return fail(QStringLiteral("%1 (line %2, column %3)")
                        .arg(what, QString::number(reader.lineNumber()), QString::number(reader.columnNumber())));
    }
    // Input holding no element at all fails here instead of returning a null root.
    if (!doc.root)
        return fail(QStringLiteral("the document is empty"));
    return true;
}

// Escapes for element text and double-quoted attribute values alike. A carriage return becomes a
// character reference so that end-of-line handling does not turn it into a newline; tab and
// newline pass as they are. Other controls, U+FFFE, U+FFFF and unpaired surrogate halves become
// '?', since XML 1.0 does not allow them in a document.
QString XmlEscape(const QString& text)
{
    QString out;
    // The reservation only assumes few escapes; QString grows further as needed.
    out.reserve(text.size() + text.size() / 16 + 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        switch (u) {
        case u'&': out += QLatin1String("&amp;"); continue;
        case u'<': out += QLatin1String("&lt;"); continue;
        case u'>': out += QLatin1String("&gt;"); continue;
        case u'"': out += QLatin1String("&quot;"); continue;
        case u'\r': out += QLatin1String("&#13;"); continue;
        case u'\t':
        case u'\n': out += c; continue;
        default: break;
        }
        if (u < 0x20 || u == 0xFFFE || u == 0xFFFF) {
            out += QLatin1Char('?');
        } else if (c.isHighSurrogate()) {
            // A valid pair is copied whole and its low half skipped; a high half at the end of the
            // text or before another character becomes '?'.
            if (i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                out += c;
                out += text.at(++i);
            } else {
                out += QLatin1Char('?');
            }
        } else if (c.isLowSurrogate()) {
            out += QLatin1Char('?');
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace verbolo
