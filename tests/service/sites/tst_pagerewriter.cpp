// The translated page's <base href> and links.
#include "service/sites/pagerewriter.h"

#include <QtTest>

using namespace verbolo::service;

class TestPageRewriter : public QObject {
    Q_OBJECT
    const QUrl page{QStringLiteral("http://origin.test/dir/page.html")};

    // Builds the address a link is routed through: the translate_c endpoint with the encoded
    // target appended; the prefix's doubled ampersands become &amp;&amp; once the rewriter escapes
    // the attribute.
    static QByteArray Through(const QUrl& u) { return "http://127.0.0.1:8711/translate_c?sl=fr&&hl=en&&u=" + u.toEncoded(); }

private slots:
    void base_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        // Every rewritten page gains a base tag naming its own address, so relative references
        // left untouched, such as images, still load from the origin.
        const QString base = QStringLiteral("<base href=\"http://origin.test/dir/page.html\">");
        // The base goes right after the opening head tag, ahead of any other head content.
        QTest::newRow("after head") << "<!DOCTYPE html><html><head><title>t</title></head>"
                                    << "<!DOCTYPE html><html><head>" + base + "<title>t</title></head>";
        // Without a head tag the base follows the html tag; without that it follows the doctype,
        // and in a bare fragment it comes first.
        QTest::newRow("after html") << "<html lang=fr><body>x" << "<html lang=fr>" + base + "<body>x";
        QTest::newRow("after doctype") << "<!doctype html><p>x" << "<!doctype html>" + base + "<p>x";
        QTest::newRow("fragment") << "<p>x" << base + "<p>x";
        // An existing base is not duplicated: its href is resolved against the page, so ../other/
        // from /dir/ gives /other/, and it is written back double-quoted.
        QTest::newRow("page's own base made absolute")
            << "<head><base href='../other/'></head>" << "<head><base href=\"http://origin.test/other/\"></head>";
        // Markup inside comments is skipped, so the commented-out head is not taken as the
        // insertion point.
        QTest::newRow("head in a comment") << "<!-- <head> --><html><head>" << "<!-- <head> --><html><head>" + base;
    }
    void base()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(RewritePage(html, page), expected);
    }

    void links_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        QTest::newRow("relative") << "<a href=\"b.html\">b</a>"
                                  << "<a href=\"http://127.0.0.1:8711/translate_c?sl=fr&amp;&amp;hl=en&amp;&amp;u=http://origin.test/dir/b.html\">b</a>";
        // Tag and attribute names match whatever their case and keep it; the href's entities are
        // decoded before resolving, then escaped again on output.
        QTest::newRow("entities and single quotes") << "<A class=x HREF='/q?a=1&amp;b=2'>q</A>"
                                                    << "<A class=x HREF=\"http://127.0.0.1:8711/translate_c?sl=fr&amp;&amp;hl=en&amp;&amp;u=http://origin.test/q?a=1&amp;b=2\">q</A>";
        // Unquoted values are handled, iframe src is routed like a link, and the output is always
        // double-quoted.
        QTest::newRow("unquoted, iframe") << "<iframe src=f.html></iframe>"
                                          << "<iframe src=\"http://127.0.0.1:8711/translate_c?sl=fr&amp;&amp;hl=en&amp;&amp;u=http://origin.test/dir/f.html\"></iframe>";
        // Fragment-only, mailto and javascript links are left as they are.
        QTest::newRow("in-page") << "<a href=\"#top\">t</a>" << "<a href=\"#top\">t</a>";
        QTest::newRow("mail") << "<a href=\"mailto:x@y\">m</a>" << "<a href=\"mailto:x@y\">m</a>";
        QTest::newRow("script") << "<a href=\"javascript:go()\">j</a>" << "<a href=\"javascript:go()\">j</a>";
        // Script content is not parsed as markup, so the tag in the string is untouched.
        QTest::newRow("inside script") << "<script>s='<a href=\"x\">'</script>" << "<script>s='<a href=\"x\">'</script>";
        // Image sources are not routed through the service; the base tag is enough for them.
        QTest::newRow("images stay") << "<img src=\"p.png\">" << "<img src=\"p.png\">";
    }
    void links()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        const QString base = QStringLiteral("<base href=\"http://origin.test/dir/page.html\">");
        // The expected strings leave out the base tag, so it is prepended here.
        QCOMPARE(RewritePage(html, page, &Through), base + expected);
    }

    // GET forms go through the site (as a link would); POST forms go to
    // their origin; a form without an action gets the page's own address.
    // Without a way through the site only that missing action is filled in.
    void forms_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("throughSite");
        QTest::addColumn<QString>("plain");  // empty: as it was
        const QString self = QStringLiteral("http://origin.test/dir/page.html");
        QTest::newRow("GET, relative") << "<form action=\"find?x=1\"><input name=q></form>"
                                       << "<form action=\"FORM:http://origin.test/dir/find?x=1\"><input name=q></form>" << "";
        QTest::newRow("method named, single quotes") << "<FORM Method='get' ACTION='/s'>"
                                                      << "<FORM Method='get' ACTION=\"FORM:http://origin.test/s\">" << "";
        // A missing action is inserted first in the tag as the page's own address, through the
        // form callback when one is given and plain otherwise.
        QTest::newRow("no action") << "<form class=f>" << "<form action=\"FORM:" + self + "\" class=f>"
                                   << "<form action=\"" + self + "\" class=f>";
        // An action attribute with no value counts as missing.
        QTest::newRow("bare action") << "<form action>" << "<form action=\"FORM:" + self + "\">"
                                     << "<form action=\"" + self + "\">";
        // A POST form keeps even a relative action verbatim, since the base tag resolves it
        // against the origin.
        QTest::newRow("POST stays") << "<form method=post action=\"login\">" << "<form method=post action=\"login\">" << "";
        QTest::newRow("POST without action") << "<form method=POST>" << "<form action=\"" + self + "\" method=POST>"
                                             << "<form action=\"" + self + "\" method=POST>";
        // A button's formaction inside a GET form is routed just like the form's action.
        QTest::newRow("button of a GET form")
            << "<form action=a><button formaction=\"b.html\">b</button></form>"
            << "<form action=\"FORM:http://origin.test/dir/a\"><button formaction=\"FORM:http://origin.test/dir/b.html\">b</button></form>"
            << "";
        // formmethod=post makes the button submit by POST, so its formaction stays as written
        // while the form's own action is still routed.
        QTest::newRow("button posts") << "<form action=a><input type=submit formaction=b formmethod=post></form>"
                                      << "<form action=\"FORM:http://origin.test/dir/a\"><input type=submit formaction=b formmethod=post></form>"
                                      << "";
        QTest::newRow("mail form stays") << "<form action=\"mailto:x@y\">" << "<form action=\"mailto:x@y\">" << "";
    }
    void forms()
    {
        QFETCH(QString, html);
        QFETCH(QString, throughSite);
        QFETCH(QString, plain);
        const QString base = QStringLiteral("<base href=\"http://origin.test/dir/page.html\">");
        const auto form = [](const QUrl& u) { return "FORM:" + u.toEncoded(); };
        QCOMPARE(RewritePage(html, page, &Through, form), base + throughSite);
        // Without callbacks only a missing action is filled in; an empty plain means the html
        // comes back unchanged apart from the base tag.
        QCOMPARE(RewritePage(html, page), base + (plain.isEmpty() ? html : plain));
    }

    void entities()
    {
        // Named and numeric references, decimal and hexadecimal, are decoded; an unknown name and
        // a lone ampersand pass through unchanged.
        QCOMPARE(DecodeHtmlEntities(QStringLiteral("a&amp;b&#233;&#xE9;&lt;&unknown;&")), QStringLiteral("a&béé<&unknown;&"));
    }

    void textLength_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("length");
        // Only visible text counts: dropping the tags leaves "Le chat", 7 characters.
        QTest::newRow("tags") << "<p class=\"a\">Le chat</p>" << 7;
        // Script and style content is excluded whatever the case of the tag names, leaving only
        // "ab".
        QTest::newRow("script and style") << "<script>var a = '<p>';</script><STYLE>p{}</STYLE>ab" << 2;
        QTest::newRow("comment") << "a<!-- <p>long</p> -->b" << 2;
        // Each reference counts as the one character it decodes to: &, é, é, a no-break space and
        // x make 5.
        QTest::newRow("references") << "&amp;&#233;&#xE9;&nbsp;x" << 5;
        // A < followed by a space and a bare & are plain text, so all 9 characters count.
        QTest::newRow("bare signs") << "1 < 2 & 3" << 9;
        // A character outside the BMP counts once, not as its two UTF-16 units.
        QTest::newRow("surrogate pair") << "\U0001F600" << 1;
        // An unclosed tag at the end adds nothing, leaving just "ab".
        QTest::newRow("unclosed tag") << "ab<p" << 2;
    }
    void textLength()
    {
        QFETCH(QString, html);
        QFETCH(int, length);
        QCOMPARE(PageTextLength(html), length);
    }
};

// Runs the rewriter tests under a QCoreApplication, without any GUI.
QTEST_GUILESS_MAIN(TestPageRewriter)
#include "tst_pagerewriter.moc"
