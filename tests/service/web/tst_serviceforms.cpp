// A search form of a page read through VerboloService's site 5, filled in
// and sent from a real browser with the keyboard: the answer comes back
// through the site, translated, with what was typed.
#include "servicefixture.h"

#include <QApplication>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

class TestServiceForms : public QObject {
    Q_OBJECT
    ServiceProcess m_service;
    // Serves the pages the service fetches, and reports through lastQuery the query the service
    // sent for a path.
    PageServer m_pages;

    // runJavaScript answers asynchronously: the callback sets text and done, and qWaitFor runs the
    // event loop until then, for up to 5 seconds. When it times out, the empty string is returned.
    QString bodyText(QWebEngineView& view)
    {
        QString text;
        bool done = false;
        view.page()->runJavaScript(QStringLiteral("document.body ? document.body.innerText : ''"), [&](const QVariant& v) {
            text = v.toString();
            done = true;
        });
        static_cast<void>(QTest::qWaitFor([&] { return done; }, 5000));
        return text;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_service.start(&error), qPrintable(error));
        QVERIFY(m_pages.start());
        // The form has the relative action "sport.html" and no method, so submitting it is a GET
        // that carries the field q as the query.
        m_pages.setPage(QStringLiteral("/search.html"), "text/html; charset=utf-8",
                        "<html><body><p>Le chat cherche.</p>"
                        "<form action=\"sport.html\"><input id=\"q\" name=\"q\" autofocus></form></body></html>");
        m_pages.setPage(QStringLiteral("/sport.html"), "text/html; charset=utf-8",
                        "<html><body><p>Le chien mange une pomme.</p></body></html>");
    }

    void cleanupTestCase() { QCOMPARE(m_service.stop(), 0); }

    void getFormComesBackThroughTheSite()
    {
        QWebEngineView view;
        view.resize(800, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The page address goes into "%1" unencoded, and TolerantMode at load turns it into a
        // valid URL.
        const QString site = m_service.base() + QStringLiteral("/translate_c?sl=fr&&hl=en&&u=%1");
        view.load(QUrl(site.arg(m_pages.url(QStringLiteral("/search.html"))), QUrl::TolerantMode));
        QVERIFY2(QTest::qWaitFor([&] { return bodyText(view).contains(QStringLiteral("The cat")); }, 20000),
                 qPrintable(bodyText(view)));

        // Typed into the focused field, sent with Return.
        view.page()->runJavaScript(QStringLiteral("document.getElementById('q').focus()"));
        // QWebEngineView takes keyboard input through its focus proxy when it has one, so the keys
        // are sent there.
        QWidget* input = view.focusProxy() ? view.focusProxy() : &view;
        input->setFocus();
        // The short wait gives the page's focus() call time to land before typing starts.
        QTest::qWait(200);
        QTest::keyClicks(input, QStringLiteral("football"));
        QTest::keyClick(input, Qt::Key_Return);

        QVERIFY2(QTest::qWaitFor([&] { return bodyText(view).contains(QStringLiteral("The dog eats an apple.")); }, 20000),
                 qPrintable(view.url().toString() + u' ' + bodyText(view)));
        // The service fetched sport.html with exactly the typed field as its query.
        QCOMPARE(m_pages.lastQuery(QStringLiteral("/sport.html")), QByteArray("q=football"));
        // The browser must end on site 5's address for sport.html with the query. This shows the
        // submission came back through the site rather than going to the page server directly.
        QCOMPARE(view.url().toString(QUrl::FullyEncoded),
                 QUrl(site.arg(m_pages.url(QStringLiteral("/sport.html?q=football"))), QUrl::TolerantMode)
                     .toString(QUrl::FullyEncoded));
    }
};

int main(int argc, char* argv[])
{
    // Qt WebEngine needs shared OpenGL contexts, and the attribute must be set before the
    // application object exists. This is why the file has its own main instead of a QtTest macro.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestServiceForms test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_serviceforms.moc"
