// The main window's web view reading pages through VerboloService's sites 5
// and 7: the page shows translated, and a followed link stays translated.
#include "servicefixture.h"

#include "ui/mainwindow.h"
#include "ui/webview/webview.h"
#include "windowcontrols/windowcontrols.h"
#include "common/appmessages.h"
#include "web/browser.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

using namespace verbolo;
using namespace verbolo::controls;

class TestServiceWeb : public QObject {
    Q_OBJECT
    ServiceProcess m_service;
    PageServer m_pages;
    QTemporaryDir m_dir;
    // Held by pointer, so cleanupTestCase can destroy the window before the service is stopped.
    std::unique_ptr<TfrmMain> m_window;

    // Runs a script in the window's web view and waits up to 5 seconds for its result. If the
    // script does not answer in time, the result is an invalid QVariant.
    QVariant evaluate(const QString& script)
    {
        auto* view = qobject_cast<QWebEngineView*>(m_window->webView().browser()->Widget());
        QVariant result;
        bool done = false;
        view->page()->runJavaScript(script, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        (void)QTest::qWaitFor([&] { return done; }, 5000);
        return result;
    }

    QString pageText()
    {
        auto* view = qobject_cast<QWebEngineView*>(m_window->webView().browser()->Widget());
        // If the browser widget is not a QWebEngineView, the page text is empty.
        if (!view)
            return {};
        QString text;
        bool done = false;
        view->page()->runJavaScript(QStringLiteral("document.body ? document.body.innerText : ''"),
                                    [&](const QVariant& v) {
                                        text = v.toString();
                                        done = true;
                                    });
        (void)QTest::qWaitFor([&] { return done; }, 5000);
        return text;
    }

    // Polls for up to 20 seconds until three things hold at once: the browser's location equals
    // the given address exactly, it is no longer busy, and the page text contains the given text.
    // Each poll runs a script for the text.
    bool waitFor(const QString& location, const QString& text)
    {
        return QTest::qWaitFor([&] {
            Browser* b = m_window->webView().browser();
            return b && b->LocationURL() == location && !b->IsBusy() && pageText().contains(text);
        }, 20000);
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_service.start(&error), qPrintable(error));
        QVERIFY(m_pages.start());
        m_pages.setPage(QStringLiteral("/index.html"), "text/html; charset=utf-8",
                        "<html><head><title>Le chat</title></head><body><p>Le chat noir mange une pomme.</p>"
                        "<p><a id=\"next\" href=\"second.html\">Le livre</a></p></body></html>");
        m_pages.setPage(QStringLiteral("/second.html"), "text/html; charset=utf-8",
                        "<html><body><p>Le livre est sur la table.</p></body></html>");
        // The main window's browser is loaded from this built module.
        SetBrowserModulePath(QStringLiteral(VERBOLO_BIN_DIR "/libverbolo_webengine.so"));
        // Every message box is answered with Ok, so no dialog waits for a user.
        SetMessageHook([](const MessageRequest&) { return QMessageBox::Ok; });

        const QString ini = m_dir.filePath(QStringLiteral("Verbolo.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray services = "[Services]\r\n";
        for (int i = 1; i <= 7; ++i)
            services += "Site" + QByteArray::number(i) + "=127.0.0.1:" + QByteArray::number(m_service.port()) + "\r\n";
        f.write(services);
        f.close();
        MainWindowEnvironment env;
        env.settingsPath = ini;
        env.installLanguage = QStringLiteral("0409");
        m_window = std::make_unique<TfrmMain>(env);
        // The web profile's home and config folders point inside the temporary folder, so the test
        // leaves nothing in the user's profile.
        m_window->webView().setProfileHome(m_dir.filePath(QStringLiteral("nohome")));
        m_window->webView().setProfileConfigHome(m_dir.filePath(QStringLiteral("noconfig")));
        CB1(m_window)->setCurrentIndex(1);  // French
        CB2(m_window)->setCurrentIndex(0);  // English
        m_window->setLanguageCodes(QStringLiteral("fr"), QStringLiteral("en"));
        m_window->show();
        m_window->SpeedButton5Click();  // the web view
    }

    void cleanupTestCase()
    {
        // The window goes first, so its web view has stopped using the service before the service
        // is stopped. The stop must return 0.
        m_window.reset();
        QCOMPARE(m_service.stop(), 0);
    }

    void pagesThroughTheSites_data()
    {
        QTest::addColumn<int>("site");
        QTest::addColumn<QString>("form");
        // The address each site shows for a page. "%1" takes the page's URL as typed, and the
        // location must equal the result exactly.
        QTest::newRow("site 5") << 5 << "/translate_c?sl=fr&&hl=en&&u=%1";
        QTest::newRow("site 7") << 7 << "/Translate/index.shtml?type=url&&from=fre&&to=eng&&url=%1";
    }
    void pagesThroughTheSites()
    {
        QFETCH(int, site);
        QFETCH(QString, form);
        // Choosing the site before typing makes the address bar's load go through that site.
        m_window->webView().setPageSite(PageSite(site));
        const QString page = m_pages.url(QStringLiteral("/index.html"));
        URLs(m_window)->setEditText(page);
        // Return in the address bar's line edit loads the page as a user would.
        QTest::keyClick(URLs(m_window)->lineEdit(), Qt::Key_Return);
        const QString through = m_service.base() + form.arg(page);
        QVERIFY2(waitFor(through, QStringLiteral("The black cat eats an apple.")), qPrintable(pageText()));

        // The link was written to come back through the same site.
        auto* view = qobject_cast<QWebEngineView*>(m_window->webView().browser()->Widget());
        // The link's relative "second.html" resolves against the original page, and the click must
        // land on the same site's address for that page.
        view->page()->runJavaScript(QStringLiteral("document.getElementById('next').click()"));
        const QString next = m_service.base() + form.arg(m_pages.url(QStringLiteral("/second.html")));
        QVERIFY2(waitFor(next, QStringLiteral("The book is on the table.")),
                 qPrintable(m_window->webView().browser()->LocationURL() + u' ' + pageText()));
    }

    // A translated page's script cannot read what the service serves (and
    // so what it would fetch for the page elsewhere): the page runs with an
    // origin of its own.
    void pageScriptsCannotReadTheService()
    {
        // Assumes pagesThroughTheSites ran first and left the view on a service address.
        QVERIFY(m_window->webView().browser()->LocationURL().startsWith(m_service.base()));
        // The probe starts as 'pending' and becomes 'read N' or 'refused' when the fetch settles.
        // The fetch targets the service's own WSDL on the same host and port the page address
        // uses.
        evaluate(QStringLiteral("window.__probe = 'pending';"
                                "fetch('%1/sd/BabelFishService.wsdl').then(r => r.text())"
                                ".then(t => { window.__probe = 'read ' + t.length; })"
                                ".catch(e => { window.__probe = 'refused'; });")
                     .arg(m_service.base()));
        // Waits up to 10 seconds for the fetch to settle before checking how it ended.
        QVERIFY(QTest::qWaitFor([&] { return evaluate(QStringLiteral("window.__probe")).toString() != u"pending"; }, 10000));
        QCOMPARE(evaluate(QStringLiteral("window.__probe")).toString(), QStringLiteral("refused"));
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestServiceWeb test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_serviceweb.moc"
