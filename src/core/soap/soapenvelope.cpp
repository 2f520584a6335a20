/*
 * Builds SOAP 1.1 RPC request envelopes as text and encodes them as UTF-8. head() opens the
 * envelope and the body with fixed prefixes for the envelope, schema and encoding namespaces. Each
 * writer then adds the operation element and its parameters, and kTail closes both.
 * WriteMultiRefEnvelope places the structure after the operation element as a separate body entry
 * that the parameter references.
 */
#include "core/soap/soapenvelope.h"

#include "core/xml/xmltree.h"

namespace verbolo {

namespace {

QString head(const OperationBinding& op)
{
    // An operation without its own encoding style gets the standard SOAP encoding namespace.
    const QString encoding = op.encodingStyle.isEmpty() ? soapns::Encoding : op.encodingStyle;
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                          "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"%1\" xmlns:xsd=\"%2\" xmlns:xsi=\"%3\" "
                          "xmlns:SOAP-ENC=\"%4\">"
                          "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"%5\">")
        .arg(soapns::Envelope, soapns::Xsd2001, soapns::Xsi2001, soapns::Encoding, XmlEscape(encoding));
}

const QLatin1String kTail("</SOAP-ENV:Body></SOAP-ENV:Envelope>");

void writeParameter(QString& out, const SoapParameter& p, ParameterTyping typing)
{
    out += QLatin1Char('<');
    out += p.name;
    // Only Typed2001 adds a type, and every value is then typed as xsd:string; the value itself is
    // escaped for XML.
    if (typing == ParameterTyping::Typed2001)
        out += QLatin1String(" xsi:type=\"xsd:string\"");
    out += QLatin1Char('>');
    out += XmlEscape(p.value);
    out += QLatin1String("</");
    out += p.name;
    out += QLatin1Char('>');
}

qsizetype sizeHint(const QList<SoapParameter>& parameters)
{
    // Only an estimate, so the string need not regrow: 600 for the fixed envelope text, plus, for
    // each parameter, its value, its name twice (opening and closing tag) and 40 for markup. A
    // name "text" with an 11-character value adds 59.
    qsizetype n = 600;
    for (const SoapParameter& p : parameters)
        n += p.value.size() + 2 * p.name.size() + 40;
    return n;
}

} // namespace

QByteArray WriteRpcEnvelope(const OperationBinding& op, const QList<SoapParameter>& parameters,
                            ParameterTyping typing)
{
    QString out;
    out.reserve(sizeHint(parameters));
    out += head(op);
    out += QStringLiteral("<NS1:%1 xmlns:NS1=\"%2\">").arg(op.name, XmlEscape(op.ns));
    for (const SoapParameter& p : parameters)
        writeParameter(out, p, typing);
    out += QStringLiteral("</NS1:%1>").arg(op.name);
    out += kTail;
    return out.toUtf8();
}

QByteArray WriteMultiRefEnvelope(const OperationBinding& op, const QString& parameter,
                                 const SoapStruct& value, ParameterTyping typing)
{
    QString out;
    out.reserve(sizeHint(value.fields));
    out += head(op);
    out += QStringLiteral("<NS1:%1 xmlns:NS1=\"%2\"><%3 href=\"#1\"/></NS1:%1>")
               .arg(op.name, XmlEscape(op.ns), parameter);
    // The id "1" matches the href="#1" written above, and root="0" marks the entry as a referenced
    // value, which response() in the answer reader skips when looking for the operation's element.
    out += QStringLiteral("<NS2:%1 id=\"1\" SOAP-ENC:root=\"0\" xsi:type=\"NS2:%1\" xmlns:NS2=\"%2\">")
               .arg(value.typeName, XmlEscape(value.typeNs));
    for (const SoapParameter& p : value.fields)
        writeParameter(out, p, typing);
    out += QStringLiteral("</NS2:%1>").arg(value.typeName);
    out += kTail;
    return out.toUtf8();
}

} // namespace verbolo
