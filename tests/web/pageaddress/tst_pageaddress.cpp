// The page translation address rules of both programs.
#include "core/services.h"
#include "web/pageaddress.h"

#include <QtTest>

using namespace verbolo;

namespace {
// Short names for the two address programs; the observer one changes the site-1 base and where the
// pair goes in its composed address.
const auto Main = AddressProgram::MainProgram;
const auto Obs = AddressProgram::ObserverProgram;

// Builds a configuration whose seven site hosts are s1.example to s7.example, with site number i+1
// at index i, so every expected address below can be written from the site number alone.
ServicesConfig Hosts()
{
    ServicesConfig c;
    for (int i = 0; i < 7; ++i)
        c.site[i] = QStringLiteral("s%1.example").arg(i + 1);
    return c;
}
} // namespace

// QtTest runs each private slot as a test; each slot ending in _data fills the table that the slot
// of the same name without that ending reads with QFETCH, once per row.
class TstPageAddress : public QObject {
    Q_OBJECT
private slots:
    void baseAddresses_data();
    void baseAddresses();
    void hostWithOwnPortKeepsIt();
    void pairSets_data();
    void pairSets();
    void pairSetSizes();
    void compositions_data();
    void compositions();
    void reWrapUsesMainForm();
    void httpPrefix_data();
    void httpPrefix();
    void siteAddress();
    void messages();
    void directionNamesAndCodes();
    void outOfRangeServer();
    void webViewSiteRules();
};

// Site 1 is the only site here whose base differs by program, the observer base ending in
// "urltext="; sites 4 and 7 add a port of their own when the host has none.
void TstPageAddress::baseAddresses_data()
{
    QTest::addColumn<int>("server");
    QTest::addColumn<bool>("observer");
    QTest::addColumn<QString>("base");
    QTest::newRow("1 main") << 1 << false << "http://s1.example/systran/cgi?partner=demo-SystranSoft&&f=32&&";
    QTest::newRow("1 observer") << 1 << true << "http://s1.example/systran/cgi?partner=demo-SystranSoft&&f=32&&urltext=";
    QTest::newRow("2") << 2 << false << "http://s2.example/tr?";
    QTest::newRow("3") << 3 << true << "http://s3.example/url_b.html?lp=";
    QTest::newRow("4 port") << 4 << false << "http://s4.example:5081/?sequence=core&&language=";
    QTest::newRow("5") << 5 << false << "http://s5.example/translate_c?";
    QTest::newRow("6") << 6 << true << "http://s6.example/?partner=Lycos2-en&&submit=Translate&&";
    QTest::newRow("7 port") << 7 << false << "http://s7.example:2000/Translate/index.shtml?type=url&&";
}

// The bases built from the whole configuration and the base built from one host string must agree,
// so both paths follow one rule for each site and program.
void TstPageAddress::baseAddresses()
{
    QFETCH(int, server);
    QFETCH(bool, observer);
    QFETCH(QString, base);
    const SiteBases b = SiteBases::fromServices(Hosts(), observer ? Obs : Main);
    QCOMPARE(b.of(server), base);
    QCOMPARE(SiteBaseAddress(QStringLiteral("s%1.example").arg(server), server, observer ? Obs : Main), base);
}

void TstPageAddress::hostWithOwnPortKeepsIt()
{
    // A host setting with a port of its own (a local site) is not given a second one.
    QCOMPARE(SiteBaseAddress(QStringLiteral("127.0.0.1:4000"), 4, Main),
             QStringLiteral("http://127.0.0.1:4000/?sequence=core&&language="));
    // A bracketed IPv6 literal with a port keeps that port; without one, the next row shows site
    // 7's port 2000 added after the closing bracket despite the colons inside it.
    QCOMPARE(SiteBaseAddress(QStringLiteral("[::1]:4000"), 7, Main),
             QStringLiteral("http://[::1]:4000/Translate/index.shtml?type=url&&"));
    QCOMPARE(SiteBaseAddress(QStringLiteral("[::1]"), 7, Main),
             QStringLiteral("http://[::1]:2000/Translate/index.shtml?type=url&&"));
}

// Pairs are source and destination codes joined by "_" and compared case-sensitively; site 7
// offers any string at all, even the malformed "x_".
void TstPageAddress::pairSets_data()
{
    QTest::addColumn<int>("server");
    QTest::addColumn<QString>("pair");
    QTest::addColumn<bool>("main");
    QTest::addColumn<bool>("observer");
    QTest::newRow("1 fr_en") << 1 << "fr_en" << true << true;
    QTest::newRow("1 en_ja") << 1 << "en_ja" << false << false;
    QTest::newRow("2 en_ru refused") << 2 << "en_ru" << false << false;
    QTest::newRow("2 ru_en offered") << 2 << "ru_en" << true << true;
    QTest::newRow("3 en_de both") << 3 << "en_de" << true << true;
    // Site 3 is the only site whose observer set is smaller than its main set, dropping ja_en and
    // en_zh.
    QTest::newRow("3 ja_en main only") << 3 << "ja_en" << true << false;
    QTest::newRow("3 en_zh main only") << 3 << "en_zh" << true << false;
    QTest::newRow("4 en_pt") << 4 << "en_pt" << true << true;
    QTest::newRow("4 fr_de refused") << 4 << "fr_de" << false << false;
    QTest::newRow("5 es_fr") << 5 << "es_fr" << true << true;
    QTest::newRow("5 fr_ru refused") << 5 << "fr_ru" << false << false;
    QTest::newRow("6 it_fr") << 6 << "it_fr" << true << true;
    QTest::newRow("7 zh_ko") << 7 << "zh_ko" << true << true;
    QTest::newRow("7 en_en") << 7 << "en_en" << true << true;
    QTest::newRow("7 junk") << 7 << "x_" << true << true;
    QTest::newRow("case matters") << 5 << "FR_EN" << false << false;
}

void TstPageAddress::pairSets()
{
    QFETCH(int, server);
    QFETCH(QString, pair);
    QFETCH(bool, main);
    QFETCH(bool, observer);
    QCOMPARE(IsPairOffered(server, pair, Main), main);
    QCOMPARE(IsPairOffered(server, pair, Obs), observer);
}

void TstPageAddress::pairSetSizes()
{
    // Count each site's pairs over all 100 codes pairs; a language to itself
    // is refused by sites 1 to 6.
    const QStringList codes = {"en", "fr", "de", "es", "it", "pt", "ru", "zh", "ko", "ja"};
    // Expected counts for each site, indexed by server minus 1; only site 3 differs by program (19
    // against 12), and site 7 offers all 100 pairs.
    const int expectedMain[] = {17, 19, 19, 10, 17, 17, 100};
    const int expectedObs[] = {17, 19, 12, 10, 17, 17, 100};
    for (int server = 1; server <= 7; ++server) {
        int nMain = 0, nObs = 0;
        for (const QString& s : codes)
            for (const QString& d : codes) {
                const QString pair = s + "_" + d;
                // Each bool adds 0 or 1, so the sum counts the offered pairs.
                nMain += IsPairOffered(server, pair, Main);
                nObs += IsPairOffered(server, pair, Obs);
                // Site 7 is left out because it offers every pair, en_en included.
                if (s == d && server < 7)
                    QVERIFY(!IsPairOffered(server, pair, Main) && !IsPairOffered(server, pair, Obs));
            }
        QCOMPARE(nMain, expectedMain[server - 1]);
        QCOMPARE(nObs, expectedObs[server - 1]);
    }
    // Site 4 offers exactly the pairs that have a direction name.
    for (const QString& s : codes)
        for (const QString& d : codes)
            QCOMPARE(IsPairOffered(4, s + "_" + d, Main), !SiteDirectionName(s, d).isEmpty());
}

// Each composed address starts with the site's base, then adds the pair and the page in the site's
// own order; on site 1 the observer puts "lp=" after the page because its base already ends in
// "urltext=".
void TstPageAddress::compositions_data()
{
    QTest::addColumn<int>("server");
    QTest::addColumn<bool>("observer");
    QTest::addColumn<QString>("src");
    QTest::addColumn<QString>("dst");
    QTest::addColumn<QString>("address");
    // The page holds "&", "#" and a space, and the expected addresses show all of them appended
    // unescaped.
    const QString p = "a.example/x?q=1&b=2#top page";
    QTest::newRow("1 main") << 1 << false << "fr" << "en"
        << "http://s1.example/systran/cgi?partner=demo-SystranSoft&&f=32&&lp=fr_en&&urltext=" + p;
    QTest::newRow("1 observer") << 1 << true << "fr" << "en"
        << "http://s1.example/systran/cgi?partner=demo-SystranSoft&&f=32&&urltext=" + p + "&&lp=fr_en";
    QTest::newRow("2") << 2 << false << "en" << "ja"
        << "http://s2.example/tr?lp=en_ja&&url=" + p + "&&doit=done&&tt=url&&urltext=";
    QTest::newRow("3") << 3 << true << "de" << "fr" << "http://s3.example/url_b.html?lp=de_fr&&url=" + p;
    QTest::newRow("4") << 4 << false << "pt" << "en"
        << "http://s4.example:5081/?sequence=core&&language=Portuguese/English&&url=" + p;
    // Site 4 refuses fr_de, yet composing still succeeds with an empty language value, so
    // composing does not check whether the pair is offered.
    QTest::newRow("4 no name") << 4 << false << "fr" << "de"
        << "http://s4.example:5081/?sequence=core&&language=&&url=" + p;
    QTest::newRow("5") << 5 << false << "fr" << "en" << "http://s5.example/translate_c?sl=fr&&hl=en&&u=" + p;
    QTest::newRow("6") << 6 << true << "en" << "it"
        << "http://s6.example/?partner=Lycos2-en&&submit=Translate&&lp=en_it&&urltext=" + p;
    QTest::newRow("7") << 7 << false << "pt" << "ru"
        << "http://s7.example:2000/Translate/index.shtml?type=url&&from=poe&&to=rus&&url=" + p;
    // Site 7 uses the three-letter codes of SiteLanguageCode; zh has none, so "from=" is left
    // empty.
    QTest::newRow("7 zh no code") << 7 << false << "zh" << "en"
        << "http://s7.example:2000/Translate/index.shtml?type=url&&from=&&to=eng&&url=" + p;
    QTest::newRow("7 en to itself") << 7 << true << "en" << "en"
        << "http://s7.example:2000/Translate/index.shtml?type=url&&from=eng&&to=eng&&url=" + p;
}

void TstPageAddress::compositions()
{
    QFETCH(int, server);
    QFETCH(bool, observer);
    QFETCH(QString, src);
    QFETCH(QString, dst);
    QFETCH(QString, address);
    const SiteBases b = SiteBases::fromServices(Hosts(), observer ? Obs : Main);
    // Must equal p in compositions_data, or every row would fail.
    const QString page = "a.example/x?q=1&b=2#top page";
    QCOMPARE(TranslatedPageAddress(b, server, src, dst, page), address);
    // Whatever a site composes lies on that site.
    QVERIFY(IsSiteAddress(b, server, address));
}

// Re-wrapping a followed link uses the main form for both programs: for sites 1, 3 and 4, the
// sites that re-send followed links, the observer bases give the same address as the main
// composition.
void TstPageAddress::reWrapUsesMainForm()
{
    const QString link = "http://elsewhere.example/p.html";
    const SiteBases mainBases = SiteBases::fromServices(Hosts(), Main);
    const SiteBases obsBases = SiteBases::fromServices(Hosts(), Obs);
    for (int server : {1, 3, 4}) {
        const QString wrapped = ReWrapAddress(mainBases, server, "en", "fr", link);
        QCOMPARE(wrapped, TranslatedPageAddress(mainBases, server, "en", "fr", link));
        QCOMPARE(ReWrapAddress(obsBases, server, "en", "fr", link), wrapped);
        QVERIFY(IsSiteAddress(mainBases, server, wrapped));
    }
    // No pair test: site 1 wraps a pair it does not offer.
    QCOMPARE(ReWrapAddress(mainBases, 1, "ja", "ru", "x"),
             "http://s1.example/systran/cgi?partner=demo-SystranSoft&&f=32&&lp=ja_ru&&urltext=x");
}

void TstPageAddress::httpPrefix_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("bare host") << "www.example.org" << "http://www.example.org";
    QTest::newRow("already") << "http://a.example/" << "http://a.example/";
    QTest::newRow("secure scheme") << "https://a.example/" << "http://https://a.example/";
    QTest::newRow("upper case scheme") << "HTTP://a.example/" << "http://HTTP://a.example/";
    QTest::newRow("only in query") << "a.example/?u=http://b" << "a.example/?u=http://b";
    QTest::newRow("empty") << "" << "http://";
    QTest::newRow("spaces kept") << " a b " << "http:// a b ";
}

void TstPageAddress::httpPrefix()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(AddHttpPrefix(in), out);
}

// An address is on a site when that site's whole base appears in it, case-sensitively, anywhere,
// as the view-source row shows; a base cut short does not match.
void TstPageAddress::siteAddress()
{
    const SiteBases m = SiteBases::fromServices(Hosts(), Main);
    const SiteBases o = SiteBases::fromServices(Hosts(), Obs);
    // Built on the main base; the observer site-1 base expects "urltext=" right after "f=32&&",
    // which this address lacks.
    const QString onSite1 = m.of(1) + "lp=fr_en&&urltext=http://x";
    QVERIFY(IsSiteAddress(m, 1, onSite1));
    // The observer's site-1 base needs "urltext=" right after the prefix.
    QVERIFY(!IsSiteAddress(o, 1, onSite1));
    QVERIFY(IsSiteAddress(o, 1, o.of(1) + "http://x&&lp=fr_en"));
    // Case-sensitive, whole base, anywhere in the address.
    QVERIFY(!IsSiteAddress(m, 5, "HTTP://S5.EXAMPLE/translate_c?sl=fr"));
    QVERIFY(!IsSiteAddress(m, 5, "http://s5.example/translate"));
    QVERIFY(IsSiteAddress(m, 5, "view-source:http://s5.example/translate_c?"));
    QVERIFY(!IsSiteAddress(m, 3, m.of(5)));
}

// The message joins both names with "->", adds the server number, a carriage return and the given
// suggestion text; the last check holds that no newline is ever used.
void TstPageAddress::messages()
{
    QCOMPARE(NotSupportedMessage("French", "Russian", 5, TryAnotherServer),
             QString("French->Russian Translation are not supported by Server 5\rTry another server please."));
    QCOMPARE(NotSupportedMessage("English", "English", 1, TryServerAnother),
             QString("English->English Translation are not supported by Server 1\rTry Server another please."));
    QVERIFY(!NotSupportedMessage("a", "b", 3, "c").contains('\n'));
}

// Direction names exist only for some pairs and only for lowercase codes; SiteLanguageCode gives
// three-letter site codes, empty for zh, ko and the empty code, which is what empties "from=" in
// site 7's zh composition.
void TstPageAddress::directionNamesAndCodes()
{
    QCOMPARE(SiteDirectionName("es", "en"), QString("Spanish/English"));
    QCOMPARE(SiteDirectionName("en", "pt"), QString("English/Portuguese"));
    QCOMPARE(SiteDirectionName("en", "ja"), QString());
    QCOMPARE(SiteDirectionName("EN", "fr"), QString());
    const QStringList codes = {"en", "pt", "es", "fr", "de", "it", "ja", "ru", "zh", "ko", ""};
    const QStringList site = {"eng", "poe", "spa", "fre", "ger", "ita", "jpn", "rus", "", "", ""};
    for (int i = 0; i < codes.size(); ++i)
        QCOMPARE(SiteLanguageCode(codes[i]), site[i]);
}

// Servers outside 1 to 7 (0, 8 and -1) must give false or an empty string from every function
// tested here.
void TstPageAddress::outOfRangeServer()
{
    const SiteBases m = SiteBases::fromServices(Hosts(), Main);
    for (int server : {0, 8, -1}) {
        QVERIFY(!IsPairOffered(server, "fr_en", Main));
        QVERIFY(TranslatedPageAddress(m, server, "fr", "en", "p").isEmpty());
        QVERIFY(!IsSiteAddress(m, server, "anything"));
        QVERIFY(m.of(server).isEmpty());
    }
}

void TstPageAddress::webViewSiteRules()
{
    // site: re-sends followed links, skips "http://", tests the pair first
    const struct { PageSite site; bool reSends, skipsPrefix, testsPair; } table[] = {
        {PageSite::Site1, true, true, true},    {PageSite::Site2, false, false, true},
        {PageSite::Site3, true, false, true},   {PageSite::Site4, true, false, true},
        {PageSite::Site5, false, false, true},  {PageSite::Site6, false, false, true},
        {PageSite::Site7, false, false, false},
    };
    // Each row checks the three flags for one site, passing the site number as the failure message
    // so a failing row names its site; site 7, which offers every pair, is the only site that does
    // not test the pair first.
    for (const auto& row : table) {
        const QByteArray name = QByteArray::number(SiteNumber(row.site));
        QVERIFY2(ReSendsFollowedLinks(row.site) == row.reSends, name);
        QVERIFY2(SkipsHttpPrefix(row.site) == row.skipsPrefix, name);
        QVERIFY2(TestsPairFirst(row.site) == row.testsPair, name);
    }
}

// QTEST_APPLESS_MAIN runs the tests without creating an application object, so none may need a
// GUI; the .moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_APPLESS_MAIN(TstPageAddress)
#include "tst_pageaddress.moc"
