#pragma once
// The three SOAP text services and the transports that reach them.
//
//   TextServer 1: BabelFish (untyped parameters) through HTTPRIO2
//   TextServer 2: getTranslation (a multi-reference structure) through HTTPRIO1
//   TextServer 3: BabelFish (parameters typed, XML Schema 2001) through HTTPRIO3
//
// Each transport is given the address of its description document and the
// names of its service and port. The first call of a transport fetches and
// reads the description (the endpoint, the SOAP action and the operation's
// namespace); what was read is kept for the life of the object, a failed
// fetch is not. Calls are synchronous: they wait in a local event loop, so
// the caller's windows repaint and take input meanwhile.
//
// Usage:
//   TextServices services(ServicesConfig::fromIni(ini));
//   services.SetProxy("proxy.example:3128");   // optional; else http_proxy & co.
//   services.SetTimeOut(50000);                // ms per call; 0 or less: no limit
//   try {
//       QString out = services.TranslateText(1, "fr_en", "Bonjour");
//   } catch (const SoapError& e) {
//       // e.message(): the service's fault string, or our own clear error
//   }

#include "core/services.h"
#include "core/soap/soaperror.h"
#include "core/soap/soaptransport.h"
#include "core/soap/texttranslator.h"

#include <QObject>
#include <QString>

namespace verbolo {

class TextServices : public QObject, public TextTranslator {
    Q_OBJECT
public:
    explicit TextServices(const ServicesConfig& config = ServicesConfig(), QObject* parent = nullptr);
    ~TextServices() override;

    // One text, host ":" port, handed to each of the three transports; used
    // for the description fetch and for the calls. An empty text goes back to
    // the system's proxy configuration.
    void SetProxy(const QString& proxy);
    // The limit of each HTTP exchange, in milliseconds; 0 or less: none.
    void SetTimeOut(int milliseconds);

    // See TextTranslator. TEXTSERVER outside 1..3 throws SoapError::Transport.
    QString TranslateText(int textServer, const QString& pair, const QString& text) override;

    void cancel() override;
    void resetCancel() override;

    // The transport of a service: TextServer 1 -> HTTPRIO2, 2 -> HTTPRIO1, 3 -> HTTPRIO3.
    SoapTransport& transportFor(int textServer);

private:
    QNetworkAccessManager* network_;  // shared by the three: one kept-alive connection per host

public:
    SoapTransport HTTPRIO1;  // TextServer 2: "translate" / "Port"
    SoapTransport HTTPRIO2;  // TextServer 1: "BabelFish" / "BabelFishPort"
    SoapTransport HTTPRIO3;  // TextServer 3: "BabelFishService" / "BabelFishPort"
};

} // namespace verbolo
