/*
 * Builds SOAP response bodies by pasting fixed envelope openings and closings around an answer
 * element formatted with QString::arg. Each AnswerStyle pairs one envelope with one layout of the
 * response element; the envelopes differ in prefixes, schema namespaces and line breaks. The
 * namespace and the value go through XmlEscape, while the operation, return, part, type and field
 * names go in as given. Faults use the 1999 envelope whatever the style.
 */
#include "service/soap/soapresponse.h"

#include <QList>

namespace verbolo::service {

namespace {

// Declares the encoding style on the Envelope itself, with SOAP-ENV and SOAP-ENC prefixes and no
// line breaks.
const char* const EnvelopeOpen1999 =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\""
    " SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\""
    " xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
    " xmlns:xsi=\"http://www.w3.org/1999/XMLSchema-instance\""
    " xmlns:xsd=\"http://www.w3.org/1999/XMLSchema\"><SOAP-ENV:Body>";
const char* const EnvelopeClose = "</SOAP-ENV:Body></SOAP-ENV:Envelope>";

// soap and soapenc prefixes, 2001 schema namespaces, and line breaks between declaration, Envelope
// and Body.
const char* const EnvelopeOpen2001 =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
    " xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
    " soap:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">\n<soap:Body>";
const char* const EnvelopeClose2001 = "</soap:Body>\n</soap:Envelope>\n";

// The 2001 instance namespace beside the 1999 schema namespace. With no encoding style on the
// Envelope, each response element declares its own; callers write the matching close inline.
const char* const EnvelopeOpenMixed =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
    " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    " xmlns:xsd=\"http://www.w3.org/1999/XMLSchema\">\n<SOAP-ENV:Body>";

} // namespace

QByteArray WriteStringAnswer(AnswerStyle style, const QString& ns, const QString& operation,
                             const QString& returnName, const QString& value)
{
    // getTranslation gives getTranslationResponse.
    const QString response = operation + QStringLiteral("Response");
    switch (style) {
    case AnswerStyle::Schema1999:
        return EnvelopeOpen1999
            + QStringLiteral("<namesp1:%1 xmlns:namesp1=\"%2\"><%3 xsi:type=\"xsd:string\">%4</%3></namesp1:%1>")
                  .arg(response, XmlEscape(ns), returnName, XmlEscape(value))
                  .toUtf8()
            + EnvelopeClose;
    case AnswerStyle::Schema2001Refs:
        // Only this style calls XmlEscape with true, matching its output of non-ASCII characters
        // as character references.
        return EnvelopeOpen2001
            + QStringLiteral("<%1 xmlns=\"%2\"><%3 xsi:type=\"xsd:string\">%4</%3></%1>")
                  .arg(response, XmlEscape(ns), returnName, XmlEscape(value, true))
                  .toUtf8()
            + EnvelopeClose2001;
    case AnswerStyle::MultiRefMixed:
        return EnvelopeOpenMixed
            + QStringLiteral("<ns1:%1 xmlns:ns1=\"%2\" SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                             "<%3 xsi:type=\"xsd:string\">%4</%3></ns1:%1>")
                  .arg(response, XmlEscape(ns), returnName, XmlEscape(value))
                  .toUtf8()
            + "</SOAP-ENV:Body>\n</SOAP-ENV:Envelope>\n";
    }
    // Reached only for a value outside the enumeration, giving an empty body.
    return {};
}

QByteArray WriteStructAnswer(AnswerStyle style, const QString& ns, const QString& operation, const QString& part,
                             const QString& typeName, const QString& field, const QString& value)
{
    const QString response = operation + QStringLiteral("Response");
    switch (style) {
    case AnswerStyle::MultiRefMixed:
        // The structure is not inline. The part is an empty element with href="#id0", and the
        // field sits in a sibling multiRef with that id, marked SOAP-ENC:root="0" so that a reader
        // does not take it for the call.
        return EnvelopeOpenMixed
            + QStringLiteral("<ns1:%1 xmlns:ns1=\"%2\" SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                             "<%3 href=\"#id0\"/></ns1:%1>\n"
                             "<multiRef id=\"id0\" SOAP-ENC:root=\"0\" SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\""
                             " xsi:type=\"ns2:%4\" xmlns:ns2=\"%2\"><%5 xsi:type=\"xsd:string\">%6</%5></multiRef>")
                  .arg(response, XmlEscape(ns), part, typeName, field, XmlEscape(value))
                  .toUtf8()
            + "</SOAP-ENV:Body>\n</SOAP-ENV:Envelope>\n";
    case AnswerStyle::Schema1999:
        // The structure's type is prefixed with namesp1, which is bound to NS.
        return EnvelopeOpen1999
            + QStringLiteral("<namesp1:%1 xmlns:namesp1=\"%2\"><%3 xsi:type=\"namesp1:%4\"><%5 xsi:type=\"xsd:string\">%6</%5></%3></namesp1:%1>")
                  .arg(response, XmlEscape(ns), part, typeName, field, XmlEscape(value))
                  .toUtf8()
            + EnvelopeClose;
    case AnswerStyle::Schema2001Refs:
        // The type name goes in unprefixed here.
        return EnvelopeOpen2001
            + QStringLiteral("<%1 xmlns=\"%2\"><%3 xsi:type=\"%4\"><%5 xsi:type=\"xsd:string\">%6</%5></%3></%1>")
                  .arg(response, XmlEscape(ns), part, typeName, field, XmlEscape(value, true))
                  .toUtf8()
            + EnvelopeClose2001;
    }
    return {};
}

QByteArray WriteFault(const QString& code, const QString& text)
{
    // WriteFault("Client", "a < b") gives the fault code SOAP-ENV:Client and the fault string "a
    // &lt; b".
    return EnvelopeOpen1999
        + QStringLiteral("<SOAP-ENV:Fault><faultcode>SOAP-ENV:%1</faultcode><faultstring>%2</faultstring></SOAP-ENV:Fault>")
              .arg(XmlEscape(code), XmlEscape(text))
              .toUtf8()
        + EnvelopeClose;
}

} // namespace verbolo::service
