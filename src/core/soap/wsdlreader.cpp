/*
 * Turns a WSDL 1.1 document into a PortDescription: the bytes are parsed into an element tree, the
 * definitions root is searched for the named service and its port, the port's SOAP address is
 * taken, and the port's binding attribute is followed to a binding among the root's children,
 * whose operations are read one by one. Every lookup matches on namespace URI as well as local
 * name, so the prefixes a document chooses do not matter. Any step that finds nothing throws
 * SoapError::Description through one local helper, so callers get either a complete description or
 * a message naming the document and what it lacks.
 */
#include "core/soap/wsdlreader.h"

#include "core/soap/soaperror.h"
#include "core/xml/xmltree.h"

namespace verbolo {

namespace {
const QString kWsdl = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
const QString kWsdlSoap = QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/");

// An absent attribute gives a null string, so callers can compare or test isEmpty without a
// separate presence check.
QString attr(const XmlElement& e, const char* name)
{
    const XmlAttribute* a = e.attribute(QString::fromLatin1(name));
    return a ? a->value : QString();
}

// Keeps only the local part of a qualified name as resolved in SCOPE:
// binding="tns:BabelFishBinding" gives "BabelFishBinding". The local part is returned even when
// the prefix is not declared.
QString localOf(const XmlElement& scope, const QString& qname)
{
    QString ns, local;
    scope.resolveQName(qname, &ns, &local);
    return local;
}
} // namespace

// Returns the first operation with that name, so a later duplicate in the binding is never found.
const OperationBinding* PortDescription::find(const QString& operation) const
{
    for (const OperationBinding& o : operations)
        if (o.name == operation)
            return &o;
    return nullptr;
}

PortDescription ReadServiceDescription(const QByteArray& document, const QString& serviceName,
                                       const QString& portName, const QString& source)
{
    const QString where = source.isEmpty() ? QStringLiteral("The service description")
                                           : QStringLiteral("The service description %1").arg(source);
    // Typed to return PortDescription only so that "return fail(...)" compiles in this function;
    // it always throws.
    auto fail = [&](const QString& what) -> PortDescription {
        throw SoapError(SoapError::Description, QStringLiteral("%1 %2.").arg(where, what));
    };

    XmlDocument doc;
    QString error;
    // A parse error's own text is carried into the Description message.
    if (!ReadXmlTree(document, doc, &error, XmlLimits{64, 8 * 1024 * 1024, 200000}))
        return fail(QStringLiteral("could not be read: %1").arg(error));
    const XmlElement& root = *doc.root;
    if (root.ns != kWsdl || root.name != QLatin1String("definitions"))
        return fail(QStringLiteral("is not a WSDL 1.1 document"));
    const QString targetNamespace = attr(root, "targetNamespace");

    const XmlElement* service = nullptr;
    for (const auto& c : root.children)
        if (c->ns == kWsdl && c->name == QLatin1String("service") && attr(*c, "name") == serviceName) {
            service = c.get();
            break;
        }
    if (!service)
        return fail(QStringLiteral("has no service \"%1\"").arg(serviceName));

    const XmlElement* port = nullptr;
    for (const auto& c : service->children)
        if (c->ns == kWsdl && c->name == QLatin1String("port") && attr(*c, "name") == portName) {
            port = c.get();
            break;
        }
    if (!port)
        return fail(QStringLiteral("has no port \"%1\" in service \"%2\"").arg(portName, serviceName));

    PortDescription result;
    result.serviceName = serviceName;
    result.portName = portName;
    // Only a soap:address in the WSDL SOAP namespace counts; a location of blanks alone is treated
    // as missing, and the stored endpoint is trimmed.
    const XmlElement* address = port->child(QStringLiteral("address"), &kWsdlSoap);
    if (!address || attr(*address, "location").trimmed().isEmpty())
        return fail(QStringLiteral("gives no SOAP address for port \"%1\"").arg(portName));
    result.endpoint = attr(*address, "location").trimmed();

    // The binding is matched by local name only, its namespace unchecked; the isEmpty test keeps a
    // port without a binding attribute from matching an unnamed binding element.
    result.bindingName = localOf(*port, attr(*port, "binding"));
    const XmlElement* binding = nullptr;
    for (const auto& c : root.children)
        if (c->ns == kWsdl && c->name == QLatin1String("binding") && attr(*c, "name") == result.bindingName
            && !result.bindingName.isEmpty()) {
            binding = c.get();
            break;
        }
    if (!binding)
        return fail(QStringLiteral("has no binding \"%1\" for port \"%2\"").arg(result.bindingName, portName));

    // Document style applies unless soap:binding names one; each soap:operation may override it
    // below.
    QString defaultStyle = QStringLiteral("document");
    if (const XmlElement* sb = binding->child(QStringLiteral("binding"), &kWsdlSoap)) {
        if (!attr(*sb, "style").isEmpty())
            defaultStyle = attr(*sb, "style");
    } else {
        return fail(QStringLiteral("has no SOAP binding for port \"%1\"").arg(portName));
    }

    for (const auto& c : binding->children) {
        if (c->ns != kWsdl || c->name != QLatin1String("operation"))
            continue;
        OperationBinding op;
        op.name = attr(*c, "name");
        op.endpoint = result.endpoint;
        op.style = defaultStyle;
        // Without a soap:operation the action stays empty and the binding's style stands.
        if (const XmlElement* so = c->child(QStringLiteral("operation"), &kWsdlSoap)) {
            op.soapAction = attr(*so, "soapAction");
            if (!attr(*so, "style").isEmpty())
                op.style = attr(*so, "style");
        }
        if (const XmlElement* input = c->child(QStringLiteral("input"), &kWsdl)) {
            if (const XmlElement* body = input->child(QStringLiteral("body"), &kWsdlSoap)) {
                op.use = attr(*body, "use");
                op.ns = attr(*body, "namespace");
                op.encodingStyle = attr(*body, "encodingStyle").trimmed();
            }
        }
        // The operation namespace falls back to targetNamespace when soap:body is absent or gives
        // none.
        if (op.ns.isEmpty())
            op.ns = targetNamespace;
        // Unnamed operations are dropped, so every listed operation has a name.
        if (!op.name.isEmpty())
            result.operations.append(op);
    }
    return result;
}

} // namespace verbolo
