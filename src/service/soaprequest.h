#pragma once
// Reads a SOAP 1.1 RPC request as the service receives it. The XML is read
// with QXmlStreamReader into a small element tree; a document type
// declaration is refused outright, so no entity is ever declared or expanded.
// Every fault of the request ends in a SoapFault with words a client's user
// can read.

#include <QHash>
#include <QString>
#include <QXmlStreamAttributes>

#include <stdexcept>
#include <vector>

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

struct SoapNode {
    QString ns;
    QString name;
    QXmlStreamAttributes attributes;
    QHash<QString, QString> prefixes;  // namespace prefixes in scope
    QString text;
    std::vector<SoapNode> children;

    QString attribute(const QString& localName) const;  // in any namespace or none
    const SoapNode* child(const QString& localName) const;
    // The namespace and local name of a QName value such as "xsd:string".
    QPair<QString, QString> resolveQName(const QString& qname) const;
};

class SoapRequest {
public:
    // Throws SoapFault.
    static SoapRequest read(const QByteArray& xml);

    const SoapNode& operation() const { return m_body.children.at(m_operation); }

    // The element that NODE stands for: NODE itself, or the element that its
    // href="#id" names. Throws SoapFault.
    const SoapNode& resolve(const SoapNode& node) const;
    // PARAMETER's string value: a missing parameter, a nil value, a
    // structure or a non-string type is a fault.
    QString stringParameter(const SoapNode& parent, const QString& parameter) const;

private:
    SoapNode m_body;
    std::size_t m_operation = 0;
};

} // namespace verbolo::service
