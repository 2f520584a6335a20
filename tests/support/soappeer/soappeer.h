#pragma once
// SoapPeer: the three text services on 127.0.0.1, strict about what they
// are sent.
//
//   SoapPeer peer;                       // listens on 127.0.0.1, a free port
//   peer.descriptionUrl(1)               // http://127.0.0.1:P/sd/BabelFishService.wsdl
//   peer.setBehaviour(2, SoapPeer::Fault, 2);   // service 2 faults from its 2nd call on
//   ... run the client ...
//   QVERIFY2(peer.violations().isEmpty(), qPrintable(peer.violations().join('\n')));
//
// Services (TextServer numbers): 1 BabelFish untyped, 2 getTranslation with a
// multi-reference body, 3 BabelFish typed with XML Schema 2001. Every POST is
// checked (method, path, Content-Type, SOAPAction, User-Agent, UTF-8 envelope,
// namespaces, parameter order and typing, multi-reference); a request that
// fails a check is recorded in violations() and answered with a fault whose
// string starts with "peer: ". A request whose target is an absolute address
// is served as a proxy would and marked proxied. The translation of TEXT for
// PAIR is PAIR "(" TEXT ")" unless setTranslator says otherwise.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace verbolo::test {

struct PeerRequest {
    QByteArray method;
    QByteArray target;     // as sent in the request line
    QString path;          // path and query
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
    bool proxied = false;
};

struct PeerCall {
    int service = 0;
    QString pair;
    QString text;
};

class SoapPeer : public QObject {
    Q_OBJECT
public:
    enum Behaviour {
        Answer,      // the translation
        Fault,       // HTTP 500 with a SOAP fault carrying faultString()
        HttpError,   // HTTP 500 with an HTML page
        Malformed,   // HTTP 200 with a body that is not XML
        Hang,        // never answers
        CutOff,      // HTTP 200 whose body stops halfway: the connection closes early
    };
    struct AnswerStyle {
        QString schema = QStringLiteral("2001");  // "1999", "2000/10" or "2001"
        bool multiRef = false;          // values as multi-reference elements
        bool defaultNamespace = false;  // the response in a default namespace
        bool characterReferences = false;  // non-ASCII as &#x...;
    };
    enum DescriptionKind { FullDescription, WithoutPort, NotXml };

    explicit SoapPeer(QObject* parent = nullptr);
    ~SoapPeer() override;

    quint16 port() const;
    QString baseUrl() const;                 // http://127.0.0.1:P
    QString descriptionUrl(int service) const;
    static QString descriptionPath(int service);
    static QString endpointPath(int service);

    // Where the descriptions send the calls; default: baseUrl(). A test of a
    // proxy points it at a host that only the proxy (this peer) reaches.
    void setEndpointBase(const QString& base);
    void setDescriptionKind(int service, DescriptionKind kind);
    // The SOAP action that SERVICE's description gives (and that calls must send).
    void setSoapAction(int service, const QString& action);
    // BEHAVIOUR for the calls of SERVICE from its FROMCALL-th on (1-based).
    void setBehaviour(int service, Behaviour behaviour, int fromCall = 1);
    void setAnswerStyle(int service, const AnswerStyle& style);
    void setFaultString(const QString& text);
    void setTranslator(std::function<QString(const QString& pair, const QString& text)> translator);

    // The description document as served (the operation's SOAPAction given).
    static QByteArray Description(int service, const QString& endpoint, DescriptionKind kind = FullDescription,
                                  const QString& soapAction = QString());

    QStringList violations() const;
    QList<PeerCall> calls() const;
    QList<PeerRequest> requests() const;
    int descriptionFetches(int service) const;
    int hangingCalls() const;
    void clearRecords();

private:
    void onConnection();
    void onReadable(QTcpSocket* socket);
    void handle(QTcpSocket* socket, const PeerRequest& request);
    void respond(QTcpSocket* socket, int status, const QByteArray& contentType, const QByteArray& body,
                 bool close);
    QByteArray handleCall(int service, const PeerRequest& request, int* status, bool* hang, bool* cut);
    QByteArray answerEnvelope(int service, const QString& translation) const;
    QByteArray faultEnvelope(const QString& text) const;

    QTcpServer* server_ = nullptr;
    QHash<QTcpSocket*, QByteArray> buffers_;
    mutable QMutex mutex_;
    QString endpointBase_;
    QMap<int, DescriptionKind> descriptionKinds_;
    QMap<int, QString> actions_;
    QMap<int, QPair<Behaviour, int>> behaviours_;
    QMap<int, AnswerStyle> styles_;
    QString faultString_ = QStringLiteral("The service cannot translate this text.");
    std::function<QString(const QString&, const QString&)> translator_;
    QStringList violations_;
    QList<PeerCall> calls_;
    QList<PeerRequest> requests_;
    QMap<int, int> descriptionFetches_;
    QMap<int, int> callCounts_;
    int hanging_ = 0;
};

} // namespace verbolo::test
