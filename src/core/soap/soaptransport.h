#pragma once
// One SOAP transport: the description document of one service, read once,
// and the HTTP exchanges with the endpoint that it names. Its network manager
// carries the transport's proxy; every exchange waits in a local event loop,
// limited by the time-out, and can be ended by cancel().
//
// Transports may share one network manager (TextServices does), so that calls
// to one host reuse one kept-alive connection: some servers serve a single
// connection at a time and would wait for ever on a second one. Transports
// that share a manager share its proxy too.

#include "core/soap/wsdlreader.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace verbolo {

class SoapTransport : public QObject {
    Q_OBJECT
public:
    // SHARED: a network manager used with other transports; null: one of its own.
    SoapTransport(QString descriptionUrl, QString serviceName, QString portName, QObject* parent = nullptr,
                  QNetworkAccessManager* shared = nullptr);
    ~SoapTransport() override;

    QString descriptionUrl() const { return descriptionUrl_; }
    QString serviceName() const { return serviceName_; }
    QString portName() const { return portName_; }

    // "host:port"; an empty text: the system's proxy configuration. A text
    // whose host is empty makes every exchange fail with an error naming it.
    // Addresses of this machine (localhost, 127.0.0.0/8, ::1) are reached
    // directly whatever the proxy; errors on the way through one name it.
    void setProxy(const QString& proxy);
    QString proxy() const { return proxy_; }
    void setTimeOut(int milliseconds) { timeOut_ = milliseconds; }
    int timeOut() const { return timeOut_; }

    // The port as its description gives it; the first use fetches the
    // description. Throws SoapError::Description (or Transport, TimeOut,
    // Cancelled for the fetch itself).
    const PortDescription& port();
    // The binding of operation NAME on the port; throws when it has none.
    OperationBinding operation(const QString& name);

    // Posts ENVELOPE to the operation's endpoint and returns the answer's
    // body when it is a SOAP answer (HTTP 200, or 500 carrying a fault).
    // Throws SoapError for the exchange's failures.
    QByteArray call(const OperationBinding& operation, const QByteArray& envelope);

    void cancel();
    void resetCancel() { cancelled_ = false; }

    // How many times the description was fetched successfully (tests).
    int descriptionFetches() const { return descriptionFetches_; }
    // Forgets the description read, so the next call fetches it again.
    void forgetDescription() { port_.reset(); }

private:
    struct Exchange {
        int status = 0;
        QString reason;
        QByteArray body;
        QString via;   // " through the proxy HOST:PORT", or empty; only when the status is not 200
    };
    Exchange exchange(QNetworkRequest request, const QByteArray* postBody, const QString& what);
    void checkProxy() const;

    QString descriptionUrl_, serviceName_, portName_;
    QString proxy_;
    int timeOut_ = 0;
    bool cancelled_ = false;
    int descriptionFetches_ = 0;
    std::optional<PortDescription> port_;
    QNetworkAccessManager* manager_ = nullptr;
    QPointer<QNetworkReply> current_;
};

} // namespace verbolo
