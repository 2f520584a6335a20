// What the page fetcher makes of a page's bytes, and which addresses it
// takes for the service's own.
#include "service/sites/pagefetcher.h"

#include <QHostInfo>
#include <QtTest>

using namespace verbolo::service;

// Each *_data slot fills a table of named rows, and the slot with the same name minus the suffix
// runs once per row, reading the columns by the names given to addColumn.
class TestPageFetcher : public QObject {
    Q_OBJECT

private slots:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("text");
        // The two-byte sequences decode to é and è under UTF-8, as the expected strings show, so a
        // row whose text keeps them proves UTF-8 was the decoding used.
        const QByteArray cafe = "Le caf\xc3\xa9 est tr\xc3\xa8s bon.";
        // A declared charset holds, a bad byte becomes U+FFFD instead of the
        // whole page turning Western.
        QTest::newRow("UTF-8 declared, bad byte") << cafe + " \xff" << QByteArray("text/html; charset=UTF-8")
                                                  << QStringLiteral("Le café est très bon. \uFFFD");
        // With only text/html in the header, the charset is taken from the meta tag in the body,
        // and the tag itself stays in the decoded text.
        QTest::newRow("UTF-8 in meta, bad byte") << "<meta charset=\"utf-8\">" + cafe + "\xff" << QByteArray("text/html")
                                                 << QStringLiteral("<meta charset=\"utf-8\">Le café est très bon.\uFFFD");
        // The header says ISO-8859-1 and the meta says UTF-8; the lone byte 0xE9 coming out as é
        // shows the header wins, since UTF-8 would turn it into U+FFFD.
        QTest::newRow("header over meta") << QByteArray("<meta charset=\"utf-8\">caf\xe9") << QByteArray("text/html; charset=iso-8859-1")
                                          << QStringLiteral("<meta charset=\"utf-8\">café");
        QTest::newRow("Latin-1 in meta") << QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">\xe9")
                                         << QByteArray("text/html")
                                         << QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">é");
        QTest::newRow("nothing declared, valid UTF-8") << cafe << QByteArray() << QStringLiteral("Le café est très bon.");
        // With nothing declared, bytes that are not valid UTF-8 are read with a single-byte table
        // in which 0x80 gives the euro sign, as this row expects.
        QTest::newRow("nothing declared, not UTF-8") << QByteArray("caf\xe9 \x80") << QByteArray() << QStringLiteral("café €");
        // An unrecognised charset name is not an error: the body is decoded as if nothing were
        // declared, which yields valid UTF-8 here.
        QTest::newRow("unknown charset") << cafe << QByteArray("text/html; charset=x-nonsense")
                                         << QStringLiteral("Le café est très bon.");
        // A UTF-8 byte order mark outranks even the header's charset, and the mark itself is
        // dropped from the text.
        QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + cafe << QByteArray("text/html; charset=iso-8859-1")
                                         << QStringLiteral("Le café est très bon.");
    }
    void decode()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, text);
        QCOMPARE(DecodePage(body, contentType), text);
    }

    void ownAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("own");
        QTest::newRow("127.0.0.1") << "http://127.0.0.1:8711/translate_c?x" << true;
        QTest::newRow("other loopback") << "http://127.8.9.10:8711/" << true;
        QTest::newRow("short form") << "http://127.1:8711/" << true;
        QTest::newRow("one number") << "http://2130706433:8711/" << true;
        // Host names compare without regard to case, and a trailing dot is ignored.
        QTest::newRow("localhost") << "http://LocalHost.:8711/a" << true;
        QTest::newRow("under localhost") << "http://x.localhost:8711/" << true;
        QTest::newRow("IPv6 loopback") << "http://[::1]:8711/" << true;
        QTest::newRow("IPv4 in IPv6") << "http://[::ffff:127.0.0.1]:8711/" << true;
        QTest::newRow("unspecified") << "http://0.0.0.0:8711/" << true;
        // The port must match too: a URL without a port counts as port 80, which differs from
        // 8711.
        QTest::newRow("default port") << "http://127.0.0.1/" << false;
        QTest::newRow("other port") << "http://127.0.0.1:8712/" << false;
        QTest::newRow("elsewhere") << "http://example.org:8711/" << false;
        QTest::newRow("private network") << "http://10.1.2.3:8711/" << false;
    }
    void ownAddress()
    {
        QFETCH(QString, url);
        QFETCH(bool, own);
        QCOMPARE(IsOwnAddress(QUrl(url), 8711), own);
        // The service on port 80 is reached without a port in the address.
        QVERIFY(IsOwnAddress(QUrl(QStringLiteral("http://localhost/")), 80));
        // The machine's own host name, as QHostInfo reports it, is recognised on the matching
        // port.
        QVERIFY(IsOwnAddress(QUrl(QStringLiteral("http://%1:8711/").arg(QHostInfo::localHostName())), 8711));
    }

    // Which destinations a page may be fetched from, with the settings' allowances.
    void destinations_data()
    {
        QTest::addColumn<QString>("allowed");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("fetched");
        const QString none;
        QTest::newRow("public") << none << "example.org" << "93.184.216.34" << true;
        QTest::newRow("public IPv6") << none << "example.org" << "2606:2800:220:1::1" << true;
        // Loopback, unspecified, private, link-local and unique-local ranges in both IPv4 and
        // IPv6, including a private IPv4 address in IPv4-mapped form, are all refused when nothing
        // is allowed.
        for (const char* a : {"127.0.0.2", "0.0.0.0", "10.1.2.3", "172.16.0.1", "172.31.255.255", "192.168.1.1",
                              "169.254.169.254", "::1", "::", "fe80::1", "fd12::1", "::ffff:192.168.0.1"})
            QTest::addRow("%s", a) << none << "x.test" << a << false;
        QTest::newRow("172.32 is public") << none << "x.test" << "172.32.0.1" << true;
        // A name allowance lets the host through even though its address is private; the name
        // compares case-insensitively and ignores a trailing dot.
        QTest::newRow("allowed by name") << "wiki.intranet" << "WIKI.intranet." << "10.0.0.5" << true;
        QTest::newRow("other name") << "wiki.intranet" << "mail.intranet" << "10.0.0.5" << false;
        // Blanks around comma-separated entries are tolerated, and a leading dot allows subdomains
        // at any depth.
        QTest::newRow("allowed domain") << ".corp.example, 127.0.0.1" << "a.b.corp.example" << "192.168.1.1" << true;
        // The suffix must start at a label boundary, so evilcorp.example does not match
        // .corp.example.
        QTest::newRow("not a subdomain") << ".corp.example" << "evilcorp.example" << "192.168.1.1" << false;
        QTest::newRow("allowed range") << "10.1.0.0/16" << "x.test" << "10.1.200.3" << true;
        QTest::newRow("outside the range") << "10.1.0.0/16" << "x.test" << "10.2.0.1" << false;
        QTest::newRow("allowed address") << "127.0.0.1" << "x.test" << "127.0.0.1" << true;
        // An IPv4-mapped IPv6 address is matched against IPv4 allowances as its IPv4 form.
        QTest::newRow("mapped allowed") << "127.0.0.1" << "x.test" << "::ffff:127.0.0.1" << true;
        QTest::newRow("IPv6 range") << "fd00::/8" << "x.test" << "fd12::1" << true;
    }
    void destinations()
    {
        QFETCH(QString, allowed);
        QFETCH(QString, host);
        QFETCH(QString, address);
        QFETCH(bool, fetched);
        DestinationPolicy policy;
        QString error;
        // An empty setting splits into a single empty entry, which setAllowed must accept for the
        // rows with no allowances to pass.
        QVERIFY2(policy.setAllowed(allowed.split(u','), &error), qPrintable(error));
        // A destination is fetched when either its name or its resolved address is allowed, so
        // each row checks both together.
        QCOMPARE(policy.allowsName(host) || policy.allowsAddress(QHostAddress(address)), fetched);
    }

    void destinationSettingsRefused_data()
    {
        QTest::addColumn<QString>("entry");
        // A /33 prefix is longer than the 32 bits of an IPv4 address.
        QTest::newRow("bad range") << "10.0.0.0/33";
        // Entries must be bare names, ranges or addresses, not URLs.
        QTest::newRow("not a name") << "http://intranet/";
        QTest::newRow("blank inside") << "my host";
    }
    void destinationSettingsRefused()
    {
        QFETCH(QString, entry);
        DestinationPolicy policy;
        QString error;
        // A valid first entry shows that one bad entry fails the whole list, and the message must
        // quote the bad entry so it can be found.
        QVERIFY(!policy.setAllowed({QStringLiteral("ok.example"), entry}, &error));
        QVERIFY2(error.contains(entry), qPrintable(error));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, without any GUI.
QTEST_GUILESS_MAIN(TestPageFetcher)
#include "tst_pagefetcher.moc"
