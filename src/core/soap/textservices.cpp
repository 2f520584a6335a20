/*
 * Holds three SOAP transports, one per text service, all on one network manager, and translates a
 * text through the one chosen by number. Proxy, time-out and cancellation settings are passed to
 * all three. TranslateText fetches the operation's binding, writes the envelope that service
 * expects and reads its answer.
 */
#include "core/soap/textservices.h"

#include "core/soap/soapanswer.h"
#include "core/soap/soapenvelope.h"

#include <QNetworkAccessManager>

namespace verbolo {

namespace {
const QString kBabelFish = QStringLiteral("BabelFish");
const QString kGetTranslation = QStringLiteral("getTranslation");
const QString kVgxNamespace = QStringLiteral("urn:vgx-translate");
} // namespace

TextServices::TextServices(const ServicesConfig& config, QObject* parent)
    : QObject(parent),
      network_(new QNetworkAccessManager(this)),
      HTTPRIO1(config.textServiceUrl(2), QStringLiteral("translate"), QStringLiteral("Port"), this, network_),
      HTTPRIO2(config.textServiceUrl(1), QStringLiteral("BabelFish"), QStringLiteral("BabelFishPort"), this, network_),
      HTTPRIO3(config.textServiceUrl(3), QStringLiteral("BabelFishService"), QStringLiteral("BabelFishPort"), this,
               network_)
{
}

TextServices::~TextServices() = default;

void TextServices::SetProxy(const QString& proxy)
{
    // All three share one network manager, so each setProxy replaces the same factory; the result
    // is one proxy for every service.
    for (SoapTransport* t : {&HTTPRIO1, &HTTPRIO2, &HTTPRIO3})
        t->setProxy(proxy);
}

void TextServices::SetTimeOut(int milliseconds)
{
    for (SoapTransport* t : {&HTTPRIO1, &HTTPRIO2, &HTTPRIO3})
        t->setTimeOut(milliseconds);
}

void TextServices::cancel()
{
    for (SoapTransport* t : {&HTTPRIO1, &HTTPRIO2, &HTTPRIO3})
        t->cancel();
}

void TextServices::resetCancel()
{
    // Must be called after a cancel and before the next translation, because each transport
    // refuses every exchange while its flag is set.
    for (SoapTransport* t : {&HTTPRIO1, &HTTPRIO2, &HTTPRIO3})
        t->resetCancel();
}

SoapTransport& TextServices::transportFor(int textServer)
{
    // Each number returns the transport built from textServiceUrl of the same number: service 1 is
    // HTTPRIO2, whose description address is textServiceUrl(1), and service 2 is HTTPRIO1. Any
    // other number throws a Transport error.
    switch (textServer) {
    case 1: return HTTPRIO2;
    case 2: return HTTPRIO1;
    case 3: return HTTPRIO3;
    default:
        throw SoapError(SoapError::Transport, QStringLiteral("There is no text service %1.").arg(textServer));
    }
}

QString TextServices::TranslateText(int textServer, const QString& pair, const QString& text)
{
    SoapTransport& transport = transportFor(textServer);
    // Service 2 takes one structure parameter, "body", sent as a typed multi-reference element
    // holding the text and the language pair. Its answer is a structure whose "text" field holds
    // the translation.
    if (textServer == 2) {
        const OperationBinding op = transport.operation(kGetTranslation);
        const SoapStruct body{kVgxNamespace, kGetTranslation,
                              {{QStringLiteral("text"), text}, {QStringLiteral("language"), pair}}};
        const QByteArray answer = transport.call(
            op, WriteMultiRefEnvelope(op, QStringLiteral("body"), body, ParameterTyping::Typed2001));
        return ReadStructFieldAnswer(answer, QStringLiteral("text"));
    }
    // Services 1 and 3 share the BabelFish operation with two string parameters. Only service 3
    // types them, and the answer is the first returned value.
    const OperationBinding op = transport.operation(kBabelFish);
    const QList<SoapParameter> parameters{{QStringLiteral("translationmode"), pair},
                                          {QStringLiteral("sourcedata"), text}};
    const QByteArray answer = transport.call(
        op, WriteRpcEnvelope(op, parameters, textServer == 1 ? ParameterTyping::Untyped : ParameterTyping::Typed2001));
    return ReadStringAnswer(answer);
}

} // namespace verbolo
