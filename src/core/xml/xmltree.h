#pragma once
// The one XML reader of the system: a small element tree read with
// QXmlStreamReader, for the client's description and answer readers and for
// the service's reading of requests. Documents with a document type
// declaration are refused, so no entity is ever declared or expanded; an
// entity reference is refused too; size, depth and the number of elements
// are limited by the caller's limits. A failure says what went wrong as a
// kind, so that each caller can word it for its own reader.

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace verbolo {

struct XmlAttribute {
    QString ns;
    QString name;        // local name
    QString qualified;   // as written, prefix included
    QString value;
};

struct XmlNamespace {
    QString prefix;
    QString uri;
};

struct XmlElement {
    QString ns;
    QString name;        // local name
    QString prefix;
    QList<XmlAttribute> attributes;
    QList<XmlNamespace> declarations;  // the namespaces declared on this element
    QString text;        // the element's own character data, concatenated
    std::vector<std::unique_ptr<XmlElement>> children;
    XmlElement* parent = nullptr;

    // An attribute by local name and namespace (empty NS: no namespace).
    const XmlAttribute* attribute(const QString& localName, const QString& ns = QString()) const;
    // An attribute by local name in any namespace or none.
    const XmlAttribute* anyAttribute(const QString& localName) const;
    // The first child with this local name (and namespace, when given).
    const XmlElement* child(const QString& localName, const QString* ns = nullptr) const;
    // The URI that PREFIX stands for here; "" prefix is the default namespace.
    // Null when undeclared.
    QString resolvePrefix(const QString& prefix) const;
    // Splits "p:local" into the namespace of p (in scope here) and local.
    bool resolveQName(const QString& qname, QString* ns, QString* local) const;
};

struct XmlDocument {
    std::unique_ptr<XmlElement> root;
};

struct XmlLimits {
    int maxDepth = 128;
    qsizetype maxBytes = 64 * 1024 * 1024;
    qsizetype maxElements = 1000000;
};

struct XmlReadError {
    enum class Kind {
        TooLarge,         // more bytes than the limit
        DocumentType,     // a document type declaration
        Entity,           // a reference to an entity (detail: its name)
        TooDeep,          // elements nested deeper than the limit
        TooManyElements,  // more elements than the limit
        SecondRoot,       // a second root element
        Malformed,        // not well-formed (detail: the XML reader's words)
        Empty,            // no root element at all
    };
    Kind kind = Kind::Malformed;
    QString detail;
    qint64 line = 0;
    qint64 column = 0;
    XmlLimits limits;

    // A short description of the problem, with the line where there is one.
    QString describe() const;
};

// Reads DATA into DOC; on failure returns false and fills ERROR.
bool ReadXmlTree(const QByteArray& data, XmlDocument& doc, XmlReadError* error, const XmlLimits& limits = {});
// The same, with the problem described in words (see XmlReadError::describe).
bool ReadXmlTree(const QByteArray& data, XmlDocument& doc, QString* error, const XmlLimits& limits = {});

// Escapes text for element content or attribute values in double quotes,
// for the client's requests and the service's answers alike. Characters
// that XML 1.0 cannot carry become "?"; carriage returns are kept as
// character references so that they survive the reader's line ending
// normalisation. ASCIIONLY writes every character past U+007E as a
// character reference too (for peers that read only ASCII).
QString XmlEscape(const QString& text, bool asciiOnly = false);

} // namespace verbolo
