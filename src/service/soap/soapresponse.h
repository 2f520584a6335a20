#pragma once
// Writes the service's SOAP 1.1 answers, RPC style with SOAP encoding, in
// UTF-8, text escaped by the system's one XmlEscape, the client's too:
// carriage returns go out as character references so that a client's XML
// reader does not fold them into line feeds, and a character that XML cannot
// carry at all as "?".

#include "core/xml/xmltree.h"

#include <QByteArray>
#include <QString>

namespace verbolo::service {

enum class AnswerStyle {
    Schema1999,       // prefixed response element, XML Schema 1999 types
    Schema2001Refs,   // response element in a default namespace, XML Schema 2001,
                      // everything beyond ASCII as character references
    MultiRefMixed,    // the returned structure as a multi-reference element,
                      // 2001 instance and 1999 schema namespaces side by side
};

// <OPERATION>Response with one string part RETURNNAME.
QByteArray WriteStringAnswer(AnswerStyle style, const QString& ns, const QString& operation,
                             const QString& returnName, const QString& value);

// <OPERATION>Response whose PART is a structure of type NS:TYPENAME with one
// string field FIELD.
QByteArray WriteStructAnswer(AnswerStyle style, const QString& ns, const QString& operation, const QString& part,
                             const QString& typeName, const QString& field, const QString& value);

// A SOAP fault with the fault code SOAP-ENV:CODE and the fault string TEXT.
QByteArray WriteFault(const QString& code, const QString& text);

} // namespace verbolo::service
