// The observer against a real headless Chromium that shows pages of a local
// web site: tabs opened and closed come and go in order, the window's
// commands reach the browser, and a missing browser is started on demand.

#include "chromiumpeer.h"
#include "observeron.h"
#include "pagepeer.h"

#include "observer/devtoolswindowlist.h"
#include "observer/observerform.h"
#include "observer/shellwindowobserver.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace verbolo;
using namespace verbolo::observer;

namespace {

// The browser answers slowly while other programs keep both cores busy.
constexpr int Slow = 30000;

// Waits until EXPR holds once. The browser's own list may show a tab between
// two addresses for a moment, so a state is not asked for twice.
#define WAIT_FOR(expr) QVERIFY2(QTest::qWaitFor([&] { return bool(expr); }, Slow), #expr)

QStringList urls(const QList<TDevToolsTarget>& pages)
{
    QStringList out;
    for (const auto& p : pages)
        out << p.url;
    return out;
}

} // namespace

class TestDevToolsWindowList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void tabsComeAndGoInOrder();
    void observerWindowDrivesTheBrowser();
    void newWindowStartsMissingBrowser();
    void unstartableBrowserIsReported();
    void titlesOfTabsOpenedLaterAreShown();
    void startBrowserFromTheList();

private:
    ChromiumPeer chromium_;
    PagePeer site_;
};

void TestDevToolsWindowList::initTestCase()
{
    if (!ChromiumPeer::available())
        QSKIP("Debian's chromium package is not installed");
    QVERIFY(site_.listen());
    QString error;
    QVERIFY2(chromium_.start(&error), qPrintable(error));
}

void TestDevToolsWindowList::cleanupTestCase()
{
    chromium_.stop();
}

void TestDevToolsWindowList::init()
{
    // Each test starts with the browser showing one blank tab.
    const QString keep = chromium_.openTab(QStringLiteral("about:blank"));
    QVERIFY(!keep.isEmpty());
    for (const TDevToolsTarget& t : chromium_.pages())
        if (t.id != keep)
            chromium_.closeTab(t.id);
    WAIT_FOR((chromium_.pages().size()) == (1));
}

void TestDevToolsWindowList::tabsComeAndGoInOrder()
{
    TDevToolsWindowList list(chromium_.devTools(), QString());
    TShellWindowObserver o(&list);
    o.setLoggingDirs(true);
    o.setActive(true);
    // The browser's own first tab.
    WAIT_FOR((entryUrls(o)) == (QStringList{"1 about:blank"}));

    const QString a = chromium_.openTab(site_.url("/a"));
    WAIT_FOR(entryUrls(o) == QStringList({"1 about:blank", "2 " + site_.url("/a")}));
    const QString b = chromium_.openTab(site_.url("/b%20c"));
    WAIT_FOR(entryUrls(o) == QStringList({"1 about:blank", "2 " + site_.url("/a"), "3 " + site_.url("/b c")}));
    const quint32 handleB = o.Windows().at(2)->Handle;
    const QString hex = QStringLiteral("%1").arg(handleB, 8, 16, QLatin1Char('0')).toUpper();
    QVERIFY2(o.Log().last().startsWith(QStringLiteral("3,-,Hwnd,:,") + hex + QLatin1Char(',') + site_.url("/b c")),
             qPrintable(o.Log().last()));

    QVERIFY(chromium_.closeTab(a));
    WAIT_FOR(entryUrls(o) == QStringList({"1 about:blank", "2 " + site_.url("/b c")}));
    QCOMPARE(o.Windows().at(1)->Handle, handleB);

    // Sent elsewhere, the tab keeps its number and handle.
    o.Windows().at(1)->Browser->Navigate(site_.url("/d"));
    WAIT_FOR(entryUrls(o) == QStringList({"1 about:blank", "2 " + site_.url("/d")}));
    QCOMPARE(o.Windows().at(1)->Handle, handleB);
    WAIT_FOR((o.Windows().at(1)->Browser->LocationName()) == (QStringLiteral("Page /d")));
    WAIT_FOR(o.Windows().at(1)->Title == QStringLiteral("Page /d"));

    // A title the page gives itself later replaces the entry's title.
    o.Windows().at(1)->Browser->Navigate(site_.url("/retitle/e"));
    WAIT_FOR(o.Windows().at(1)->Title == QStringLiteral("Renamed /retitle/e"));
    QCOMPARE(o.Windows().at(1)->URL, site_.url("/retitle/e"));

    // A closed tab's window object refuses to navigate.
    TShellBrowserRef kept = o.Windows().at(1)->Browser;
    QVERIFY(chromium_.closeTab(b));
    WAIT_FOR((o.Windows().size()) == (1));
    QVERIFY_THROWS_EXCEPTION(AutomationError, kept->Navigate(site_.url("/e")));
}

void TestDevToolsWindowList::observerWindowDrivesTheBrowser()
{
    ObserverOn on(QStringLiteral("BrowserDevTools=%1\nSite1=%2\nSite5=%2\n")
                      .arg(chromium_.devTools().toString(), site_.host()));
    TForm1& form = *on.form;
    const auto click = [&](const char* name) { on.click(form.findChild<QPushButton*>(name)); };
    const auto rowOf = [&](const QString& url) { return on.rowOf(url); };

    const QString page = site_.url("/page");
    chromium_.openTab(page);
    const auto loaded = [&] {
        for (const TDevToolsTarget& t : chromium_.pages())
            if (t.title == QLatin1String("Page /page"))
                return true;
        return false;
    };
    WAIT_FOR(loaded());
    WAIT_FOR(rowOf(page) >= 0);
    WAIT_FOR(rowOf(QStringLiteral("about:blank")) >= 0);

    // Nothing chosen, a blank page, a pair the site does not offer.
    click("GoButton");
    QCOMPARE(form.StatusText(), QStringLiteral("Select a Title or URL please."));
    form.ListView1->selectRow(rowOf(QStringLiteral("about:blank")));
    click("GoButton");
    QCOMPARE(form.StatusText(), QStringLiteral("Blank page could not be translated!"));
    form.CB1->setCurrentIndex(0);
    form.ListView1->selectRow(rowOf(page));
    click("GoButton");
    QCOMPARE(form.StatusText(),
             QStringLiteral("English->English Translation are not supported by Server 5\rTry Server another please."));
    form.CB1->setCurrentIndex(1);

    // "Translate   Now " sends the tab itself to the site.
    const QString site5 = QStringLiteral("http://%1/translate_c?sl=fr&&hl=en&&u=%2").arg(site_.host(), page);
    form.ListView1->selectRow(rowOf(page));
    click("GoButton");
    WAIT_FOR(urls(chromium_.pages()).contains(site5));
    WAIT_FOR(site_.requests.contains(QStringLiteral("/translate_c?sl=fr&&hl=en&&u=%1").arg(page)));
    WAIT_FOR(rowOf(site5) >= 0);
    QVERIFY(rowOf(page) < 0);

    // "Translate in New" leaves that tab alone and opens another on the site.
    const int tabs = chromium_.pages().size();
    const QString site5again = QStringLiteral("http://%1/translate_c?sl=fr&&hl=en&&u=%2").arg(site_.host(), site5);
    form.ListView1->selectRow(rowOf(site5));
    click("NewButton");
    WAIT_FOR((chromium_.pages().size()) == (tabs + 1));
    WAIT_FOR(urls(chromium_.pages()).contains(site5again));
    QVERIFY(urls(chromium_.pages()).contains(site5));
    WAIT_FOR(rowOf(site5again) >= 0);
    QCOMPARE(form.ListView1->rowCount(), tabs + 1);

    // Sent through site 1, the tab counts as translated.
    form.CBServer->setCurrentIndex(0);
    form.ListView1->selectRow(rowOf(site5again));
    click("GoButton");
    const QString site1 = QStringLiteral("http://%1/systran/cgi?partner=demo-SystranSoft&&f=32&&urltext=%2&&lp=fr_en")
                              .arg(site_.host(), site5again);
    WAIT_FOR(rowOf(site1) >= 0);
    form.ListView1->selectRow(rowOf(site1));
    form.CBServer->setCurrentIndex(6);
    click("GoButton");
    QCOMPARE(form.StatusText(), QStringLiteral("The Webpage has already been translated!"));

    // "Close selected" closes the tab; its row goes.
    form.ListView1->selectRow(rowOf(site1));
    click("CloseButton");
    WAIT_FOR(!urls(chromium_.pages()).contains(site1));
    WAIT_FOR(rowOf(site1) < 0);
    WAIT_FOR((form.ListView1->rowCount()) == (tabs));

    QVERIFY2(on.messages.isEmpty(), on.first().constData());
}

void TestDevToolsWindowList::newWindowStartsMissingBrowser()
{
    QTemporaryDir profile;
    const quint16 port = ChromiumPeer::freePort();
    QStringList words{QString::fromLatin1(ChromiumPeer::Binary)};
    words << ChromiumPeer::arguments(profile.path(), port);
    for (QString& w : words)
        w = QLatin1Char('"') + w + QLatin1Char('"');
    const QUrl devTools(QStringLiteral("http://127.0.0.1:%1").arg(port));
    TDevToolsWindowList list(devTools, words.join(QLatin1Char(' ')));
    QSignalSpy failures(&list, &TShellWindowList::CommandFailed);

    // Nobody answers: the list is empty and that is no failure.
    QSignalSpy ready(&list, &TShellWindowList::SnapshotReady);
    list.RequestSnapshot();
    QVERIFY(ready.wait());
    QCOMPARE(list.Count(), 0);
    QVERIFY(!list.BrowserAnswered());

    const QString page = site_.url("/started");
    TShellBrowserRef window = list.NewWindow(page);
    QTRY_VERIFY_WITH_TIMEOUT(list.StartedBrowserPid() > 0, 5000);
    const qint64 pid = list.StartedBrowserPid();
    const auto hasPage = [&] {
        list.RequestSnapshot();
        ready.wait(2000);
        for (int i = 0; i < list.Count(); ++i)
            if (list.Item(i)->LocationURL() == page)
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(hasPage(), 25000);
    QVERIFY(list.BrowserAnswered());
    QCOMPARE(window->LocationURL(), page);
    QVERIFY(failures.isEmpty());
    KillProcess(pid);
}

void TestDevToolsWindowList::unstartableBrowserIsReported()
{
    TDevToolsWindowList list(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(ChromiumPeer::freePort())),
                             QStringLiteral("/nonexistent/browser --flag"));
    QSignalSpy failures(&list, &TShellWindowList::CommandFailed);
    list.NewWindow(site_.url("/x"));
    QVERIFY(failures.wait(5000));
    const QString text = failures.first().first().toString();
    QVERIFY2(text.contains(QStringLiteral("\"/nonexistent/browser --flag\" could not be started")), qPrintable(text));

    TDevToolsWindowList unset(list.DevTools(), QString());
    QSignalSpy unsetFailures(&unset, &TShellWindowList::CommandFailed);
    unset.NewWindow(site_.url("/x"));
    QVERIFY(unsetFailures.wait(5000));
    QVERIFY(unsetFailures.first().first().toString().contains(QStringLiteral("BrowserCommand")));
}

void TestDevToolsWindowList::titlesOfTabsOpenedLaterAreShown()
{
    // The address written as the Site keys are: host:port.
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("Verbolo.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Services]\nBrowserDevTools=127.0.0.1:%1\n").arg(chromium_.port()).toUtf8());
    ini.close();
    ObserverEnvironment env;
    env.settingsPath = ini.fileName();
    TForm1 form(env);
    form.show();
    WAIT_FOR((form.ListView1->rowCount()) == (1));

    // The pages take a while to arrive: the tabs are listed before their
    // titles are known.
    QStringList expected;
    // The last title holds a character that the browser's list escapes.
    for (int i = 0; i < 5; ++i) {
        const QString path = i < 4 ? QStringLiteral("/slow/%1").arg(i) : QStringLiteral("/slow/4'x");
        chromium_.openTab(site_.url(path));
        expected << QStringLiteral("Page ") + path;
    }
    const auto titles = [&] {
        QStringList out;
        for (int r = 0; r < form.ListView1->rowCount(); ++r)
            if (form.ListView1->item(r, 2)->text().contains(QLatin1String("/slow/")))
                out << form.ListView1->item(r, 1)->text();
        out.sort();
        return out;
    };
    WAIT_FOR(titles() == expected);

    // At least one of them was taken over without its title first.
    bool listedEarly = false;
    for (const QString& line : form.ShellWindowObserver1->Log()) {
        const QString url = line.section(QLatin1Char(','), 5, 5);
        if (url.contains(QLatin1String("/slow/"))
            && TShellWindowObserver::IsPlaceholderTitle(line.section(QLatin1Char(','), 6, 6), url))
            listedEarly = true;
    }
    QVERIFY(listedEarly);
}

void TestDevToolsWindowList::startBrowserFromTheList()
{
    QTemporaryDir profile;
    const quint16 port = ChromiumPeer::freePort();
    QStringList words{QString::fromLatin1(ChromiumPeer::Binary)};
    words << ChromiumPeer::arguments(profile.path(), port);  // no blanks in any of them
    ObserverOn on(QStringLiteral("BrowserDevTools=127.0.0.1:%1\nBrowserCommand=%2\n")
                      .arg(port)
                      .arg(words.join(QLatin1Char(' '))));
    TForm1& form = *on.form;
    QTest::qWait(300);
    QCOMPARE(form.ListView1->rowCount(), 0);
    QVERIFY(form.StartBrowserAction->isEnabled());
    QCOMPARE(form.ListView1->contextMenuPolicy(), Qt::ActionsContextMenu);
    QVERIFY(form.ListView1->actions().contains(form.StartBrowserAction));

    form.StartBrowserAction->trigger();
    const auto list = qobject_cast<TBrowserWindowList*>(form.WindowList());
    QVERIFY(list);
    QTRY_VERIFY2_WITH_TIMEOUT(list->StartedBrowserPid() > 0, on.first().constData(), 5000);
    const qint64 pid = list->StartedBrowserPid();
    // The browser's own first window is listed; there is nothing to start now.
    WAIT_FOR(form.ListView1->rowCount() >= 1);
    QVERIFY(!form.StartBrowserAction->isEnabled());
    form.StartBrowserAction->trigger();
    QTest::qWait(500);
    QCOMPARE(list->StartedBrowserPid(), pid);
    QVERIFY2(on.messages.isEmpty(), on.first().constData());
    KillProcess(pid);
}

QTEST_MAIN(TestDevToolsWindowList)
#include "tst_devtoolswindowlist.moc"
