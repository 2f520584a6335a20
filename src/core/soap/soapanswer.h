#pragma once
// Reads the answer of a SOAP 1.1 RPC service: the returned value, inline or
// as a multi-reference element, typed with any XML Schema version or not at
// all, or the fault that the service reported.

#include <QByteArray>
#include <QString>

namespace verbolo {

// The first return value of the answer, as text. Throws SoapError::Fault
// with the fault string when the answer is a fault, SoapError::Answer when
// it is not a readable SOAP answer.
QString ReadStringAnswer(const QByteArray& answer);

// FIELD of the structure that the answer returns ("text" of a
// getTranslationResponse). Throws like ReadStringAnswer.
QString ReadStructFieldAnswer(const QByteArray& answer, const QString& field);

// True when the answer is a SOAP fault; FAULTSTRING receives its text.
bool IsSoapFault(const QByteArray& answer, QString* faultString = nullptr);

} // namespace verbolo
