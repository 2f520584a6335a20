/*
 * Turns the raw body of a SOAP 1.1 RPC request into a checked request and reads its string
 * parameters. read parses the XML within limits() and turns each parse error kind into a Client
 * fault. It then checks that the root is a 1.1 Envelope, refuses header entries marked
 * mustUnderstand, finds the Body and picks the operation element. The request keeps the parsed
 * document and a pointer to the Body inside it. resolve and stringParameter later use that pointer
 * to follow href references among the Body's children.
 */
#include "service/soap/soaprequest.h"

namespace verbolo::service {

namespace {


bool IsSchemaNamespace(const QString& ns)
{
    // The three XML Schema namespace versions accepted for a string type: 2001, 2000/10 and 1999.
    return ns == u"http://www.w3.org/2001/XMLSchema" || ns == u"http://www.w3.org/2000/10/XMLSchema"
        || ns == u"http://www.w3.org/1999/XMLSchema";
}

bool IsSchemaInstanceNamespace(const QString& ns)
{
    return ns == u"http://www.w3.org/2001/XMLSchema-instance"
        || ns == u"http://www.w3.org/2000/10/XMLSchema-instance"
        || ns == u"http://www.w3.org/1999/XMLSchema-instance";
}

[[noreturn]] void ClientFault(const QString& text)
{
    // Being noreturn, it can stand where a return is needed, as at the end of resolve.
    throw SoapFault(QStringLiteral("Client"), text);
}

} // namespace

QString AttributeValue(const XmlElement& element, const QString& localName)
{
    // Matches by local name only, so root="0" and SOAP-ENC:root="0" are both found.
    const XmlAttribute* a = element.anyAttribute(localName);
    return a ? a->value : QString();
}

XmlLimits SoapRequest::limits()
{
    // At most 40 levels of nesting and 20000 elements; other limits keep XmlLimits' defaults.
    XmlLimits l;
    l.maxDepth = 40;
    l.maxElements = 20000;
    return l;
}

SoapRequest SoapRequest::read(const QByteArray& xml)
{
    // An empty or whitespace-only body gets its own message instead of a parse error.
    if (xml.trimmed().isEmpty())
        ClientFault(QStringLiteral("The request has no SOAP envelope: its body is empty."));
    SoapRequest req;
    XmlReadError error;
    if (!ReadXmlTree(xml, req.m_document, &error, limits())) {
        // Every case but Malformed throws, so none falls through; Malformed alone reaches the
        // general message with line and column.
        switch (error.kind) {
        case XmlReadError::Kind::TooLarge:
            ClientFault(QStringLiteral("The request is larger than %1 bytes.").arg(error.limits.maxBytes));
        case XmlReadError::Kind::DocumentType:
            ClientFault(QStringLiteral("The request contains a document type declaration, which is not accepted."));
        case XmlReadError::Kind::Entity:
            ClientFault(QStringLiteral("The request uses the undeclared entity &%1;.").arg(error.detail));
        case XmlReadError::Kind::TooDeep:
            ClientFault(QStringLiteral("The request's elements are nested too deeply."));
        case XmlReadError::Kind::TooManyElements:
            ClientFault(QStringLiteral("The request has too many elements."));
        case XmlReadError::Kind::SecondRoot:
            ClientFault(QStringLiteral("The request has more than one root element."));
        case XmlReadError::Kind::Empty:
            ClientFault(QStringLiteral("The request has no SOAP envelope: it holds no element."));
        case XmlReadError::Kind::Malformed:
            break;
        }
        ClientFault(QStringLiteral("The request is not well-formed XML: %1 (line %2, column %3).")
                        .arg(error.detail)
                        .arg(error.line)
                        .arg(error.column));
    }
    const XmlElement& root = *req.m_document.root;
    // A root in any other namespace, such as SOAP 1.2's, is a VersionMismatch fault rather than a
    // Client one.
    if (root.ns != soap::EnvelopeNs || root.name != u"Envelope")
        throw SoapFault(QStringLiteral("VersionMismatch"),
                        QStringLiteral("The request is not a SOAP 1.1 envelope (its root element is {%1}%2).")
                            .arg(root.ns, root.name));
    const XmlElement* body = nullptr;
    // Every child of the Envelope is visited; with several Body elements the last one is kept.
    for (const auto& c : root.children) {
        if (c->ns == soap::EnvelopeNs && c->name == u"Header") {
            for (const auto& h : c->children) {
                // Only Header's direct children are entries. A mustUnderstand of 1 or true, in any
                // namespace, refuses the request; " 1 " trims to 1.
                const QString mu = AttributeValue(*h, QStringLiteral("mustUnderstand")).trimmed();
                if (mu == u"1" || mu == u"true")
                    throw SoapFault(QStringLiteral("MustUnderstand"),
                                    QStringLiteral("The header entry %1 is not understood by this service.").arg(h->name));
            }
        } else if (c->ns == soap::EnvelopeNs && c->name == u"Body") {
            body = c.get();
        }
    }
    if (!body)
        ClientFault(QStringLiteral("The SOAP envelope has no Body."));
    req.m_body = body;
    // The call is the first element of the body that is not a referenced
    // value of another one (those carry an id) and not marked root="0".
    bool found = false;
    // A body holding <multiRef id="id0"/> followed by <op/> picks index 1; an element with
    // root="1" or no root attribute qualifies.
    for (std::size_t i = 0; i < body->children.size(); ++i) {
        const XmlElement& c = *body->children[i];
        if (AttributeValue(c, QStringLiteral("id")).isEmpty()
            && AttributeValue(c, QStringLiteral("root")).trimmed() != u"0") {
            req.m_operation = i;
            found = true;
            break;
        }
    }
    if (!found)
        ClientFault(QStringLiteral("The SOAP body names no operation."));
    return req;
}

const XmlElement& SoapRequest::resolve(const XmlElement& node) const
{
    const XmlElement* n = &node;
    // A chain of up to seven references is followed. At the eighth the circle fault is thrown,
    // even when the chain does not loop.
    for (int hops = 0; hops < 8; ++hops) {
        const QString href = AttributeValue(*n, QStringLiteral("href")).trimmed();
        if (href.isEmpty())
            return *n;
        if (!href.startsWith(u'#'))
            ClientFault(QStringLiteral("The reference \"%1\" points outside the request.").arg(href));
        // href="#a" gives the id "a"; ids are compared after trimming, among the Body's direct
        // children only, and the first match wins.
        const QString id = href.mid(1);
        const XmlElement* target = nullptr;
        for (const auto& c : m_body->children) {
            if (AttributeValue(*c, QStringLiteral("id")).trimmed() == id) {
                target = c.get();
                break;
            }
        }
        if (!target)
            ClientFault(QStringLiteral("The reference \"%1\" points at no element of the request.").arg(href));
        n = target;
    }
    ClientFault(QStringLiteral("The request's references go round in a circle."));
}

QString SoapRequest::stringParameter(const XmlElement& parent, const QString& parameter) const
{
    const XmlElement* p = parent.child(parameter);
    if (!p)
        ClientFault(QStringLiteral("The parameter %1 is missing.").arg(parameter));
    const XmlElement& value = resolve(*p);
    // Only attributes in one of the three schema-instance namespaces are checked; nil="false"
    // passes, nil="true" or "1" is a fault.
    for (const XmlAttribute& a : value.attributes) {
        if (!IsSchemaInstanceNamespace(a.ns))
            continue;
        if (a.name == u"nil" || a.name == u"null") {
            const QString v = a.value.trimmed();
            if (v == u"true" || v == u"1")
                ClientFault(QStringLiteral("The parameter %1 is nil; it must be a string.").arg(parameter));
        } else if (a.name == u"type") {
            // An undeclared prefix leaves the namespace null: not a string type.
            QString ns;
            QString local;
            value.resolveQName(a.value, &ns, &local);
            // xsd:string or SOAP-ENC:string pass, while xsd:int is refused.
            if (!(local == u"string" && (IsSchemaNamespace(ns) || ns == soap::EncodingNs)))
                ClientFault(QStringLiteral("The parameter %1 must be a string, not %2.").arg(parameter, a.value));
        }
    }
    if (!value.children.empty())
        ClientFault(QStringLiteral("The parameter %1 must be a string, not a structure.").arg(parameter));
    // With no type attribute and no children the element is taken as a string; an empty element
    // gives "".
    return value.text;
}

} // namespace verbolo::service
