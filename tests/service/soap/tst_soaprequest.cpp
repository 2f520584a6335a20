// The service's reading of SOAP requests, and the replay of the fuzz corpora
// of the service's two readers of outside input.
#include "service/sites/siteaddress.h"
#include "service/soap/soaprequest.h"
#include "service/soap/soapresponse.h"

#include <QDir>
#include <QtTest>

using namespace verbolo::service;

namespace {

// Wraps a body in a SOAP 1.1 envelope that declares the soap, xsi and xsd prefixes. Rows can then
// use xsi:type and xsi:nil without declaring anything.
QByteArray Envelope(const QByteArray& body)
{
    return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:xsi=\"http://www.w3.org/1999/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/1999/XMLSchema\">"
           "<soap:Body>" + body + "</soap:Body></soap:Envelope>";
}

// Returns "code text" of the SoapFault thrown while reading the XML, or, when a parameter is
// named, while reading that string parameter of the operation. An empty string means nothing was
// thrown.
QString Fault(const QByteArray& xml, const QString& parameter = QString())
{
    try {
        const SoapRequest req = SoapRequest::read(xml);
        if (!parameter.isEmpty())
            req.stringParameter(req.operation(), parameter);
    } catch (const SoapFault& f) {
        return f.code() + u' ' + f.text();
    }
    return {};
}

} // namespace

class TestSoapRequest : public QObject {
    Q_OBJECT
private slots:
    // Text keeps its blanks, entities, character references and CDATA.
    void stringValues()
    {
        const SoapRequest req = SoapRequest::read(Envelope(
            "<BabelFish xmlns=\"urn:xmethodsBabelFish\"><translationmode xsi:type=\"xsd:string\">fr_en</translationmode>"
            "<sourcedata>  a &amp; b&#xE9;&#13;\n<![CDATA[<c>]]>  </sourcedata></BabelFish>"));
        QCOMPARE(req.operation().ns, QStringLiteral("urn:xmethodsBabelFish"));
        QCOMPARE(req.stringParameter(req.operation(), QStringLiteral("translationmode")), QStringLiteral("fr_en"));
        // Worked: "  a &amp; b&#xE9;&#13;\n<![CDATA[<c>]]>  " gives "  a & bé\r\n<c>  ". The
        // leading and trailing blanks stay, &#13; becomes a carriage return before the literal
        // newline, and the CDATA content is taken literally.
        QCOMPARE(req.stringParameter(req.operation(), QStringLiteral("sourcedata")), QStringLiteral("  a & bé\r\n<c>  "));
    }

    // Each row gives a request, a parameter to read (empty: none) and the start of the expected
    // "code text". The actual message only has to begin with that text.
    void faults_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("fault");
        // A header entry marked mustUnderstand="1" is refused, and the fault names its element.
        QTest::newRow("must understand")
            << QByteArray("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Header>"
                          "<h s:mustUnderstand=\"1\"/></s:Header><s:Body><op/></s:Body></s:Envelope>")
            << QString() << "MustUnderstand The header entry h is not understood by this service.";
        // An envelope in the SOAP 1.2 namespace gives VersionMismatch rather than a Client fault.
        QTest::newRow("SOAP 1.2") << QByteArray("<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"/>")
                                  << QString() << "VersionMismatch";
        QTest::newRow("no body") << QByteArray("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"/>")
                                 << QString() << "Client The SOAP envelope has no Body.";
        // p refers to a, a to b, and b back to a. Resolving p must report the circle rather than
        // follow it.
        QTest::newRow("reference circle") << Envelope("<op><p href=\"#a\"/></op><x id=\"a\" href=\"#b\"/><y id=\"b\" href=\"#a\"/>")
                                          << "p" << "Client The request's references go round in a circle.";
        // A reference that is not a local "#id" is refused, and the fault quotes it.
        QTest::newRow("outside reference") << Envelope("<op><p href=\"http://elsewhere/x\"/></op>") << "p"
                                           << "Client The reference \"http://elsewhere/x\" points outside the request.";
        QTest::newRow("nil") << Envelope("<op><p xsi:nil=\"true\"/></op>") << "p"
                             << "Client The parameter p is nil; it must be a string.";
        QTest::newRow("two roots") << QByteArray("<a/><b/>") << QString() << "Client The request is not well-formed XML";
        // A document type declaration is refused even when it declares nothing.
        QTest::newRow("document type")
            << QByteArray("<!DOCTYPE s:Envelope><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"/>")
            << QString() << "Client The request contains a document type declaration, which is not accepted.";
        QTest::newRow("undeclared entity") << Envelope("<op><p>&x;</p></op>") << "p"
                                           << "Client The request is not well-formed XML";
        // The prefix q is not declared, so the type cannot count as a string, and the fault quotes
        // "q:string" as written.
        QTest::newRow("undeclared type prefix") << Envelope("<op><p xsi:type=\"q:string\">x</p></op>") << "p"
                                                << "Client The parameter p must be a string, not q:string.";
        // 20000 sibling elements exceed the element count the reader accepts.
        QTest::newRow("too many elements") << Envelope("<op>" + QByteArray("<e/>").repeated(20000) + "</op>")
                                           << QString() << "Client The request has too many elements.";
        // 60 unclosed <d> elements must give the depth fault, not a well-formedness one, so depth
        // is checked while reading, before the missing end tags are found.
        QTest::newRow("deep") << Envelope(QByteArray("<op>") + QByteArray("<d>").repeated(60)) << QString()
                              << "Client The request's elements are nested too deeply.";
    }
    void faults()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, parameter);
        QFETCH(QString, fault);
        // Fault runs a second time only to print the actual fault when the prefix does not match.
        QVERIFY2(Fault(xml, parameter).startsWith(fault), qPrintable(Fault(xml, parameter)));
    }

    // Every seed of the fuzz corpora goes through the readers without harm.
    // What the answers write for a text, through the XmlEscape the client's
    // requests use too: what XML can carry comes back as it was, a byte
    // order mark and characters past the basic plane included.
    void answerEscapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asciiOnly");
        QTest::addColumn<QString>("written");
        // U+FEFF is written as an ordinary character, kept both at the start and inside a text.
        QTest::newRow("U+FEFF at the start") << QChar(0xFEFF) + QStringLiteral("Greeting.") << false
                                             << QChar(0xFEFF) + QStringLiteral("Greeting.");
        QTest::newRow("U+FEFF inside") << QStringLiteral("a") + QChar(0xFEFF) << false << QStringLiteral("a") + QChar(0xFEFF);
        // The markup characters become entities. The carriage return becomes &#13; while the
        // newline stays literal, so the CR is not lost to the line-end normalisation XML readers
        // apply.
        QTest::newRow("markup and CR") << "a<b>&\"c\"\r\n" << false << "a&lt;b&gt;&amp;&quot;c&quot;&#13;\n";
        // U+0001 and U+FFFE cannot appear in XML, so each is written as "?".
        QTest::newRow("not for XML") << QStringLiteral("a\x01" "b") + QChar(0xFFFE) << false << "a?b?";
        // A character outside the basic plane, held in QString as a surrogate pair, is written as
        // it was.
        QTest::newRow("outside the basic plane") << QString::fromUtf8("\xF0\x9F\x98\x80") << false
                                                 << QString::fromUtf8("\xF0\x9F\x98\x80");
        // With asciiOnly, each non-ASCII character becomes a hexadecimal character reference, and
        // the surrogate pair becomes one reference, &#x1F600;. The "<" is still written as &lt;.
        QTest::newRow("ASCII only") << QChar(0xFEFF) + QStringLiteral("\u00e9<") + QString::fromUtf8("\xF0\x9F\x98\x80")
                                    << true << "&#xFEFF;&#xE9;&lt;&#x1F600;";
    }
    void answerEscapes()
    {
        QFETCH(QString, text);
        QFETCH(bool, asciiOnly);
        QFETCH(QString, written);
        QCOMPARE(verbolo::XmlEscape(text, asciiOnly), written);
    }

    // Every SOAP seed must either read, or fail with a fault that has text. When it reads, each
    // child of the operation is resolved, and a fault from one child is caught so the rest are
    // still tried.
    void fuzzCorpora()
    {
        const QDir soap(QStringLiteral(VERBOLO_SOURCE_DIR "/fuzz/corpus/fuzz_soap_request"));
        int files = 0;
        for (const QFileInfo& fi : soap.entryInfoList(QDir::Files)) {
            QFile f(fi.absoluteFilePath());
            QVERIFY(f.open(QIODevice::ReadOnly));
            try {
                const SoapRequest req = SoapRequest::read(f.readAll());
                for (const auto& c : req.operation().children) {
                    try {
                        req.resolve(*c);
                    } catch (const SoapFault&) {
                    }
                }
            } catch (const SoapFault& fault) {
                QVERIFY(!fault.text().isEmpty());
            }
            ++files;
        }
        const QDir sites(QStringLiteral(VERBOLO_SOURCE_DIR "/fuzz/corpus/fuzz_site_address"));
        for (const QFileInfo& fi : sites.entryInfoList(QDir::Files)) {
            QFile f(fi.absoluteFilePath());
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray input = f.readAll();
            // Each site seed is split at its first '?': the part before it is the path, the part
            // after it the query. With no '?', mid(q + 1) is the whole input.
            const qsizetype q = input.indexOf('?');
            const auto req = RecognizeSiteAddress(QString::fromUtf8(input.left(q)), input.mid(q + 1));
            // Every site seed must be recognised as some site, possibly with an error. A seed that
            // matches none fails the test with its file name.
            QVERIFY2(req.has_value(), qPrintable(fi.fileName()));
            // A seed accepted without error must carry an http or https page, never another
            // scheme.
            if (req->ok())
                QVERIFY(req->page.scheme() == u"http" || req->page.scheme() == u"https");
            ++files;
        }
        // Counts files from both corpora, so a wrong or empty corpus directory fails here instead
        // of passing with no checks.
        QVERIFY(files >= 10);
    }
};

QTEST_GUILESS_MAIN(TestSoapRequest)
#include "tst_soaprequest.moc"
