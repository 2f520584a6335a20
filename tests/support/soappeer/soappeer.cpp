/*
 * Imitates three SOAP 1.1 translation services over HTTP for tests, listening on a localhost port
 * chosen at construction. Raw bytes for each socket collect in buffers_ until onReadable can cut
 * out a whole request, meaning its headers plus a body of Content-Length bytes. handle records the
 * request and routes it by path, either to a generated service description or to handleCall.
 * handleCall checks the request envelope strictly and records the first breach in violations_.
 * Otherwise it records the call and replies according to the configured behaviour, formatting
 * answers with answerEnvelope. Configuration and records live behind mutex_, which every setter
 * and reader also takes.
 */
#include "soappeer.h"

#include "core/xml/xmltree.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace verbolo::test {

namespace {

// These are the namespaces of the SOAP 1.1 envelope and encoding, of XML Schema 2001 and its
// instance attributes, and of the two operation namespaces that requests are checked against.
const QString kEnv = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kEnc = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
const QString kXsd = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString kBabelNs = QStringLiteral("urn:xmethodsBabelFish");
const QString kVgxNs = QStringLiteral("urn:vgx-translate");

// Paths and names that identify one imitated service in its description, in its HTTP routing and
// in its request checks.
struct ServiceInfo {
    QString descriptionPath, endpointPath, serviceName, portName, operation, ns, action;
};

// Services 1 and 2 have their own entries; any other number, 3 included, gets the third.
ServiceInfo info(int service)
{
    switch (service) {
    case 1:
        return {QStringLiteral("/sd/BabelFishService.wsdl"), QStringLiteral("/perl/soaplite.cgi"),
                QStringLiteral("BabelFish"), QStringLiteral("BabelFishPort"), QStringLiteral("BabelFish"),
                kBabelNs, QStringLiteral("urn:xmethodsBabelFish#BabelFish")};
    case 2:
        return {QStringLiteral("/vx_engine/wsdl.vep?translate.wsdl"), QStringLiteral("/vx_engine/soap-trigger.pperl"),
                QStringLiteral("translate"), QStringLiteral("Port"), QStringLiteral("getTranslation"), kVgxNs,
                QStringLiteral("urn:vgx-translate")};
    default:
        return {QStringLiteral("/sd/2001/BabelFishService.wsdl"), QStringLiteral("/perl/2001/soaplite.cgi"),
                QStringLiteral("BabelFishService"), QStringLiteral("BabelFishPort"), QStringLiteral("BabelFish"),
                kBabelNs, QStringLiteral("urn:xmethodsBabelFish#BabelFish")};
    }
}

// Escapes the XML markup characters and carriage return. With CHARREFS, each non-ASCII code unit
// that is not a surrogate becomes a hex reference: é (0xE9) gives "&#xe9;", toUpper turns it into
// "&#XE9;", and the replace restores "&#xE9;". Surrogate halves stay literal, so characters
// outside the BMP are written raw.
QString esc(const QString& s, bool charRefs = false)
{
    QString out;
    for (QChar c : s) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\r': out += QLatin1String("&#13;"); break;
        default:
            if (charRefs && c.unicode() > 127 && !c.isSurrogate())
                out += QStringLiteral("&#x%1;").arg(c.unicode(), 0, 16).toUpper().replace(QLatin1String("&#X"), QLatin1String("&#x"));
            else
                out += c;
        }
    }
    return out;
}

// Checks that E's xsi:type (2001) names {TYPENS}TYPENAME.
bool typedAs(const XmlElement& e, const QString& typeNs, const QString& typeName, QString* why)
{
    // Looks up type only in the 2001 XML Schema instance namespace, so an xsi:type bound to
    // another schema year counts as missing.
    const XmlAttribute* t = e.attribute(QStringLiteral("type"), kXsi);
    if (!t) {
        *why = QStringLiteral("%1 has no xsi:type of XML Schema 2001").arg(e.name);
        return false;
    }
    QString ns, local;
    // The QName prefix is resolved against E's in-scope declarations, so "xsd:string" passes only
    // where xsd is bound to TYPENS.
    if (!e.resolveQName(t->value, &ns, &local)) {
        *why = QStringLiteral("%1's type %2 uses an undeclared prefix").arg(e.name, t->value);
        return false;
    }
    if (ns != typeNs || local != typeName) {
        *why = QStringLiteral("%1 is typed {%2}%3, expected {%4}%5").arg(e.name, ns, local, typeNs, typeName);
        return false;
    }
    return true;
}

// A string parameter: unqualified, no child elements, typed or not.
bool checkString(const XmlElement& e, const QString& name, bool typed, QString* why)
{
    if (e.name != name || !e.ns.isEmpty()) {
        *why = QStringLiteral("expected the unqualified parameter %1, got {%2}%3").arg(name, e.ns, e.name);
        return false;
    }
    if (!e.children.empty()) {
        *why = QStringLiteral("%1 has child elements").arg(name);
        return false;
    }
    if (typed)
        return typedAs(e, kXsd, QStringLiteral("string"), why);
    // Untyped services reject any attribute named type, in whatever namespace.
    for (const XmlAttribute& a : e.attributes)
        if (a.name == QLatin1String("type")) {
            *why = QStringLiteral("%1 carries a type attribute, but this service takes untyped parameters").arg(name);
            return false;
        }
    return true;
}

} // namespace

// The default translator echoes its input: pair "en_fr" and text "hi" give "en_fr(hi)", so tests
// can see that both values arrived. Listening starts here on any free local port; there is no
// separate start.
SoapPeer::SoapPeer(QObject* parent) : QObject(parent), server_(new QTcpServer(this))
{
    translator_ = [](const QString& pair, const QString& text) { return pair + QLatin1Char('(') + text + QLatin1Char(')'); };
    connect(server_, &QTcpServer::newConnection, this, &SoapPeer::onConnection);
    server_->listen(QHostAddress::LocalHost, 0);
}

SoapPeer::~SoapPeer() = default;

quint16 SoapPeer::port() const { return server_->serverPort(); }
QString SoapPeer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
QString SoapPeer::descriptionPath(int service) { return info(service).descriptionPath; }
QString SoapPeer::endpointPath(int service) { return info(service).endpointPath; }
QString SoapPeer::descriptionUrl(int service) const { return baseUrl() + descriptionPath(service); }

// Every setter and getter locks mutex_, the same lock that handle holds while it reads this
// configuration and writes the records.
void SoapPeer::setEndpointBase(const QString& base) { QMutexLocker l(&mutex_); endpointBase_ = base; }
void SoapPeer::setDescriptionKind(int service, DescriptionKind kind) { QMutexLocker l(&mutex_); descriptionKinds_[service] = kind; }
void SoapPeer::setSoapAction(int service, const QString& action) { QMutexLocker l(&mutex_); actions_[service] = action; }
void SoapPeer::setBehaviour(int service, Behaviour b, int fromCall) { QMutexLocker l(&mutex_); behaviours_[service] = {b, fromCall}; }
void SoapPeer::setAnswerStyle(int service, const AnswerStyle& style) { QMutexLocker l(&mutex_); styles_[service] = style; }
void SoapPeer::setFaultString(const QString& text) { QMutexLocker l(&mutex_); faultString_ = text; }
void SoapPeer::setTranslator(std::function<QString(const QString&, const QString&)> t) { QMutexLocker l(&mutex_); translator_ = std::move(t); }
QStringList SoapPeer::violations() const { QMutexLocker l(&mutex_); return violations_; }
QList<PeerCall> SoapPeer::calls() const { QMutexLocker l(&mutex_); return calls_; }
QList<PeerRequest> SoapPeer::requests() const { QMutexLocker l(&mutex_); return requests_; }
int SoapPeer::descriptionFetches(int service) const { QMutexLocker l(&mutex_); return descriptionFetches_.value(service); }
int SoapPeer::hangingCalls() const { QMutexLocker l(&mutex_); return hanging_; }

// Only records are reset; configuration stays and hanging_ is kept. Clearing callCounts_ makes a
// behaviour set to start at call N count again from the next call.
void SoapPeer::clearRecords()
{
    QMutexLocker l(&mutex_);
    violations_.clear();
    calls_.clear();
    requests_.clear();
    descriptionFetches_.clear();
    callCounts_.clear();
}

QByteArray SoapPeer::Description(int service, const QString& endpoint, DescriptionKind kind, const QString& soapAction)
{
    // NotXml gives an HTML fragment, for readers that must reject a description that is not XML.
    if (kind == NotXml)
        return QByteArrayLiteral("<html><body>Service moved</body>");
    const ServiceInfo s = info(service);
    // A null action, which handle passes when none was set, falls back to the service's own
    // action; an empty but non-null one is written as empty.
    const QString action = soapAction.isNull() ? s.action : soapAction;
    // WithoutPort names the port OtherPort, so a lookup of the expected port name finds nothing.
    const QString port = kind == WithoutPort ? QStringLiteral("OtherPort") : s.portName;
    QString messages, portType;
    // Service 2 declares a single part of a structured type; the others declare two string parts
    // in and one string part out.
    if (service == 2) {
        messages = QStringLiteral(
            "<message name=\"getTranslationRequest\"><part name=\"body\" type=\"tns:getTranslation\"/></message>"
            "<message name=\"getTranslationResponse\"><part name=\"body\" type=\"tns:getTranslationResponse\"/></message>");
        portType = QStringLiteral(
            "<portType name=\"translatePortType\"><operation name=\"getTranslation\">"
            "<input message=\"tns:getTranslationRequest\"/><output message=\"tns:getTranslationResponse\"/>"
            "</operation></portType>");
    } else {
        messages = QStringLiteral(
            "<message name=\"BabelFishRequest\"><part name=\"translationmode\" type=\"xsd:string\"/>"
            "<part name=\"sourcedata\" type=\"xsd:string\"/></message>"
            "<message name=\"BabelFishResponse\"><part name=\"return\" type=\"xsd:string\"/></message>");
        portType = QStringLiteral(
            "<portType name=\"BabelFishPortType\"><operation name=\"BabelFish\">"
            "<input message=\"tns:BabelFishRequest\"/><output message=\"tns:BabelFishResponse\"/>"
            "</operation></portType>");
    }
    const QString binding = s.serviceName + QStringLiteral("Binding");
    // The nine-argument arg fills %1 to %9, and the chained arg then fills %10, the lowest marker
    // left. The action and endpoint are escaped because they go into attribute values.
    const QString doc = QStringLiteral(
        "<?xml version=\"1.0\"?>\n"
        "<definitions name=\"%1\" targetNamespace=\"http://www.example.org/wsdl/%1\" "
        "xmlns:tns=\"http://www.example.org/wsdl/%1\" xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns=\"http://schemas.xmlsoap.org/wsdl/\">\n"
        "%2%3\n"
        "<binding name=\"%4\" type=\"tns:%5\"><soap:binding style=\"rpc\" transport=\"http://schemas.xmlsoap.org/soap/http\"/>"
        "<operation name=\"%6\"><soap:operation soapAction=\"%7\"/>"
        "<input><soap:body use=\"encoded\" namespace=\"%8\" encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"/></input>"
        "<output><soap:body use=\"encoded\" namespace=\"%8\" encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"/></output>"
        "</operation></binding>\n"
        "<service name=\"%1\"><documentation>Test service</documentation>"
        "<port name=\"%9\" binding=\"tns:%4\"><soap:address location=\"%10\"/></port></service>\n"
        "</definitions>\n")
        .arg(s.serviceName, messages, portType, binding,
             service == 2 ? QStringLiteral("translatePortType") : QStringLiteral("BabelFishPortType"),
             s.operation, esc(action), s.ns, port)
        .arg(esc(endpoint));
    return doc.toUtf8();
}

void SoapPeer::onConnection()
{
    // Each pending connection gets an empty buffer; on disconnect the buffer is dropped and the
    // socket is deleted through the event loop.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        buffers_.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers_.remove(socket);
            socket->deleteLater();
        });
    }
}

void SoapPeer::onReadable(QTcpSocket* socket)
{
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    // Loops so that several requests arriving together on one connection are each handled in
    // order.
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        PeerRequest r;
        // Header lines are split at LF and trimmed, which removes the CR; names are lower-cased so
        // later lookups ignore case.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        r.method = requestLine.value(0);
        r.target = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // Without Content-Length the body is empty. If the body has not fully arrived, the
        // function returns and waits, and the headers are parsed again on the next read.
        const qsizetype length = r.headers.value("content-length", "0").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        r.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        if (r.target.startsWith("http://")) {
            r.proxied = true;
            const QUrl url(QString::fromUtf8(r.target));
            r.path = url.path(QUrl::FullyEncoded) + (url.hasQuery() ? QLatin1Char('?') + url.query(QUrl::FullyEncoded) : QString());
        } else {
            r.path = QString::fromUtf8(r.target);
        }
        handle(socket, r);
    }
}

void SoapPeer::respond(QTcpSocket* socket, int status, const QByteArray& contentType, const QByteArray& body, bool close)
{
    // Only 200, 404 and 405 get their own reason phrase; every other status is sent as Internal
    // Server Error.
    const QByteArray reason = status == 200 ? "OK" : status == 404 ? "Not Found" : status == 405 ? "Method Not Allowed"
                                                                                   : "Internal Server Error";
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nServer: SoapPeer\r\nContent-Type: "
                     + contentType + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    // Without close, the connection stays open for a following request on the same socket.
    out += close ? "Connection: close\r\n\r\n" : "\r\n";
    out += body;
    socket->write(out);
    if (close)
        socket->disconnectFromHost();
}

void SoapPeer::handle(QTcpSocket* socket, const PeerRequest& request)
{
    QMutexLocker lock(&mutex_);
    // Every request is recorded before routing, including those that end in a 404 or a violation.
    requests_.append(request);
    const bool close = request.headers.value("connection").toLower() == "close";
    for (int service = 1; service <= 3; ++service) {
        const ServiceInfo s = info(service);
        // Descriptions are served only to GET. An endpoint path accepts any method, so that
        // handleCall can record a wrong one as a violation.
        if (request.path == s.descriptionPath && request.method == "GET") {
            // setEndpointBase can point the description's address elsewhere; otherwise it names
            // this peer.
            const QString base = endpointBase_.isEmpty() ? baseUrl() : endpointBase_;
            const QByteArray doc = Description(service, base + s.endpointPath, descriptionKinds_.value(service, FullDescription),
                                               actions_.value(service));
            ++descriptionFetches_[service];
            // The lock is released before writing, so socket work never happens under mutex_.
            lock.unlock();
            respond(socket, 200, "text/xml", doc, close);
            return;
        }
        if (request.path == s.endpointPath) {
            int status = 200;
            bool hang = false;
            const QByteArray body = handleCall(service, request, &status, &hang);
            lock.unlock();
            if (hang)
                return;  // the socket stays open and silent
            // A 200 answer or any XML body, such as a fault or the Malformed reply, goes out as
            // XML; the HttpError page goes out as HTML.
            respond(socket, status, status == 200 || body.startsWith("<?xml") ? "text/xml; charset=utf-8" : "text/html",
                    body, close);
            return;
        }
    }
    lock.unlock();
    respond(socket, 404, "text/html", "<html><body>Not found</body></html>", close);
}

QByteArray SoapPeer::handleCall(int service, const PeerRequest& r, int* status, bool* hang)
{
    const ServiceInfo s = info(service);
    // Every check below fails through this lambda. The reason is recorded with its service number,
    // and the client gets HTTP 500 with a fault whose text starts "peer: ". Only the first failing
    // check is reported.
    auto violation = [&](const QString& why) {
        violations_.append(QStringLiteral("service %1: %2").arg(service).arg(why));
        *status = 500;
        return faultEnvelope(QStringLiteral("peer: ") + why);
    };
    if (r.method != "POST")
        return violation(QStringLiteral("method %1, expected POST").arg(QString::fromLatin1(r.method)));
    if (r.headers.value("content-type") != "text/xml")
        return violation(QStringLiteral("Content-Type \"%1\", expected \"text/xml\"").arg(QString::fromLatin1(r.headers.value("content-type"))));
    // The SOAPAction header must carry the configured or default action wrapped in double quotes;
    // for service 2 that is urn:vgx-translate inside quotes.
    const QByteArray expectedAction = '"' + actions_.value(service, s.action).toUtf8() + '"';
    if (r.headers.value("soapaction") != expectedAction)
        return violation(QStringLiteral("SOAPAction %1, expected %2").arg(QString::fromLatin1(r.headers.value("soapaction")), QString::fromLatin1(expectedAction)));
    if (r.headers.value("user-agent") != "Borland SOAP 1.1")
        return violation(QStringLiteral("User-Agent \"%1\"").arg(QString::fromLatin1(r.headers.value("user-agent"))));
    if (!r.body.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"))
        return violation(QStringLiteral("the envelope does not declare UTF-8"));
    // The stateless decoder flags any invalid byte sequence in the body; the decoded text itself
    // is not used.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(r.body);
    if (utf8.hasError())
        return violation(QStringLiteral("the envelope is not valid UTF-8"));
    Q_UNUSED(decoded);

    XmlDocument doc;
    QString error;
    if (!ReadXmlTree(r.body, doc, &error))
        return violation(QStringLiteral("the envelope is not well-formed: %1").arg(error));
    const XmlElement& env = *doc.root;
    if (env.ns != kEnv || env.name != QLatin1String("Envelope"))
        return violation(QStringLiteral("the root is {%1}%2, not a SOAP 1.1 Envelope").arg(env.ns, env.name));
    // The envelope must have exactly one child, so a SOAP Header next to the Body is refused.
    if (env.children.size() != 1 || env.children[0]->ns != kEnv || env.children[0]->name != QLatin1String("Body"))
        return violation(QStringLiteral("the envelope must hold exactly one Body"));
    const XmlElement& body = *env.children[0];
    const XmlAttribute* encoding = body.attribute(QStringLiteral("encodingStyle"), kEnv);
    if (!encoding || encoding->value != kEnc)
        return violation(QStringLiteral("the Body does not declare SOAP encoding"));
    if (body.children.empty())
        return violation(QStringLiteral("the Body is empty"));
    const XmlElement& op = *body.children[0];
    if (op.ns != s.ns || op.name != s.operation)
        return violation(QStringLiteral("the operation is {%1}%2, expected {%3}%4").arg(op.ns, op.name, s.ns, s.operation));

    QString why, pair, text;
    // Service 2 takes its parameter by reference. body must be empty and carry an href of the form
    // "#id". The Body's second child must carry that id, be typed getTranslation in the service
    // namespace, and hold typed text and language strings.
    if (service == 2) {
        if (op.children.size() != 1)
            return violation(QStringLiteral("getTranslation must hold exactly one parameter"));
        const XmlElement& part = *op.children[0];
        if (part.name != QLatin1String("body") || !part.ns.isEmpty())
            return violation(QStringLiteral("the parameter is {%1}%2, expected body").arg(part.ns, part.name));
        const XmlAttribute* href = part.attribute(QStringLiteral("href"));
        if (!href || !href->value.startsWith(QLatin1Char('#')) || !part.children.empty() || !part.text.trimmed().isEmpty())
            return violation(QStringLiteral("body must be an empty reference element with href=\"#id\""));
        if (body.children.size() != 2)
            return violation(QStringLiteral("the Body must hold the operation and one referenced element, it holds %1").arg(body.children.size()));
        const XmlElement& value = *body.children[1];
        const XmlAttribute* id = value.attribute(QStringLiteral("id"));
        if (!id || QLatin1Char('#') + id->value != href->value)
            return violation(QStringLiteral("the reference %1 names no element").arg(href->value));
        if (!typedAs(value, kVgxNs, QStringLiteral("getTranslation"), &why))
            return violation(why);
        if (value.children.size() != 2)
            return violation(QStringLiteral("getTranslation must hold text and language"));
        if (!checkString(*value.children[0], QStringLiteral("text"), true, &why)
            || !checkString(*value.children[1], QStringLiteral("language"), true, &why))
            return violation(why);
        text = value.children[0]->text;
        // The language string is the pair passed on to the translator.
        pair = value.children[1]->text;
    } else {
        if (body.children.size() != 1)
            return violation(QStringLiteral("the Body must hold only the operation"));
        if (op.children.size() != 2)
            return violation(QStringLiteral("BabelFish must hold exactly two parameters, it holds %1").arg(op.children.size()));
        // Only service 3 requires xsi:type on its two string parameters; service 1 forbids it.
        const bool typed = service == 3;
        if (!checkString(*op.children[0], QStringLiteral("translationmode"), typed, &why)
            || !checkString(*op.children[1], QStringLiteral("sourcedata"), typed, &why))
            return violation(why);
        pair = op.children[0]->text;
        text = op.children[1]->text;
    }

    // Only calls that pass every check are recorded and counted; violations never reach this
    // point.
    calls_.append({service, pair, text});
    const int count = ++callCounts_[service];
    const auto behaviour = behaviours_.value(service, {Answer, 1});
    // A behaviour starts at call number fromCall and stays from then on, and earlier calls answer
    // normally. With setBehaviour(1, Fault, 3), calls 1 and 2 answer and every later call faults.
    // Services with no behaviour set always answer.
    const Behaviour b = count >= behaviour.second ? behaviour.first : Answer;
    switch (b) {
    case Fault:
        *status = 500;
        return faultEnvelope(faultString_);
    case HttpError:
        *status = 500;
        return QByteArrayLiteral("<html><body><h1>Internal Server Error</h1></body></html>");
    case Malformed:
        // A response cut off in the middle of a tag, for testing how a reader handles a truncated
        // envelope.
        return QByteArrayLiteral("<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body><ns1:BabelFishResponse");
    // No reply is written and the socket stays open; hanging_ counts these calls.
    case Hang:
        *hang = true;
        ++hanging_;
        return {};
    case Answer:
        break;
    }
    return answerEnvelope(service, translator_(pair, text));
}

QByteArray SoapPeer::answerEnvelope(int service, const QString& translation) const
{
    // The schema year sets the xsd namespace and the xsi namespace derived from it; "2001" gives
    // the 2001 XML Schema namespace and its -instance form.
    const AnswerStyle st = styles_.value(service);
    const QString xsd = QStringLiteral("http://www.w3.org/%1/XMLSchema").arg(st.schema);
    // The translation is escaped once, with character references if the style asks for them.
    const QString value = esc(translation, st.characterReferences);
    const QString ns = info(service).ns;
    QString out = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope xmlns:xsi=\"%1-instance\" "
        "xmlns:SOAP-ENC=\"%2\" xmlns:SOAP-ENV=\"%3\" xmlns:xsd=\"%1\" SOAP-ENV:encodingStyle=\"%2\"><SOAP-ENV:Body>")
        .arg(xsd, kEnc, kEnv);
    const QString response = service == 2 ? QStringLiteral("getTranslationResponse") : QStringLiteral("BabelFishResponse");
    // The response element is placed either in a default namespace or under the namesp1 prefix,
    // both bound to the service namespace.
    const QString open = st.defaultNamespace ? QStringLiteral("<%1 xmlns=\"%2\">").arg(response, ns)
                                             : QStringLiteral("<namesp1:%1 xmlns:namesp1=\"%2\">").arg(response, ns);
    const QString close = st.defaultNamespace ? QStringLiteral("</%1>").arg(response)
                                              : QStringLiteral("</namesp1:%1>").arg(response);
    out += open;
    if (service == 2) {
        // In the multi-reference style, service 2 takes two hops: body points to id0, whose text
        // points to id1, which holds the string. Both targets follow the response element inside
        // the Body.
        if (st.multiRef) {
            out += QStringLiteral("<body href=\"#id0\"/>") + close;
            out += QStringLiteral("<multiRef id=\"id0\" SOAP-ENC:root=\"0\" xsi:type=\"ns2:getTranslationResponse\" "
                                  "xmlns:ns2=\"urn:vgx-translate\"><text href=\"#id1\"/></multiRef>"
                                  "<multiRef id=\"id1\" SOAP-ENC:root=\"0\" xsi:type=\"xsd:string\">%1</multiRef>")
                       .arg(value);
        } else {
            out += QStringLiteral("<body xsi:type=\"ns2:getTranslationResponse\" xmlns:ns2=\"urn:vgx-translate\">"
                                  "<text xsi:type=\"xsd:string\">%1</text></body>")
                       .arg(value)
                   + close;
        }
    } else if (st.multiRef) {
        // For services 1 and 3, the return element refers to id0, which is placed after the
        // response element.
        out += QStringLiteral("<return href=\"#id0\"/>") + close
               + QStringLiteral("<multiRef id=\"id0\" SOAP-ENC:root=\"0\" xsi:type=\"xsd:string\">%1</multiRef>").arg(value);
    } else {
        out += QStringLiteral("<return xsi:type=\"xsd:string\">%1</return>").arg(value) + close;
    }
    out += QStringLiteral("</SOAP-ENV:Body></SOAP-ENV:Envelope>");
    return out.toUtf8();
}

// Builds a Server fault whose fault string is TEXT, escaped.
QByteArray SoapPeer::faultEnvelope(const QString& text) const
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"%1\"><SOAP-ENV:Body>"
               "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>%2</faultstring></SOAP-ENV:Fault>"
               "</SOAP-ENV:Body></SOAP-ENV:Envelope>")
        .arg(kEnv, esc(text))
        .toUtf8();
}

} // namespace verbolo::test
