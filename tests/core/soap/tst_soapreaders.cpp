// The description reader, the envelope writer and the answer reader, offline;
// and the fuzz corpora replayed through the same readers.
#include "core/soap/soapanswer.h"
#include "core/soap/soapenvelope.h"
#include "core/soap/soaperror.h"
#include "core/soap/wsdlreader.h"
#include "core/xml/xmltree.h"
#include "exercise/soapexercise.h"

#include <QDir>
#include <QtTest>

using namespace verbolo;

namespace {

// One binding with two operations. BabelFish has its own soapAction and body namespace. Other has
// an empty action and no namespace. The binding element uses the w: prefix while the rest use the
// default WSDL namespace, so both forms must be accepted.
const char* const kWsdl = R"(<?xml version="1.0"?>
<definitions name="BabelFish" targetNamespace="http://example.org/tns" xmlns:tns="http://example.org/tns"
  xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/" xmlns:w="http://schemas.xmlsoap.org/wsdl/"
  xmlns="http://schemas.xmlsoap.org/wsdl/">
<w:binding name="B" type="tns:PT"><soap:binding style="rpc" transport="http://schemas.xmlsoap.org/soap/http"/>
 <operation name="BabelFish"><soap:operation soapAction="urn:xmethodsBabelFish#BabelFish"/>
  <input><soap:body use="encoded" namespace="urn:xmethodsBabelFish" encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"/></input>
 </operation>
 <operation name="Other"><soap:operation soapAction=""/><input><soap:body use="encoded"/></input></operation>
</w:binding>
<service name="BabelFish"><port name="BabelFishPort" binding="tns:B"><soap:address location="http://h:81/perl/soaplite.cgi"/></port></service>
</definitions>)";

QByteArray envelope(const QString& body, const QString& schema = QStringLiteral("2001"))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                          "xmlns:xsi=\"http://www.w3.org/%1/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/%1/XMLSchema\" "
                          "xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\"><E:Body>%2</E:Body></E:Envelope>")
        .arg(schema, body)
        .toUtf8();
}

} // namespace

class TestSoapReaders : public QObject {
    Q_OBJECT
private slots:
    void descriptionFound()
    {
        // The service name and port name select the port, whose address becomes the endpoint.
        const PortDescription p = ReadServiceDescription(kWsdl, "BabelFish", "BabelFishPort");
        QCOMPARE(p.endpoint, QStringLiteral("http://h:81/perl/soaplite.cgi"));
        const OperationBinding* op = p.find("BabelFish");
        QVERIFY(op);
        QCOMPARE(op->soapAction, QStringLiteral("urn:xmethodsBabelFish#BabelFish"));
        QCOMPARE(op->ns, QStringLiteral("urn:xmethodsBabelFish"));
        QCOMPARE(op->style, QStringLiteral("rpc"));
        QCOMPARE(op->use, QStringLiteral("encoded"));
        // Each operation carries the endpoint of the port it was found through.
        QCOMPARE(op->endpoint, p.endpoint);
        // Without a namespace of its own the operation takes the target namespace.
        QCOMPARE(p.find("Other")->ns, QStringLiteral("http://example.org/tns"));
    }

    // Each row breaks kWsdl by replacing one piece of text, then names a fragment the error
    // message must contain. "malformed" drops the closing tag, "no address" drops the address
    // element, and "dtd" adds an entity declaration.
    void descriptionErrors_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("no port") << "port name=\"BabelFishPort\"" << "port name=\"P2\"" << "has no port \"BabelFishPort\" in service \"BabelFish\"";
        QTest::newRow("no service") << "service name=\"BabelFish\"" << "service name=\"X\"" << "has no service \"BabelFish\"";
        QTest::newRow("no binding") << "binding=\"tns:B\"" << "binding=\"tns:C\"" << "has no binding \"C\"";
        QTest::newRow("no address") << "<soap:address location=\"http://h:81/perl/soaplite.cgi\"/>" << "" << "gives no SOAP address";
        QTest::newRow("not wsdl") << "xmlns=\"http://schemas.xmlsoap.org/wsdl/\"" << "xmlns=\"urn:other\"" << "is not a WSDL 1.1 document";
        QTest::newRow("malformed") << "</definitions>" << "" << "could not be read";
        QTest::newRow("dtd") << "<?xml version=\"1.0\"?>" << "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e \"x\">]>" << "document type declarations are not accepted";
    }
    void descriptionErrors()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, fragment);
        const QByteArray doc = QString::fromUtf8(kWsdl).replace(from, to).toUtf8();
        try {
            // The fourth argument is the description's URL, which opens every error message.
            ReadServiceDescription(doc, "BabelFish", "BabelFishPort", "http://x/d.wsdl");
            QFAIL("no error");
        } catch (const SoapError& e) {
            QCOMPARE(e.kind(), SoapError::Description);
            QVERIFY2(e.message().contains(fragment), qPrintable(e.message()));
            QVERIFY2(e.message().startsWith("The service description http://x/d.wsdl "), qPrintable(e.message()));
        }
    }

    void envelopesToTheLetter()
    {
        OperationBinding op;
        op.name = QStringLiteral("BabelFish");
        op.ns = QStringLiteral("urn:xmethodsBabelFish");
        // The envelope is compared byte for byte: CRLF after the declaration, SOAP-ENV and
        // SOAP-ENC prefixes, and encodingStyle set on Body.
        const QString head = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body "
            "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">");
        const QString tail = QStringLiteral("</SOAP-ENV:Body></SOAP-ENV:Envelope>");
        // "<" becomes &lt; and "&" becomes &amp;. The carriage return becomes &#13;, because XML
        // readers turn a literal \r into \n. "é" is written as is.
        const QList<SoapParameter> params{{"translationmode", "fr_en"}, {"sourcedata", QString::fromUtf8("a<é&\r")}};
        QCOMPARE(QString::fromUtf8(WriteRpcEnvelope(op, params, ParameterTyping::Untyped)),
                 head + QString::fromUtf8("<NS1:BabelFish xmlns:NS1=\"urn:xmethodsBabelFish\"><translationmode>fr_en</translationmode>"
                                          "<sourcedata>a&lt;é&amp;&#13;</sourcedata></NS1:BabelFish>") + tail);
        // Typed2001 differs from Untyped only by xsi:type="xsd:string" on each parameter.
        QCOMPARE(QString::fromUtf8(WriteRpcEnvelope(op, params, ParameterTyping::Typed2001)),
                 head + QString::fromUtf8("<NS1:BabelFish xmlns:NS1=\"urn:xmethodsBabelFish\"><translationmode xsi:type=\"xsd:string\">fr_en</translationmode>"
                                          "<sourcedata xsi:type=\"xsd:string\">a&lt;é&amp;&#13;</sourcedata></NS1:BabelFish>") + tail);
        op.name = QStringLiteral("getTranslation");
        op.ns = QStringLiteral("urn:vgx-op");
        // In the multi-ref form, the operation element holds only a reference href="#1". The
        // parameters live in a separate element with id 1 and root 0, typed by the second
        // namespace under the prefix NS2.
        QCOMPARE(QString::fromUtf8(WriteMultiRefEnvelope(op, "body", {"urn:vgx-translate", "getTranslation", {{"text", "Hi"}, {"language", "en_fr"}}},
                                                         ParameterTyping::Typed2001)),
                 head + "<NS1:getTranslation xmlns:NS1=\"urn:vgx-op\"><body href=\"#1\"/></NS1:getTranslation>"
                        "<NS2:getTranslation id=\"1\" SOAP-ENC:root=\"0\" xsi:type=\"NS2:getTranslation\" xmlns:NS2=\"urn:vgx-translate\">"
                        "<text xsi:type=\"xsd:string\">Hi</text><language xsi:type=\"xsd:string\">en_fr</language></NS2:getTranslation>" + tail);
    }

    void escapeKeepsOnlyWhatXmlCarries_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
        // Control characters other than tab and newline become "?". A lone surrogate half becomes
        // "?". \r becomes &#13;. A valid surrogate pair is kept.
        QTest::newRow("controls, lone half, pair")
            << QStringLiteral("a\x01" "b\tc\nd\re") + QChar(0xD800) + QStringLiteral("f") + pair
            << QStringLiteral("a?b\tc\nd&#13;e?f") + pair;
        QTest::newRow("markup at both ends and side by side")
            << QStringLiteral("<a&\"b\">") << QStringLiteral("&lt;a&amp;&quot;b&quot;&gt;");
        // U+FFFE and U+FFFF are not allowed in XML and become "?". The apostrophe is left as it
        // is.
        QTest::newRow("plain runs between replacements")
            << QStringLiteral("été ") + QChar(0xFFFE) + QStringLiteral(" 日本") + QChar(0xFFFF) + QStringLiteral("\x1F'x")
            << QStringLiteral("été ? 日本?") + QStringLiteral("?'x");
        QTest::newRow("lone low half, pair, high half at the end")
            << QString(QChar(0xDC00)) + pair + pair + QChar(0xDBFF) << QStringLiteral("?") + pair + pair + QStringLiteral("?");
        // A high half followed by another high half is lone. The first becomes "?", and the pair
        // after it is kept.
        QTest::newRow("high half before a high half") << QString(QChar(0xD800)) + pair << QStringLiteral("?") + pair;
        QTest::newRow("nothing to replace") << QStringLiteral("plain text") << QStringLiteral("plain text");
        QTest::newRow("empty") << QString() << QString();
    }

    void escapeKeepsOnlyWhatXmlCarries()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(XmlEscape(in), out);
    }

    // Answers are accepted under the 1999, 2000/10 and 2001 schema namespaces. Character
    // references and CDATA are decoded. An untyped return in a default namespace is read. A
    // multi-ref href is followed. xsi:nil gives an empty string.
    void stringAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("text");
        const QString r = QStringLiteral("<ns:R xmlns:ns=\"urn:x\"><return xsi:type=\"xsd:string\">%1</return></ns:R>");
        QTest::newRow("2001") << envelope(r.arg("Hello")) << "Hello";
        QTest::newRow("1999") << envelope(r.arg("Hello"), "1999") << "Hello";
        QTest::newRow("2000/10") << envelope(r.arg("Hello"), "2000/10") << "Hello";
        QTest::newRow("char refs") << envelope(r.arg("Caf&#xE9; &#233;&lt;")) << QString::fromUtf8("Café é<");
        QTest::newRow("cdata") << envelope(r.arg("<![CDATA[<b>]]>")) << "<b>";
        QTest::newRow("untyped, default ns") << envelope("<R xmlns=\"urn:x\"><return>Hi</return></R>") << "Hi";
        QTest::newRow("multi-ref") << envelope("<ns:R xmlns:ns=\"urn:x\"><return href=\"#id0\"/></ns:R><multiRef id=\"id0\" enc:root=\"0\">M</multiRef>") << "M";
        QTest::newRow("nil") << envelope("<ns:R xmlns:ns=\"urn:x\"><return xsi:nil=\"true\"/></ns:R>") << "";
        QTest::newRow("empty") << envelope(r.arg("")) << "";
    }
    void stringAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, text);
        QCOMPARE(ReadStringAnswer(answer), text);
    }

    void structAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("inline") << envelope("<ns:getTranslationResponse xmlns:ns=\"urn:vgx-translate\"><body><text>T</text></body></ns:getTranslationResponse>");
        // The field can be reached through two references, body to "a" and text to "b", or sit in
        // a flat answer with no namespace.
        QTest::newRow("multi-ref") << envelope("<ns:getTranslationResponse xmlns:ns=\"urn:vgx-translate\"><body href=\"#a\"/></ns:getTranslationResponse>"
                                               "<m id=\"a\"><text href=\"#b\"/></m><m id=\"b\">T</m>");
        QTest::newRow("flat") << envelope("<getTranslationResponse><text>T</text></getTranslationResponse>");
    }
    void structAnswers()
    {
        QFETCH(QByteArray, answer);
        QCOMPARE(ReadStructFieldAnswer(answer, "text"), QStringLiteral("T"));
    }

    void badAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("fragment");
        // A fault gives kind Fault with its faultstring. Without a faultstring the message falls
        // back to the faultcode.
        QTest::newRow("fault") << envelope("<E:Fault><faultcode>E:Server</faultcode><faultstring>No such pair</faultstring></E:Fault>")
                               << int(SoapError::Fault) << "No such pair";
        QTest::newRow("fault without text") << envelope("<E:Fault><faultcode>E:Client</faultcode></E:Fault>")
                                            << int(SoapError::Fault) << "reported a fault (E:Client) without a description";
        QTest::newRow("soap 1.2") << QByteArray("<E:Envelope xmlns:E=\"http://www.w3.org/2003/05/soap-envelope\"><E:Body/></E:Envelope>")
                                  << int(SoapError::Answer) << "not a SOAP 1.1 envelope";
        QTest::newRow("html") << QByteArray("<html><body>Proxy error</body></html>") << int(SoapError::Answer) << "not a SOAP 1.1 envelope";
        QTest::newRow("empty") << QByteArray() << int(SoapError::Answer) << "could not be read";
        QTest::newRow("no value") << envelope("<ns:R xmlns:ns=\"urn:x\"/>") << int(SoapError::Answer) << "returns no value";
        QTest::newRow("empty body") << envelope("") << int(SoapError::Answer) << "the body is empty";
        QTest::newRow("dangling") << envelope("<ns:R xmlns:ns=\"urn:x\"><return href=\"#nope\"/></ns:R>") << int(SoapError::Answer) << "names no element";
        QTest::newRow("loop") << envelope("<ns:R xmlns:ns=\"urn:x\"><return href=\"#a\"/></ns:R><m id=\"a\" href=\"#b\"/><m id=\"b\" href=\"#a\"/>")
                              << int(SoapError::Answer) << "loop";
        QTest::newRow("structure") << envelope("<ns:R xmlns:ns=\"urn:x\"><return><a>1</a></return></ns:R>") << int(SoapError::Answer) << "is a structure";
        // The entity declarations are refused as a whole, before any expansion, so the document
        // type alone decides the error.
        QTest::newRow("entities") << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE E [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><E>&b;</E>")
                                  << int(SoapError::Answer) << "document type declarations are not accepted";
        // Only the first 120 bytes of the envelope are kept, which cuts it off partway, so it
        // cannot be read.
        QTest::newRow("truncated") << envelope("<ns:R xmlns:ns=\"urn:x\"><return>x</return></ns:R>").left(120) << int(SoapError::Answer) << "could not be read";
    }
    void badAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, kind);
        QFETCH(QString, fragment);
        try {
            ReadStringAnswer(answer);
            QFAIL("no error");
        } catch (const SoapError& e) {
            QCOMPARE(int(e.kind()), kind);
            QVERIFY2(e.message().contains(fragment), qPrintable(e.message()));
            // Every error of kind Answer opens with the same sentence, whatever the cause.
            if (kind == SoapError::Answer)
                QVERIFY(e.message().startsWith("The answer of the translation service could not be read: "));
        }
    }

    void deepNestingIsRefused()
    {
        QByteArray deep;
        // 5000 opening tags with no closing ones. The depth limit is reported rather than a
        // malformed document.
        for (int i = 0; i < 5000; ++i)
            deep += "<a>";
        try {
            ReadStringAnswer(envelope(QString::fromLatin1(deep)));
            QFAIL("no error");
        } catch (const SoapError& e) {
            QVERIFY2(e.message().contains("nested more than"), qPrintable(e.message()));
        }
    }

    void corporaReplay_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("description");
        // Each file becomes one row, named by corpus and file. The flag picks the description
        // reader or the answer reader.
        for (const char* name : {"fuzz_soap_description", "fuzz_soap_answer"}) {
            QDir dir(QStringLiteral(VERBOLO_SOURCE_DIR "/fuzz/corpus/") + QLatin1String(name));
            for (const QString& f : dir.entryList(QDir::Files))
                QTest::addRow("%s/%s", name, qPrintable(f)) << dir.filePath(f) << (QLatin1String(name) == QLatin1String("fuzz_soap_description"));
        }
    }
    void corporaReplay()
    {
        QFETCH(QString, path);
        QFETCH(bool, description);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Each corpus input must make its reader's exercise return true.
        QVERIFY(description ? ExerciseDescriptionReader(bytes) : ExerciseAnswerReader(bytes));
    }
};

QTEST_GUILESS_MAIN(TestSoapReaders)
#include "tst_soapreaders.moc"
