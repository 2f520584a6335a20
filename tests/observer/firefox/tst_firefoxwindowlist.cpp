// The observer against a real headless Firefox that shows pages of a local
// web site: its tabs are listed with their titles and follow their changes,
// the window's commands reach the browser, the window says which browser it
// watches, a browser that another program drives is named as such, and a
// missing Firefox is started on its profile, or said to be in use there.

#include "chromiumpeer.h"
#include "firefoxpeer.h"
#include "observeron.h"
#include "pagepeer.h"

#include "observer/browsers/firefox/firefoxwindowlist.h"
#include "observer/observerform.h"
#include "observer/shellwindowobserver.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace verbolo;
using namespace verbolo::observer;

namespace {

// The browser answers slowly while other programs keep both cores busy.
constexpr int Slow = 40000;

#define WAIT_FOR(expr) QVERIFY2(QTest::qWaitFor([&] { return bool(expr); }, Slow), #expr)

} // namespace

class TestFirefoxWindowList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void tabsFollowTheBrowser();
    void observerWindowDrivesFirefox();
    void browserDrivenElsewhereIsNamed();
    void startFirefoxOnItsProfile();
    void programEndedBySignalLetsGo();

private:
    FirefoxPeer firefox_;
    PagePeer site_;
};

void TestFirefoxWindowList::initTestCase()
{
    if (!FirefoxPeer::available())
        QSKIP("Debian's firefox-esr package is not installed");
    QVERIFY(site_.listen());
    QString error;
    QVERIFY2(firefox_.start(&error), qPrintable(error));
}

void TestFirefoxWindowList::cleanupTestCase()
{
    firefox_.stop();
}

void TestFirefoxWindowList::tabsFollowTheBrowser()
{
    auto list = std::make_unique<TFirefoxWindowList>(firefox_.address(), QString());
    TShellWindowObserver o(list.get());
    o.setLoggingDirs(true);
    o.setActive(true);
    WAIT_FOR(entryUrls(o) == QStringList{"1 about:blank"});
    QVERIFY(list->BrowserAnswered());
    QVERIFY2(list->BrowserName().startsWith(QStringLiteral("Firefox 1")), qPrintable(list->BrowserName()));

    // A new window is listed with its page's title.
    const QString a = site_.url("/a");
    TShellBrowserRef window = list->NewWindow(a);
    WAIT_FOR(entryUrls(o) == QStringList({"1 about:blank", "2 " + a}));
    WAIT_FOR(o.Windows().at(1)->Title == QStringLiteral("Page /a"));
    const quint32 handle = o.Windows().at(1)->Handle;
    QCOMPARE(window->HWND(), handle);

    // Sent elsewhere, it keeps number and handle; the new page's title
    // follows, and so does the title the page gives itself later.
    const QString b = site_.url("/retitle/b%20c");
    window->Navigate(b);
    WAIT_FOR(entryUrls(o) == QStringList({"1 about:blank", "2 " + site_.url("/retitle/b c")}));
    QCOMPARE(o.Windows().at(1)->Handle, handle);
    WAIT_FOR(o.Windows().at(1)->Title == QStringLiteral("Renamed /retitle/b%20c"));
    QVERIFY2(o.Log().last().contains(QStringLiteral(",Renamed /retitle/b%20c,")), qPrintable(o.Log().last()));
    // No line ever paired the new address with the old page's title.
    for (const QString& line : o.Log())
        QVERIFY2(!(line.contains(QLatin1String("/retitle/")) && line.contains(QLatin1String("Page /a"))),
                 qPrintable(line));

    // Closed, it goes, and its window object refuses.
    list->SendSysCommand(handle, SC_CLOSE);
    WAIT_FOR(entryUrls(o) == QStringList{"1 about:blank"});
    QVERIFY_THROWS_EXCEPTION(AutomationError, window->Navigate(a));

    // The list ends its session when it goes: the browser takes another.
    list.reset();
    WAIT_FOR(firefox_.holdSession());
    firefox_.releaseSession();
}

void TestFirefoxWindowList::observerWindowDrivesFirefox()
{
    // Which browser answers is told by its answer: no kind is set.
    ObserverOn on(QStringLiteral("BrowserDevTools=127.0.0.1:%1\nSite1=%2\nSite5=%2\n")
                      .arg(firefox_.port())
                      .arg(site_.host()));
    TForm1& form = *on.form;
    const QString address = firefox_.address().toString();
    WAIT_FOR(form.StatusText().startsWith(QStringLiteral("Watching Firefox 1")));
    QVERIFY2(form.StatusText().endsWith(QStringLiteral(" at %1.").arg(address)), qPrintable(form.StatusText()));
    QVERIFY(!form.StartBrowserButton->isVisible());
    QVERIFY(!form.StartBrowserAction->isEnabled());
    WAIT_FOR(on.rowOf(QStringLiteral("about:blank")) >= 0);

    // "Translate in New" opens a window on the site; the blank tab stays.
    const QString fromBlank = QStringLiteral("http://%1/translate_c?sl=fr&&hl=en&&u=about:blank").arg(site_.host());
    form.ListView1->selectRow(on.rowOf(QStringLiteral("about:blank")));
    on.click(form.NewButton);
    WAIT_FOR(on.rowOf(fromBlank) >= 0);
    QVERIFY(on.rowOf(QStringLiteral("about:blank")) >= 0);
    WAIT_FOR(on.titleAt(on.rowOf(fromBlank)) == QStringLiteral("Page /translate_c"));

    // "Translate   Now " sends that tab itself through site 1.
    const QString site1 = QStringLiteral("http://%1/systran/cgi?partner=demo-SystranSoft&&f=32&&urltext=%2&&lp=fr_en")
                              .arg(site_.host(), fromBlank);
    form.CBServer->setCurrentIndex(0);
    form.ListView1->selectRow(on.rowOf(fromBlank));
    on.click(form.GoButton);
    WAIT_FOR(on.rowOf(site1) >= 0);
    QVERIFY(on.rowOf(fromBlank) < 0);
    WAIT_FOR(site_.requests.contains(QUrl(site1).toString(QUrl::RemoveScheme | QUrl::RemoveAuthority)));
    form.ListView1->selectRow(on.rowOf(site1));
    on.click(form.GoButton);
    QCOMPARE(form.StatusText(), QStringLiteral("The Webpage has already been translated!"));

    // "Close selected" closes it.
    form.ListView1->selectRow(on.rowOf(site1));
    on.click(form.CloseButton);
    WAIT_FOR(on.rowOf(site1) < 0);
    QCOMPARE(form.ListView1->rowCount(), 1);
    QVERIFY2(on.messages.isEmpty(), on.first().constData());
}

void TestFirefoxWindowList::browserDrivenElsewhereIsNamed()
{
    WAIT_FOR(firefox_.holdSession());
    ObserverOn on(QStringLiteral("BrowserDevTools=127.0.0.1:%1\nBrowserKind=firefox\n").arg(firefox_.port()));
    TForm1& form = *on.form;
    WAIT_FOR(form.StatusText().contains(QStringLiteral("driven by another program")));
    QVERIFY(form.StatusText().contains(firefox_.address().toString()));
    QCOMPARE(form.ListView1->rowCount(), 0);
    QVERIFY(!form.StartBrowserButton->isVisible());

    // Once that program lets go, the window watches the browser.
    firefox_.releaseSession();
    WAIT_FOR(form.StatusText().startsWith(QStringLiteral("Watching Firefox")));
    WAIT_FOR(form.ListView1->rowCount() >= 1);
    QVERIFY2(on.messages.isEmpty(), on.first().constData());
}

void TestFirefoxWindowList::startFirefoxOnItsProfile()
{
    // The command is the one the window makes for Firefox on a profile of
    // the user's choice; the browser runs headless here.
    qputenv("MOZ_HEADLESS", "1");
    QTemporaryDir profiles;
    const QString profile = profiles.filePath(QStringLiteral("my profile"));
    FirefoxPeer::writeQuietPrefs(profile);
    const quint16 port = ChromiumPeer::freePort();
    ObserverOn on(QStringLiteral("BrowserDevTools=127.0.0.1:%1\nBrowserKind=firefox\nBrowserProfile=%2\n")
                      .arg(port)
                      .arg(profile));
    TForm1& form = *on.form;
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(port);
    WAIT_FOR(form.StartBrowserButton->isVisible());
    QVERIFY2(form.StatusText().startsWith(QStringLiteral("No browser answers at %1 (").arg(address)),
             qPrintable(form.StatusText()));
    QVERIFY(form.StatusText().contains(QStringLiteral("BrowserDevTools")));

    on.click(form.StartBrowserButton);
    QCOMPARE(form.StatusText(), QStringLiteral("Starting Firefox for %1 (BrowserCommand) ...").arg(address));
    const auto list = qobject_cast<TBrowserWindowList*>(form.WindowList());
    QVERIFY(list);
    QTRY_VERIFY_WITH_TIMEOUT(list->StartedBrowserPid() > 0, 5000);
    const qint64 pid = list->StartedBrowserPid();
    // Once it answers, the line says what is watched.
    WAIT_FOR(form.StatusText().startsWith(QStringLiteral("Watching Firefox")));
    WAIT_FOR(form.ListView1->rowCount() >= 1);
    QVERIFY(!form.StartBrowserButton->isVisible());
    QVERIFY(QFile::exists(profile + QStringLiteral("/prefs.js")));
    QVERIFY2(on.messages.isEmpty(), on.first().constData());

    // A second start on the same profile, for another port: Firefox refuses
    // a second instance there, and the window says so.
    const quint16 other = ChromiumPeer::freePort();
    ObserverOn second(QStringLiteral("BrowserDevTools=127.0.0.1:%1\nBrowserKind=firefox\nBrowserProfile=%2\n")
                          .arg(other)
                          .arg(profile));
    WAIT_FOR(second.form->StartBrowserButton->isVisible());
    second.click(second.form->StartBrowserButton);
    WAIT_FOR(!second.messages.isEmpty());
    QVERIFY2(second.messages.first().contains(QStringLiteral("same profile"))
                 && second.messages.first().contains(QStringLiteral("BrowserProfile")),
             second.first().constData());
    QVERIFY2(second.form->StatusText().startsWith(QStringLiteral("No browser answers")),
             qPrintable(second.form->StatusText()));
    on.form.reset();
    KillProcess(pid);
    qunsetenv("MOZ_HEADLESS");
}

void TestFirefoxWindowList::programEndedBySignalLetsGo()
{
    // The desktop ends its programs with SIGTERM when the session closes.
    QTemporaryDir config;
    QFile ini(config.filePath(QStringLiteral("Verbolo.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Services]\nBrowserDevTools=127.0.0.1:%1\n").arg(firefox_.port()).toUtf8());
    ini.close();
    QProcess observer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    observer.setProcessEnvironment(env);
    observer.setProgram(QStringLiteral(VERBOLO_BIN_DIR "/Observer"));
    observer.setStandardOutputFile(QProcess::nullDevice());
    observer.setStandardErrorFile(QProcess::nullDevice());
    observer.start();
    QVERIFY(observer.waitForStarted());
    // It holds the browser's session once it watches.
    const auto observerHolds = [&] {
        if (!firefox_.holdSession())
            return true;
        firefox_.releaseSession();
        QTest::qWait(300);
        return false;
    };
    WAIT_FOR(observerHolds());
    observer.terminate();
    QVERIFY(observer.waitForFinished(10000));
    QCOMPARE(observer.exitStatus(), QProcess::NormalExit);
    WAIT_FOR(firefox_.holdSession());
    firefox_.releaseSession();
}

QTEST_MAIN(TestFirefoxWindowList)
#include "tst_firefoxwindowlist.moc"
