/*
 * Parses a SOAP 1.1 RPC request into a tree of SoapNode values and picks out the operation
 * element. read() walks QXmlStreamReader tokens with a stack of pointers into the tree it is
 * building, enforces depth and element limits, then checks the envelope, its header entries and
 * its body. resolve() follows href="#id" references among the body's top-level children, and
 * stringParameter() uses it to fetch one string argument and check its xsi attributes. Every
 * rejection is a thrown SoapFault, most of them with code Client.
 */
#include "service/soaprequest.h"

#include <QXmlStreamReader>

namespace verbolo::service {

namespace {

// These limits bound the memory and work of one request; crossing either is a Client fault.
constexpr int MaxDepth = 40;
constexpr int MaxElements = 20000;

// All three schema namespace versions are accepted alike, so an xsi:type written against any of
// them is read the same way.
bool IsSchemaNamespace(const QString& ns)
{
    return ns == u"http://www.w3.org/2001/XMLSchema" || ns == u"http://www.w3.org/2000/10/XMLSchema"
        || ns == u"http://www.w3.org/1999/XMLSchema";
}

bool IsSchemaInstanceNamespace(const QString& ns)
{
    return ns == u"http://www.w3.org/2001/XMLSchema-instance"
        || ns == u"http://www.w3.org/2000/10/XMLSchema-instance"
        || ns == u"http://www.w3.org/1999/XMLSchema-instance";
}

// [[noreturn]] lets callers use it where a value would otherwise have to be returned, as at the
// end of resolve.
[[noreturn]] void ClientFault(const QString& text)
{
    throw SoapFault(QStringLiteral("Client"), text);
}

} // namespace

// Matches on local name only, ignoring the attribute's namespace, and returns the first match; an
// absent attribute and an empty one both give an empty string.
QString SoapNode::attribute(const QString& localName) const
{
    for (const QXmlStreamAttribute& a : attributes) {
        if (a.name() == localName)
            return a.value().toString();
    }
    return {};
}

// Returns the first child with that local name, whatever its namespace.
const SoapNode* SoapNode::child(const QString& localName) const
{
    for (const SoapNode& c : children) {
        if (c.name == localName)
            return &c;
    }
    return nullptr;
}

QPair<QString, QString> SoapNode::resolveQName(const QString& qname) const
{
    // With no colon, colon is -1, so the prefix is empty (the default namespace) and mid(0) keeps
    // the whole name; "xsd:string" gives the URI bound to xsd and "string", and an unbound prefix
    // gives an empty namespace.
    const qsizetype colon = qname.indexOf(u':');
    const QString prefix = colon < 0 ? QString() : qname.left(colon).trimmed();
    return {prefixes.value(prefix), qname.mid(colon + 1).trimmed()};
}

SoapRequest SoapRequest::read(const QByteArray& xml)
{
    // Checked before parsing so that an empty POST gets a plainer message than the reader's
    // premature-end error.
    if (xml.trimmed().isEmpty())
        ClientFault(QStringLiteral("The request has no SOAP envelope: its body is empty."));
    QXmlStreamReader r(xml);
    SoapNode root;
    bool haveRoot = false;
    // Pointers on the stack stay valid because only the innermost open node gets new children;
    // emplace_back may move that node's earlier children, but those are already closed and off the
    // stack.
    std::vector<SoapNode*> stack;
    int elements = 0;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        // Refusing the DTD token stops the document before any entity it declares could be used.
        case QXmlStreamReader::DTD:
            ClientFault(QStringLiteral("The request contains a document type declaration, which is not accepted."));
        // Entity references the reader could not resolve itself are rejected rather than dropped.
        case QXmlStreamReader::EntityReference:
            ClientFault(QStringLiteral("The request uses the undeclared entity &%1;.").arg(r.name()));
        case QXmlStreamReader::StartElement: {
            if (++elements > MaxElements)
                ClientFault(QStringLiteral("The request has too many elements."));
            // The stack holds the open ancestors, so with MaxDepth 40 the 41st nested element is
            // refused.
            if (int(stack.size()) >= MaxDepth)
                ClientFault(QStringLiteral("The request's elements are nested too deeply."));
            SoapNode* node;
            if (stack.empty()) {
                if (haveRoot)
                    ClientFault(QStringLiteral("The request has more than one root element."));
                haveRoot = true;
                node = &root;
            } else {
                stack.back()->children.emplace_back();
                node = &stack.back()->children.back();
                // Each child starts with a copy of its parent's prefix map, and its own
                // declarations then override entries, following XML namespace scoping.
                node->prefixes = stack.back()->prefixes;
            }
            for (const QXmlStreamNamespaceDeclaration& d : r.namespaceDeclarations())
                node->prefixes.insert(d.prefix().toString(), d.namespaceUri().toString());
            node->ns = r.namespaceUri().toString();
            node->name = r.name().toString();
            node->attributes = r.attributes();
            stack.push_back(node);
            break;
        }
        case QXmlStreamReader::EndElement:
            stack.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Text outside any element is dropped; text pieces split by comments or CDATA sections
            // are joined into one string.
            if (!stack.empty())
                stack.back()->text += r.text();
            break;
        default:
            break;
        }
    }
    // Checked after the loop because readNext makes atEnd true once an error occurs.
    if (r.hasError())
        ClientFault(QStringLiteral("The request is not well-formed XML: %1 (line %2, column %3).")
                        .arg(r.errorString())
                        .arg(r.lineNumber())
                        .arg(r.columnNumber()));
    // A root that is not the SOAP 1.1 Envelope, a SOAP 1.2 one included, is answered with
    // VersionMismatch.
    if (root.ns != soap::EnvelopeNs || root.name != u"Envelope")
        throw SoapFault(QStringLiteral("VersionMismatch"),
                        QStringLiteral("The request is not a SOAP 1.1 envelope (its root element is {%1}%2).")
                            .arg(root.ns, root.name));
    const SoapNode* body = nullptr;
    for (const SoapNode& c : root.children) {
        if (c.ns == soap::EnvelopeNs && c.name == u"Header") {
            for (const SoapNode& h : c.children) {
                const QString mu = h.attribute(QStringLiteral("mustUnderstand")).trimmed();
                // Any header entry with mustUnderstand 1 or true is refused because no header is
                // processed here; other entries are ignored.
                if (mu == u"1" || mu == u"true")
                    throw SoapFault(QStringLiteral("MustUnderstand"),
                                    QStringLiteral("The header entry %1 is not understood by this service.").arg(h.name));
            }
        } else if (c.ns == soap::EnvelopeNs && c.name == u"Body") {
            // If several Body elements appear, the last one is used.
            body = &c;
        }
    }
    if (!body)
        ClientFault(QStringLiteral("The SOAP envelope has no Body."));
    SoapRequest req;
    req.m_body = *body;
    // The call is the first element of the body that is not a referenced
    // value of another one (those carry an id) and not marked root="0".
    bool found = false;
    for (std::size_t i = 0; i < req.m_body.children.size(); ++i) {
        const SoapNode& c = req.m_body.children[i];
        if (c.attribute(QStringLiteral("id")).isEmpty() && c.attribute(QStringLiteral("root")).trimmed() != u"0") {
            // An index rather than a pointer is kept, so the SoapRequest returned by value still
            // refers into its own m_body.
            req.m_operation = i;
            found = true;
            break;
        }
    }
    if (!found)
        ClientFault(QStringLiteral("The SOAP body names no operation."));
    return req;
}

const SoapNode& SoapRequest::resolve(const SoapNode& node) const
{
    const SoapNode* n = &node;
    // At most 8 hrefs are followed; a chain that returns to an earlier element, or is longer than
    // 8, falls through to the fault after the loop.
    for (int hops = 0; hops < 8; ++hops) {
        const QString href = n->attribute(QStringLiteral("href")).trimmed();
        if (href.isEmpty())
            return *n;
        // Only same-document fragment references are accepted.
        if (!href.startsWith(u'#'))
            ClientFault(QStringLiteral("The reference \"%1\" points outside the request.").arg(href));
        const QString id = href.mid(1);
        const SoapNode* target = nullptr;
        // Only top-level children of the Body are searched, which is where SOAP encoding places
        // multi-reference values.
        for (const SoapNode& c : m_body.children) {
            if (c.attribute(QStringLiteral("id")).trimmed() == id) {
                target = &c;
                break;
            }
        }
        if (!target)
            ClientFault(QStringLiteral("The reference \"%1\" points at no element of the request.").arg(href));
        n = target;
    }
    ClientFault(QStringLiteral("The request's references go round in a circle."));
}

QString SoapRequest::stringParameter(const SoapNode& parent, const QString& parameter) const
{
    const SoapNode* p = parent.child(parameter);
    if (!p)
        ClientFault(QStringLiteral("The parameter %1 is missing.").arg(parameter));
    const SoapNode& value = resolve(*p);
    for (const QXmlStreamAttribute& a : value.attributes) {
        // Attributes outside the xsi namespaces are skipped, so an unqualified type or nil
        // attribute has no effect.
        if (!IsSchemaInstanceNamespace(a.namespaceUri().toString()))
            continue;
        if (a.name() == u"nil" || a.name() == u"null") {
            const QString v = a.value().trimmed().toString();
            // Only true or 1 count as nil; nil="false" leaves a normal string.
            if (v == u"true" || v == u"1")
                ClientFault(QStringLiteral("The parameter %1 is nil; it must be a string.").arg(parameter));
        } else if (a.name() == u"type") {
            const auto [ns, local] = value.resolveQName(a.value().toString());
            // xsd:string or soapenc:string passes; any other type, even one with local name string
            // in another namespace, is refused.
            if (!(local == u"string" && (IsSchemaNamespace(ns) || ns == soap::EncodingNs)))
                ClientFault(QStringLiteral("The parameter %1 must be a string, not %2.").arg(parameter, a.value()));
        }
    }
    // Checked after the attributes, so a structure with a non-string xsi:type is reported by its
    // type first.
    if (!value.children.empty())
        ClientFault(QStringLiteral("The parameter %1 must be a string, not a structure.").arg(parameter));
    // Text is returned untrimmed, and an element with no text yields an empty string rather than a
    // fault.
    return value.text;
}

} // namespace verbolo::service
