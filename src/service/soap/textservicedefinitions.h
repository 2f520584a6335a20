#pragma once
// The three SOAP text services that the service plays, and their
// description documents (WSDL 1.1), whose soap:address points back at the
// host the client reached.

#include "service/soap/soapresponse.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace verbolo::service {

struct TextServiceDefinition {
    int textServer = 0;           // 1, 2 or 3
    QString descriptionPath;      // where the description is served
    QByteArray descriptionQuery;  // the query that goes with it, if any
    QString endpointPath;         // where the calls are posted
    QString serviceName;
    QString portName;
    QString operation;            // BabelFish or getTranslation
    QString ns;                   // the operation's namespace (binding's soap:body)
    QString soapAction;
    AnswerStyle answerStyle = AnswerStyle::Schema1999;
};

const QList<TextServiceDefinition>& TextServiceDefinitions();

// The description document of SERVICE, its endpoint on HOST ("127.0.0.1:8711").
QByteArray DescriptionDocument(const TextServiceDefinition& service, const QByteArray& host);

} // namespace verbolo::service
