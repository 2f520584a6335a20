#pragma once
// The SOAP side of the three text services: their description documents and
// their calls, BabelFish(translationmode, sourcedata) and getTranslation(body).
// Every request that goes wrong is answered with a SOAP fault and HTTP 500.

#include "service/httpexchange.h"
#include "service/textservicedefinitions.h"
#include "service/translationengine.h"

namespace verbolo::service {

class TextServiceHandler {
public:
    explicit TextServiceHandler(TranslationEngine& engine) : m_engine(engine) {}

    // The service whose description lives at PATH?QUERY, or none.
    static const TextServiceDefinition* descriptionAt(const QString& path, const QByteArray& rawQuery);
    // The service whose calls are posted to PATH, or none.
    static const TextServiceDefinition* endpointAt(const QString& path);

    HttpReply description(const TextServiceDefinition& service, const QByteArray& host) const;
    // One call; blocks while the engine translates.
    HttpReply call(const TextServiceDefinition& service, const HttpRequestData& request);

    static HttpReply fault(const QString& code, const QString& text);

private:
    TranslationEngine& m_engine;
};

} // namespace verbolo::service
