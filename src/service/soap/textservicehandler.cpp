/*
 * Serves the SOAP text services: the two lookups map an incoming path (and query) to one entry of
 * TextServiceDefinitions(), description() wraps that entry's description document in a reply, and
 * call() checks a posted request against the entry before handing the text to the translator. A
 * call passes the SOAPAction, operation name and namespace, parameters, language pair, length and
 * availability checks in that order. The first check that fails throws a SoapFault, which the
 * catch at the end turns into a fault reply. A successful translation is written back in the
 * entry's answer style from the translator's callback.
 */
#include "service/soap/textservicehandler.h"

#include "core/languages.h"
#include "service/engines/enginerouter.h"
#include "service/soap/soaprequest.h"

#include <QRegularExpression>

namespace verbolo::service {

// The raw query is compared byte for byte, with no decoding or reordering of its parts, so
// "a=1&b=2" and "b=2&a=1" find different entries; the first entry that matches wins.
const TextServiceDefinition* TextServiceHandler::descriptionAt(const QString& path, const QByteArray& rawQuery)
{
    for (const TextServiceDefinition& s : TextServiceDefinitions()) {
        if (s.descriptionPath == path && s.descriptionQuery == rawQuery)
            return &s;
    }
    return nullptr;
}

// Only the path is compared, so the query of a POST plays no part in choosing the service.
const TextServiceDefinition* TextServiceHandler::endpointAt(const QString& path)
{
    for (const TextServiceDefinition& s : TextServiceDefinitions()) {
        if (s.endpointPath == path)
            return &s;
    }
    return nullptr;
}

HttpReply TextServiceHandler::description(const TextServiceDefinition& service, const QByteArray& host) const
{
    HttpReply r;
    r.contentType = "text/xml; charset=utf-8";
    // The host goes straight into the document, so its soap:address follows whatever Host the
    // client sent.
    r.body = DescriptionDocument(service, host);
    r.logNote = QStringLiteral("description of text service %1").arg(service.textServer);
    return r;
}

HttpReply TextServiceHandler::fault(const QString& code, const QString& text)
{
    HttpReply r;
    r.status = 500;
    r.contentType = "text/xml; charset=utf-8";
    r.body = WriteFault(code, text);
    r.logNote = QStringLiteral("fault: %1").arg(text);
    return r;
}

void TextServiceHandler::call(const TextServiceDefinition& service, const HttpRequestData& request,
                              CancelTokenPtr cancel, std::function<void(HttpReply)> done)
{
    try {
        // A missing header is a fault, but a header that is present and empty passes, because only
        // a non-empty action is compared below.
        if (!request.hasSoapAction)
            throw SoapFault(QStringLiteral("Client"), QStringLiteral("The request has no SOAPAction header."));
        QString action = QString::fromUtf8(request.soapAction).trimmed();
        // A quoted value such as "\"urn:a#b\"" becomes urn:a#b before comparing; a lone quote
        // character is kept because the size must be at least 2.
        if (action.size() >= 2 && action.startsWith(u'"') && action.endsWith(u'"'))
            action = action.mid(1, action.size() - 2);
        if (!action.isEmpty() && action != service.soapAction)
            throw SoapFault(QStringLiteral("Client"),
                            QStringLiteral("The SOAPAction \"%1\" names no operation of this service; it takes \"%2\".")
                                .arg(action, service.soapAction));

        // read throws SoapFault for a malformed envelope, which ends in the same catch.
        const SoapRequest req = SoapRequest::read(request.body);
        const XmlElement& op = req.operation();
        if (op.name != service.operation)
            throw SoapFault(QStringLiteral("Client"), QStringLiteral("This service has no operation %1; it offers %2.")
                                                          .arg(op.name, service.operation));
        if (op.ns != service.ns)
            throw SoapFault(QStringLiteral("Client"),
                            QStringLiteral("The operation %1 must be in the namespace %2, not \"%3\".")
                                .arg(op.name, service.ns, op.ns));

        QString mode;
        QString text;
        // getTranslation wraps its two strings in one body structure, which may be reached by href
        // reference, while BabelFish takes them as direct children of the operation.
        if (service.operation == u"getTranslation") {
            const XmlElement* body = op.child(QStringLiteral("body"));
            if (!body)
                throw SoapFault(QStringLiteral("Client"), QStringLiteral("The parameter body is missing."));
            const XmlElement& value = req.resolve(*body);
            // Clients put the structure's type in namespaces of their own
            // choosing; its name is what tells.
            const QString type = AttributeValue(value, QStringLiteral("type"));
            QString typeNs;
            QString typeName;
            value.resolveQName(type, &typeNs, &typeName);
            // An absent type attribute is accepted; only the local name of a present one is
            // checked.
            if (!type.isEmpty() && typeName != u"getTranslation")
                throw SoapFault(QStringLiteral("Client"),
                                QStringLiteral("The parameter body must be a getTranslation structure, not %1.").arg(type));
            text = req.stringParameter(value, QStringLiteral("text"));
            mode = req.stringParameter(value, QStringLiteral("language"));
        } else {
            mode = req.stringParameter(op, QStringLiteral("translationmode"));
            text = req.stringParameter(op, QStringLiteral("sourcedata"));
        }

        // Static so the pattern is compiled once; the mode is trimmed and lowercased first, so "
        // FR_en " matches with captures fr and en, while "fr-en" or "fra_en" do not, and both
        // codes must also be known to CodeToIndex.
        static const QRegularExpression pairForm(QStringLiteral("^([a-z]{2})_([a-z]{2})$"));
        const QRegularExpressionMatch m = pairForm.match(mode.trimmed().toLower());
        if (!m.hasMatch() || CodeToIndex(m.captured(1)) < 0 || CodeToIndex(m.captured(2)) < 0)
            throw SoapFault(QStringLiteral("Client"),
                            QStringLiteral("The translation mode \"%1\" is not a language pair such as fr_en.").arg(mode));
        const QString source = m.captured(1);
        const QString target = m.captured(2);
        // Length is counted in QString UTF-16 units, so a character outside the Basic Multilingual
        // Plane counts as two.
        if (text.size() > MaxTextLength)
            throw SoapFault(QStringLiteral("Client"),
                            QStringLiteral("The text has %1 characters; one call translates at most %2. "
                                           "Send it in smaller parts.")
                                .arg(text.size())
                                .arg(MaxTextLength));
        // A well-formed pair the translator cannot take is a Server fault, not a Client one,
        // carrying the translator's own explanation.
        if (!m_translator.canTranslate(source, target))
            throw SoapFault(QStringLiteral("Server"), m_translator.notAvailable(source, target));

        // The lambda keeps a pointer to the definition rather than a copy, so the definition must
        // outlive the translation; length is captured so the log note does not need the text.
        const TextServiceDefinition* s = &service;
        const qsizetype length = text.size();
        m_translator.translate(source, target, text, TextFormat::Plain, std::move(cancel),
                               [s, source, target, length, done](TranslationResult result) {
            // A failed result becomes a Server fault carrying result.error.
            if (!result.ok()) {
                done(fault(QStringLiteral("Server"), result.error));
                return;
            }
            HttpReply r;
            r.contentType = "text/xml; charset=utf-8";
            // getTranslation answers with a getTranslationResponse structure named body holding a
            // text field; BabelFish answers with a single string named return.
            if (s->operation == u"getTranslation")
                r.body = WriteStructAnswer(s->answerStyle, s->ns, s->operation, QStringLiteral("body"),
                                           QStringLiteral("getTranslationResponse"), QStringLiteral("text"), result.text);
            else
                r.body = WriteStringAnswer(s->answerStyle, s->ns, s->operation, QStringLiteral("return"), result.text);
            r.logNote = QStringLiteral("%1 %2_%3, %4 characters").arg(s->operation, source, target).arg(length);
            done(r);
        });
    } catch (const SoapFault& f) {
        // A rejected request reaches DONE here; an accepted one reaches it from the callback
        // above.
        done(fault(f.code(), f.text()));
    }
}

} // namespace verbolo::service
