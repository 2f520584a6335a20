// The service recognises every site address that the client composes, with
// the client's own composition functions, and the links it writes back come
// through the same site again.
#include "core/services.h"
#include "service/sites/siteaddress.h"
#include "web/pageaddress.h"

#include <QtTest>

using namespace verbolo;
using namespace verbolo::service;

namespace {

// What the browser sends for an address the client composed: path and query
// of the request line.
std::optional<SiteRequest> AsSent(const QString& address)
{
    // TolerantMode lets a composed address with raw characters, such as the space in "a b.html",
    // still parse. The query is taken fully encoded and as Latin-1 bytes because the recogniser
    // works on the raw path and query, not on decoded text.
    const QUrl url(address, QUrl::TolerantMode);
    return RecognizeSiteAddress(url.path(), url.query(QUrl::FullyEncoded).toLatin1());
}

} // namespace

class TestSiteAddress : public QObject {
    Q_OBJECT
private slots:
    // Builds 28 looped rows: each of sites 1 to 7, with two pages, for the main program (fr to en)
    // and for the observer program (es to en). The two pages are a plain one and one whose query
    // holds an empty pair between "b=2" and "c=3". Four single rows follow for other language
    // pairs and for an https page with a space in its path.
    void recognisesClientAddresses_data()
    {
        QTest::addColumn<int>("site");
        QTest::addColumn<int>("program");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("page");
        const QString plain = QStringLiteral("http://127.0.0.1:18799/index.html");
        const QString query = QStringLiteral("http://127.0.0.1:18799/find?a=1&b=2&&c=3");
        // The program goes through the table as an int and is turned back into an AddressProgram
        // in the test function.
        const int main = int(AddressProgram::MainProgram);
        const int observer = int(AddressProgram::ObserverProgram);
        for (int site = 1; site <= 7; ++site) {
            for (const QString& page : {plain, query}) {
                // The row name carries the site, the program and the whole page, so a failure
                // names exactly which combination broke.
                QTest::addRow("site %d main %s", site, qPrintable(page)) << site << main << "fr" << "en" << page;
                QTest::addRow("site %d observer %s", site, qPrintable(page)) << site << observer << "es" << "en" << page;
            }
        }
        // Portuguese as the source on site 7, beyond the French and Spanish of the looped rows.
        QTest::newRow("site 7 Portuguese") << 7 << main << "pt" << "en" << plain;
        // English as the source rather than the target, on site 4.
        QTest::newRow("site 4 English/Italian") << 4 << main << "en" << "it" << plain;
        QTest::newRow("site 2 ru_en") << 2 << main << "ru" << "en" << plain;
        // An https page whose path holds a space, so the page must survive encoding into the
        // address and decoding back out.
        QTest::newRow("site 5 https page") << 5 << main << "fr" << "en" << "https://127.0.0.1:18443/a b.html";
    }
    void recognisesClientAddresses()
    {
        QFETCH(int, site);
        QFETCH(int, program);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, page);
        const SiteBases bases = SiteBases::fromServices(ServicesConfig(), AddressProgram(program));
        const QString address = TranslatedPageAddress(bases, site, source, target, page);
        QVERIFY(address.startsWith(QStringLiteral("http://127.0.0.1:8711/")));
        // Round trip: the address the client composed is cut into path and query and recognised,
        // and site, languages and page must all come back as they went in.
        const std::optional<SiteRequest> req = AsSent(address);
        QVERIFY2(req.has_value(), qPrintable(address));
        // A recognised address can still be refused (ok() false). Printing its error makes a
        // failure say why.
        QVERIFY2(req->ok(), qPrintable(req->error));
        QCOMPARE(req->site, site);
        QCOMPARE(req->source, source);
        QCOMPARE(req->target, target);
        // Compared as QUrl values rather than strings, so the recognised page only has to equal
        // the parsed form of the original, not its exact spelling.
        QCOMPARE(req->page, QUrl(page));
    }

    // Site 1 takes a bare host name; sites 1, 3 and 4 get links re-wrapped by
    // the client, which the service reads like any other address.
    void bareHostAndReWrappedLinks()
    {
        const SiteBases bases = SiteBases::fromServices(ServicesConfig(), AddressProgram::MainProgram);
        auto req = AsSent(TranslatedPageAddress(bases, 1, QStringLiteral("fr"), QStringLiteral("en"),
                                                QStringLiteral("127.0.0.1:18799/x.html")));
        QVERIFY(req && req->ok());
        QCOMPARE(req->page, QUrl(QStringLiteral("http://127.0.0.1:18799/x.html")));
        // Each of sites 1, 3 and 4 re-wraps the same page from en to es. The result must be
        // recognised as that same site with the page unchanged.
        for (int site : {1, 3, 4}) {
            req = AsSent(ReWrapAddress(bases, site, QStringLiteral("en"), QStringLiteral("es"),
                                       QStringLiteral("http://127.0.0.1:18799/y.html")));
            QVERIFY(req && req->ok());
            QCOMPARE(req->site, site);
            QCOMPARE(req->page, QUrl(QStringLiteral("http://127.0.0.1:18799/y.html")));
        }
    }

    // Each row is a path and raw query shaped like one site's address but carrying a bad value.
    // The expected text need only appear somewhere in the reported error, so the wording around it
    // may change.
    void refusals_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("error");
        // "xx_yy" is not a pair the service knows.
        QTest::newRow("unknown pair") << "/tr" << QByteArray("lp=xx_yy&&url=http://a/&&doit=done&&tt=url&&urltext=")
                                      << "no language pair";
        // An empty language= leaves site 4 with no direction.
        QTest::newRow("site 4 without direction") << "/" << QByteArray("sequence=core&&language=&&url=http://a/")
                                                  << "no translation direction";
        QTest::newRow("site 7 Chinese") << "/Translate/index.shtml" << QByteArray("type=url&&from=&&to=eng&&url=http://a/")
                                        << "no language in from=";
        QTest::newRow("site 5 unknown code") << "/translate_c" << QByteArray("sl=xx&&hl=en&&u=http://a/")
                                             << "\"xx\" in sl=";
        // A file: page is refused even though its language pair is valid.
        QTest::newRow("file page") << "/translate_c" << QByteArray("sl=fr&&hl=en&&u=file:///etc/passwd")
                                   << "Only http and https";
        // An empty url= on site 1's own path gives "no page".
        QTest::newRow("no page") << "/url_b.html" << QByteArray("lp=fr_en&&url=") << "no page";
    }
    void refusals()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, query);
        QFETCH(QString, error);
        // Unlike the cases in notASite, these must yield a value, because the shape matches a
        // site. The value carries the error instead of being an empty optional.
        const auto req = RecognizeSiteAddress(path, query);
        QVERIFY(req.has_value());
        QVERIFY2(req->error.contains(error), qPrintable(req->error));
    }

    // An empty optional means the request matches no site at all. Examples are the root with no
    // query, "/translate_c" without its site parameters, and an unrelated file.
    void notASite()
    {
        QVERIFY(!RecognizeSiteAddress(QStringLiteral("/"), QByteArray()));
        QVERIFY(!RecognizeSiteAddress(QStringLiteral("/translate_c"), QByteArray("q=1")));
        QVERIFY(!RecognizeSiteAddress(QStringLiteral("/favicon.ico"), QByteArray()));
    }

    // A link written back into a page brings its target through the same site
    // and languages, its fragment kept for the browser.
    void linksComeBackThroughTheSite()
    {
        const SiteBases bases = SiteBases::fromServices(ServicesConfig(), AddressProgram::MainProgram);
        for (int site : {2, 5, 6, 7}) {
            // Each site first composes and recognises a pt to en page. The recognised request then
            // writes further links with the same site and languages.
            const auto first = AsSent(TranslatedPageAddress(bases, site, QStringLiteral("pt"), QStringLiteral("en"),
                                                            QStringLiteral("http://127.0.0.1:18799/a.html")));
            QVERIFY(first && first->ok());
            const QUrl link(QStringLiteral("http://127.0.0.1:18799/dir/b.html?x=1&y=2#part"));
            const QByteArray address = first->addressFor("127.0.0.1:8711", link);
            QVERIFY2(address.endsWith("#part"), address.constData());
            // addressFor yields bytes, so the address is turned back into a QString before it is
            // cut into path and query again.
            const auto again = AsSent(QString::fromUtf8(address));
            QVERIFY2(again && again->ok(), address.constData());
            QCOMPARE(again->site, site);
            QCOMPARE(again->source, QStringLiteral("pt"));
            QCOMPARE(again->target, QStringLiteral("en"));
            QCOMPARE(again->page, QUrl(QStringLiteral("http://127.0.0.1:18799/dir/b.html?x=1&y=2")));
        }
    }

    // A GET form's action through a site: submitted with its fields, it
    // leads to the site address of the action with those fields as query.
    void formsComeBackThroughTheSite()
    {
        const SiteBases bases = SiteBases::fromServices(ServicesConfig(), AddressProgram::MainProgram);
        for (int site : {2, 5, 6, 7}) {
            const auto page = AsSent(TranslatedPageAddress(bases, site, QStringLiteral("fr"), QStringLiteral("en"),
                                                           QStringLiteral("http://127.0.0.1:18799/a.html")));
            QVERIFY(page && page->ok());
            const QUrl action(QStringLiteral("http://127.0.0.1:18799/search?old=1#top"));
            // formActionFor gives the action a GET form gets inside the translated page. Only its
            // path is used below, because a browser replaces an action's query with the form's
            // fields.
            const QUrl formAddress(QString::fromUtf8(page->formActionFor("127.0.0.1:8711", action)));
            // The browser keeps the path and puts the fields in the query.
            const auto submission =
                RecognizeFormSubmission(formAddress.path(), QByteArray("q=caf%C3%A9&&n=2"), "localhost:8711");
            QVERIFY(submission.has_value());
            QVERIFY2(submission->error.isEmpty(), qPrintable(submission->error));
            QVERIFY2(submission->location.startsWith("http://localhost:8711/"), submission->location.constData());
            const auto again = AsSent(QString::fromUtf8(submission->location));
            QVERIFY2(again && again->ok(), submission->location.constData());
            QCOMPARE(again->site, site);
            QCOMPARE(again->source, QStringLiteral("fr"));
            // The submitted fields replace the action's own "old=1", and "#top" is gone. The
            // recognised page therefore has exactly the fields as its query, with their
            // percent-encoding kept.
            QCOMPARE(again->page, QUrl(QStringLiteral("http://127.0.0.1:18799/search?q=caf%C3%A9&&n=2")));
        }
        // "/translate_c" is not a form-submission path, so no value comes back.
        QVERIFY(!RecognizeFormSubmission(QStringLiteral("/translate_c"), QByteArray("q=1"), "h"));
        // A form-submission path the service does not accept as its own is answered with an error
        // and an empty location, so nothing is redirected.
        const auto forged = RecognizeFormSubmission(QStringLiteral("/verbolo-form/bm90IGEgc2l0ZQ"), QByteArray(), "h");
        QVERIFY(forged && !forged->error.isEmpty() && forged->location.isEmpty());
    }
};

// The recognisers need no GUI, so the slots run under a plain QCoreApplication.
QTEST_GUILESS_MAIN(TestSiteAddress)
#include "tst_siteaddress.moc"
