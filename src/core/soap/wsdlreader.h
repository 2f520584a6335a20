#pragma once
// Reads a WSDL 1.1 description document: finds the named service and port,
// follows the port's binding and gives the endpoint address and, for each
// operation, the SOAP action and the namespace and encoding of its body.

#include <QByteArray>
#include <QList>
#include <QString>

namespace verbolo {

struct OperationBinding {
    QString name;
    QString soapAction;     // sent in the SOAPAction header, in double quotes
    QString ns;             // namespace of the operation's element
    QString use;            // "encoded" or "literal"
    QString encodingStyle;  // the encoding's URI when encoded
    QString style;          // "rpc" or "document"
    QString endpoint;       // the port's address
};

struct PortDescription {
    QString serviceName;
    QString portName;
    QString endpoint;       // soap:address location
    QString bindingName;
    QList<OperationBinding> operations;

    const OperationBinding* find(const QString& operation) const;
};

// Throws SoapError::Description with a message naming what is missing or
// malformed; SOURCE (the document's address) goes into the messages.
PortDescription ReadServiceDescription(const QByteArray& document, const QString& serviceName,
                                       const QString& portName, const QString& source = QString());

} // namespace verbolo
