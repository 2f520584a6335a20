#pragma once
// Writes SOAP 1.1 request envelopes in RPC style with SOAP encoding, UTF-8.

#include "core/soap/wsdlreader.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace verbolo {

namespace soapns {
inline const QString Envelope = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString Encoding = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
inline const QString Xsd2001 = QStringLiteral("http://www.w3.org/2001/XMLSchema");
inline const QString Xsi2001 = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
} // namespace soapns

struct SoapParameter {
    QString name;
    QString value;
};

enum class ParameterTyping {
    Untyped,    // no type attributes
    Typed2001,  // xsi:type="xsd:string", XML Schema 2001
};

// A structure sent as a separate multi-reference element: the parameter
// carries href="#1" and the element with id="1" follows the operation's
// element in the body, typed TYPENS:TYPENAME.
struct SoapStruct {
    QString typeNs;
    QString typeName;
    QList<SoapParameter> fields;
};

// <op:NAME> with the parameters in the given order.
QByteArray WriteRpcEnvelope(const OperationBinding& op, const QList<SoapParameter>& parameters,
                            ParameterTyping typing);
// <op:NAME><PARAMETER href="#1"/></op:NAME> and the structure as element id 1.
QByteArray WriteMultiRefEnvelope(const OperationBinding& op, const QString& parameter,
                                 const SoapStruct& value, ParameterTyping typing);

} // namespace verbolo
