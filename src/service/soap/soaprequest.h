#pragma once
// Reads a SOAP 1.1 RPC request as the service receives it. The XML is read
// by the system's one XML reader into its element tree, within the request's
// own limits; a document type declaration is refused outright, so no entity
// is ever declared or expanded. Every fault of the request ends in a
// SoapFault with words a client's user can read.

#include "core/xml/xmltree.h"

#include <QString>

#include <cstddef>
#include <stdexcept>

namespace verbolo::service {

namespace soap {
inline const QString EnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString EncodingNs = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
} // namespace soap

class SoapFault : public std::runtime_error {
public:
    // CODE is the fault code's local part: "Client", "Server", "VersionMismatch", "MustUnderstand".
    SoapFault(QString code, const QString& text)
        : std::runtime_error(text.toStdString()), m_code(std::move(code)), m_text(text) {}
    QString code() const { return m_code; }
    QString text() const { return m_text; }

private:
    QString m_code;
    QString m_text;
};

// An attribute's value by local name, in any namespace or none; empty when
// the element has no such attribute.
QString AttributeValue(const XmlElement& element, const QString& localName);

class SoapRequest {
public:
    // Throws SoapFault.
    static SoapRequest read(const QByteArray& xml);

    // How large, deep and wide a request may be.
    static XmlLimits limits();

    const XmlElement& operation() const { return *m_body->children.at(m_operation); }

    // The element that NODE stands for: NODE itself, or the element that its
    // href="#id" names. Throws SoapFault.
    const XmlElement& resolve(const XmlElement& node) const;
    // PARAMETER's string value: a missing parameter, a nil value, a
    // structure or a non-string type is a fault.
    QString stringParameter(const XmlElement& parent, const QString& parameter) const;

private:
    XmlDocument m_document;
    const XmlElement* m_body = nullptr;  // inside m_document, which owns it
    std::size_t m_operation = 0;
};

} // namespace verbolo::service
