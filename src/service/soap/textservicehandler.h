#pragma once
// The SOAP side of the three text services: their description documents and
// their calls, BabelFish(translationmode, sourcedata) and getTranslation(body).
// Every request that goes wrong is answered with a SOAP fault and HTTP 500,
// a text longer than MaxTextLength characters too.

#include "service/http/httpexchange.h"
#include "service/soap/textservicedefinitions.h"
#include "service/engines/translationengine.h"

#include <functional>

namespace verbolo::service {

class TextServiceHandler {
public:
    static constexpr qsizetype MaxTextLength = 100000;

    explicit TextServiceHandler(Translator& translator) : m_translator(translator) {}

    // The service whose description lives at PATH?QUERY, or none.
    static const TextServiceDefinition* descriptionAt(const QString& path, const QByteArray& rawQuery);
    // The service whose calls are posted to PATH, or none.
    static const TextServiceDefinition* endpointAt(const QString& path);

    HttpReply description(const TextServiceDefinition& service, const QByteArray& host) const;
    // One call: the request is read on the calling thread, the engines
    // translate without blocking it, and DONE gets the reply on any thread.
    // CANCEL (may be null) stops the translation of a client that has gone.
    void call(const TextServiceDefinition& service, const HttpRequestData& request, CancelTokenPtr cancel,
              std::function<void(HttpReply)> done);

    static HttpReply fault(const QString& code, const QString& text);

private:
    Translator& m_translator;
};

} // namespace verbolo::service
