// The observer's pass against a scripted window list: numbering, reports,
// pruning, the address filter, and how it lives with windows that fail.

#include "observer/scriptedwindowlist.h"
#include "observer/shellwindowobserver.h"

#include <QDateTime>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

using namespace verbolo;
using namespace verbolo::observer;
using Fault = TScriptedWindowList::Fault;

namespace {

// Everything the observer fires, in order: "changed N" or "added N URL".
struct Recorder {
    QStringList events;
    QStringList lines;
    explicit Recorder(TShellWindowObserver& o)
    {
        QObject::connect(&o, &TShellWindowObserver::OnChangedNumber, [this](TShellWindowObserver*, int n) {
            events << QStringLiteral("changed %1").arg(n);
        });
        QObject::connect(&o, &TShellWindowObserver::OnAddedEntry,
                         [this](TShellWindowObserver*, const TShellWindowRef& e, const QString& line) {
                             events << QStringLiteral("added %1 %2").arg(e->Number).arg(e->URL);
                             lines << line;
                         });
    }
};

QStringList numbered(const TShellWindowObserver& o)
{
    QStringList out;
    for (const TShellWindowRef& e : o.Windows())
        out << QStringLiteral("%1:%2").arg(e->Number).arg(e->Handle, 0, 16);
    return out;
}

} // namespace

class TestShellWindowObserver : public QObject {
    Q_OBJECT
private slots:
    void startsAsDocumented();
    void sendAMessageSetsSysCommand_data();
    void sendAMessageSetsSysCommand();
    void noWindowsFiresNothing();
    void newWindowIsCountedThenReported();
    void reportLineFormat();
    void addressChangeIsReportedAgain();
    void laterTitleReplacesTheRowsTitle();
    void placeholderTitle_data();
    void placeholderTitle();
    void titleIsTakenOverOnceThePageHasOne();
    void closeRenumbersAndNewWindowGetsNext();
    void percent20BecomesSpace_data();
    void percent20BecomesSpace();
    void loggingDirsFilter_data();
    void loggingDirsFilter();
    void inactiveObserverDoesNothing();
    void timerRunsPassesWhileActive();
    void failingWindows();
    void failingListKeepsState();
    void hostKeepsPrunedEntry();
    void unchangedSnapshotSkipsPass();
    void changeDroppedWhileInactiveIsNotLost();
};

void TestShellWindowObserver::startsAsDocumented()
{
    TScriptedWindowList list;
    TShellWindowObserver o(&list);
    QCOMPARE(o.LoggingDirs(), false);
    QCOMPARE(o.Delimiter(), QLatin1Char(','));
    QCOMPARE(o.Active(), false);
    QCOMPARE(o.SendAMessage(), TShellMessage::smClose);
    QCOMPARE(o.SysCommand(), quint16(0xF060));
    QCOMPARE(o.Timer()->interval(), 75);
    QVERIFY(o.Timer()->isActive());
    QVERIFY(o.Windows().isEmpty());
    QVERIFY(o.Log().isEmpty());
}

void TestShellWindowObserver::sendAMessageSetsSysCommand_data()
{
    QTest::addColumn<int>("message");
    QTest::addColumn<int>("command");
    QTest::newRow("maximize") << int(TShellMessage::smMaximize) << 0xF030;
    QTest::newRow("minimize") << int(TShellMessage::smMinimize) << 0xF020;
    QTest::newRow("restore") << int(TShellMessage::smRestore) << 0xF120;
    QTest::newRow("close") << int(TShellMessage::smClose) << 0xF060;
}

void TestShellWindowObserver::sendAMessageSetsSysCommand()
{
    QFETCH(int, message);
    QFETCH(int, command);
    TScriptedWindowList list;
    TShellWindowObserver o(&list);
    o.setSendAMessage(TShellMessage::smRestore);
    o.setSendAMessage(TShellMessage(message));
    QCOMPARE(int(o.SendAMessage()), message);
    QCOMPARE(int(o.SysCommand()), command);
}

void TestShellWindowObserver::noWindowsFiresNothing()
{
    TScriptedWindowList list;
    TShellWindowObserver o(&list);
    Recorder r(o);
    o.ScanWindows();
    o.ScanWindows();
    QVERIFY(r.events.isEmpty());
    QVERIFY(o.Windows().isEmpty());
}

void TestShellWindowObserver::newWindowIsCountedThenReported()
{
    TScriptedWindowList list;
    TShellWindowObserver o(&list);
    Recorder r(o);
    const quint32 h = list.Open(QStringLiteral("http://a.test/"), QStringLiteral("A"));
    o.ScanWindows();
    QCOMPARE(r.events, QStringList({"changed 1", "added 1 http://a.test/"}));
    QCOMPARE(o.Windows().size(), 1);
    const TShellWindow& e = *o.Windows().first();
    QCOMPARE(e.Handle, h);
    QCOMPARE(e.Title, QStringLiteral("A"));
    QVERIFY(e.Browser);
    QCOMPARE(o.Log(), r.lines);

    // A second window in a later pass comes after it.
    list.Open(QStringLiteral("http://b.test/"), QStringLiteral("B"));
    o.ScanWindows();
    QCOMPARE(r.events.mid(2), QStringList({"changed 2", "added 2 http://b.test/"}));
    QCOMPARE(o.Log().size(), 2);
}

void TestShellWindowObserver::reportLineFormat()
{
    TShellWindow e;
    e.Number = 12;
    e.Handle = 0x1ab;
    e.URL = QStringLiteral("file:///home/user/My Files");
    e.Title = QStringLiteral("My Files");
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
    const QLocale l = QLocale::system();
    const QString stamp = l.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + l.toString(when.time(), QLocale::LongFormat);
    QCOMPARE(TShellWindowObserver::ReportLine(e, QLatin1Char(','), when),
             QStringLiteral("12,-,Hwnd,:,000001AB,file:///home/user/My Files,My Files,") + stamp);
    e.Handle = 0xdeadbeef;
    QCOMPARE(TShellWindowObserver::ReportLine(e, QLatin1Char(';'), when),
             QStringLiteral("12;-;Hwnd;:;DEADBEEF;file:///home/user/My Files;My Files;") + stamp);

    // The observer uses its own delimiter and the time of the report.
    TScriptedWindowList list;
    TShellWindowObserver o(&list);
    o.setDelimiter(QLatin1Char('|'));
    list.Open(QStringLiteral("http://a.test/"), QStringLiteral("A"), 0x10);
    o.ScanWindows();
    QVERIFY2(o.Log().first().startsWith(QStringLiteral("1|-|Hwnd|:|00000010|http://a.test/|A|")),
             qPrintable(o.Log().first()));
}

void TestShellWindowObserver::addressChangeIsReportedAgain()
{
    TScriptedWindowList list;
    TShellWindowObserver o(&list);
    list.Open(QStringLiteral("http://a.test/"), QStringLiteral("A"));
    const quint32 h = list.Open(QStringLiteral("http://b.test/"), QStringLiteral("B"));
    o.ScanWindows();
    Recorder r(o);
    list.Move(h, QStringLiteral("http://c.test/"), QStringLiteral("C"));
    o.ScanWindows();
    QCOMPARE(r.events, QStringList({"added 2 http://c.test/"}));
    QVERIFY(r.lines.first().contains(QStringLiteral(",http://c.test/,C,")));
    const TShellWindow& e = *o.Windows().at(1);
    QCOMPARE(e.Number, 2);
    QCOMPARE(e.Handle, h);
    QCOMPARE(e.Title, QStringLiteral("C"));
    QCOMPARE(o.Log().size(), 3);
}

void TestShellWindowObserver::laterTitleReplacesTheRowsTitle()
{
    // The browser reports the new address with the old page's title, then
    // the new page's title: the entry takes the later one and reports it.
    TScriptedWindowList list;
    TShellWindowObserver o(&list);
    const quint32 h = list.Open(QStringLiteral("http://a.test/fr"), QStringLiteral("Horaires"));
    o.ScanWindows();
    Recorder r(o);
    list.Move(h, QStringLiteral("http://site.test/?u=http://a.test/fr"), QStringLiteral("Horaires"));
    o.ScanWindows();
    list.Retitle(h, QStringLiteral("Schedules"));
    o.ScanWindows();
    QCOMPARE(r.events, QStringList({"added 1 http://site.test/?u=http://a.test/fr",
                                    "added 1 http://site.test/?u=http://a.test/fr"}));
    QVERIFY2(r.lines.last().contains(QStringLiteral(",http://site.test/?u=http://a.test/fr,Schedules,")),
             qPrintable(r.lines.last()));
    QCOMPARE(o.Windows().first()->Title, QStringLiteral("Schedules"));
    QCOMPARE(o.Windows().first()->Number, 1);
    // The same title again is no change.
    o.ScanWindows();
    QCOMPARE(r.events.size(), 2);
}

void TestShellWindowObserver::placeholderTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("placeholder");
    QTest::newRow("empty") << "" << "http://a.test/x" << true;
    QTest::newRow("blanks") << "  " << "http://a.test/x" << true;
    QTest::newRow("the address") << "http://a.test/x" << "http://a.test/x" << true;
    QTest::newRow("without its scheme") << "a.test/x" << "http://a.test/x" << true;
    QTest::newRow("host of a root page") << "a.test" << "http://a.test/" << true;
    QTest::newRow("address before spacing") << "a.test/b%20c" << "http://a.test/b c" << true;
    QTest::newRow("spaced address") << "a.test/b c" << "http://a.test/b%20c" << true;
    QTest::newRow("blank page") << "about:blank" << "about:blank" << true;
    QTest::newRow("a real title") << "Page Alpha" << "http://a.test/x" << false;
    QTest::newRow("another address") << "b.test/x" << "http://a.test/x" << false;
}

void TestShellWindowObserver::placeholderTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, address);
    QFETCH(bool, placeholder);
    QCOMPARE(TShellWindowObserver::IsPlaceholderTitle(title, address), placeholder);
}

void TestShellWindowObserver::titleIsTakenOverOnceThePageHasOne()
{
    TScriptedWindowList list;
    TShellWindowObserver o(&list);
    // Listed while loading: one without a title, one with its address as title.
    const quint32 a = list.Open(QStringLiteral("http://a.test/"), QString());
    const quint32 b = list.Open(QStringLiteral("http://b.test/x"), QStringLiteral("b.test/x"));
    o.ScanWindows();
    Recorder r(o);
    list.Retitle(a, QStringLiteral("a.test"));  // still no title of its own
    o.ScanWindows();
    QVERIFY(r.events.isEmpty());
    list.Retitle(a, QStringLiteral("Page Alpha"));
    list.Retitle(b, QStringLiteral("Page Beta"));
    o.ScanWindows();
    QCOMPARE(r.events, QStringList({"added 1 http://a.test/", "added 2 http://b.test/x"}));
    QVERIFY(r.lines.first().contains(QStringLiteral(",http://a.test/,Page Alpha,")));
    QCOMPARE(o.Windows().at(0)->Title, QStringLiteral("Page Alpha"));
    QCOMPARE(o.Windows().at(1)->Title, QStringLiteral("Page Beta"));
    // A stand-in never replaces a real title.
    list.Retitle(a, QStringLiteral("a.test"));
    list.Retitle(b, QString());
    o.ScanWindows();
    QCOMPARE(r.events.size(), 2);
    QCOMPARE(o.Windows().at(0)->Title, QStringLiteral("Page Alpha"));
    QCOMPARE(o.Windows().at(1)->Title, QStringLiteral("Page Beta"));
}

void TestShellWindowObserver::closeRenumbersAndNewWindowGetsNext()
{
    TScriptedWindowList list;
    TShellWindowObserver o(&list);
    const quint32 h1 = list.Open(QStringLiteral("http://1.test/"));
    const quint32 h2 = list.Open(QStringLiteral("http://2.test/"));
    const quint32 h3 = list.Open(QStringLiteral("http://3.test/"));
    o.ScanWindows();
    QCOMPARE(numbered(o), QStringList({QStringLiteral("1:%1").arg(h1, 0, 16), QStringLiteral("2:%1").arg(h2, 0, 16),
                                       QStringLiteral("3:%1").arg(h3, 0, 16)}));
    Recorder r(o);
    list.Close(h2);
    o.ScanWindows();
    QCOMPARE(r.events, QStringList({"changed 2"}));
    QCOMPARE(numbered(o), QStringList({QStringLiteral("1:%1").arg(h1, 0, 16), QStringLiteral("2:%1").arg(h3, 0, 16)}));

    // Renumbering alone fires nothing; a new window is numbered n + 1.
    r.events.clear();
    o.ScanWindows();
    QVERIFY(r.events.isEmpty());
    const quint32 h4 = list.Open(QStringLiteral("http://4.test/"));
    o.ScanWindows();
    QCOMPARE(r.events, QStringList({"changed 3", "added 3 http://4.test/"}));
    QCOMPARE(o.Windows().last()->Handle, h4);

    // Closing the first and opening another in the same pass: the new one is
    // numbered after the largest number still held, then all are renumbered.
    r.events.clear();
    list.Close(h1);
    list.Open(QStringLiteral("http://5.test/"));
    o.ScanWindows();
    QCOMPARE(r.events, QStringList({"changed 4", "added 4 http://5.test/", "changed 3"}));
    QStringList numbers;
    for (const auto& e : o.Windows())
        numbers << QString::number(e->Number);
    QCOMPARE(numbers, QStringList({"1", "2", "3"}));
}

void TestShellWindowObserver::percent20BecomesSpace_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("stored");
    QTest::newRow("one") << "http://a.test/my%20page.html" << "http://a.test/my page.html";
    QTest::newRow("two in a row") << "http://a.test/a%20%20b" << "http://a.test/a  b";
    QTest::newRow("not read again") << "http://a.test/%%2020" << "http://a.test/% 20";
    QTest::newRow("other escapes stay") << "http://a.test/a%2Fb%2520" << "http://a.test/a%2Fb%2520";
}

void TestShellWindowObserver::percent20BecomesSpace()
{
    QFETCH(QString, address);
    QFETCH(QString, stored);
    TScriptedWindowList list;
    TShellWindowObserver o(&list);
    Recorder r(o);
    const quint32 h = list.Open(address);
    o.ScanWindows();
    QCOMPARE(o.Windows().first()->URL, stored);
    QVERIFY(r.lines.first().contains(QLatin1Char(',') + stored + QLatin1Char(',')));
    // The same address written with spaces is no change.
    list.Move(h, stored, QString());
    o.ScanWindows();
    QCOMPARE(r.events.size(), 2);
}

void TestShellWindowObserver::loggingDirsFilter_data()
{
    QTest::addColumn<bool>("loggingDirs");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("tracked");
    QTest::newRow("folder, dirs off") << false << "file:///home/user/Documents" << false;
    QTest::newRow("folder named http, dirs off") << false << "file:///home/user/http-notes" << true;
    QTest::newRow("ftp, dirs off") << false << "ftp://files.test/pub" << true;
    QTest::newRow("gopher, dirs off") << false << "gopher://g.test/" << true;
    QTest::newRow("https, dirs off") << false << "https://a.test/" << true;
    QTest::newRow("upper case HTTP, dirs off") << false << "HTTP://A.TEST/" << false;
    QTest::newRow("about:blank, dirs off") << false << "about:blank" << false;
    QTest::newRow("folder, dirs on") << true << "file:///home/user/Documents" << true;
    QTest::newRow("about:blank, dirs on") << true << "about:blank" << true;
}

void TestShellWindowObserver::loggingDirsFilter()
{
    QFETCH(bool, loggingDirs);
    QFETCH(QString, address);
    QFETCH(bool, tracked);
    TScriptedWindowList list;
    TShellWindowObserver o(&list);
    o.setLoggingDirs(loggingDirs);
    list.Open(address, QStringLiteral("T"));
    o.ScanWindows();
    QCOMPARE(o.Windows().size(), tracked ? 1 : 0);
}

void TestShellWindowObserver::inactiveObserverDoesNothing()
{
    TScriptedWindowList list;
    TShellWindowObserver o(&list);
    o.setActive(true);
    list.Open(QStringLiteral("http://a.test/"));
    QTRY_COMPARE(o.Windows().size(), 1);
    o.setActive(false);
    Recorder r(o);
    const int asked = list.snapshots;
    list.Open(QStringLiteral("http://b.test/"));
    list.Close(list.windows.first().handle);
    QTest::qWait(300);
    QCOMPARE(list.snapshots, asked);
    QVERIFY(r.events.isEmpty());
    QCOMPARE(o.Windows().size(), 1);
    QCOMPARE(o.Windows().first()->URL, QStringLiteral("http://a.test/"));
}

void TestShellWindowObserver::timerRunsPassesWhileActive()
{
    TScriptedWindowList list;
    TShellWindowObserver o(&list);
    o.setActive(true);
    Recorder r(o);
    const quint32 h = list.Open(QStringLiteral("http://a.test/"));
    QTRY_COMPARE_WITH_TIMEOUT(r.events.size(), 2, 1000);
    list.Close(h);
    QTRY_COMPARE_WITH_TIMEOUT(r.events.size(), 3, 1000);
    QCOMPARE(r.events.last(), QStringLiteral("changed 0"));
}

void TestShellWindowObserver::failingWindows()
{
    TScriptedWindowList list;
    TShellWindowObserver o(&list);
    const quint32 a = list.Open(QStringLiteral("http://a.test/"));
    const quint32 b = list.Open(QStringLiteral("http://b.test/"));
    const quint32 c = list.Open(QStringLiteral("http://c.test/"));
    const quint32 d = list.Open(QStringLiteral("http://d.test/"));
    // A window that throws an automation exception is passed over, one that
    // yields nothing is skipped; the pass goes on.
    list.SetFault(b, Fault::Exception);
    list.SetFault(c, Fault::Gone);
    o.ScanWindows();
    QCOMPARE(numbered(o), QStringList({QStringLiteral("1:%1").arg(a, 0, 16), QStringLiteral("2:%1").arg(d, 0, 16)}));

    // An entry whose window can no longer be asked is pruned; the entries of
    // the windows listed after it stay.
    list.SetFault(b, Fault::None);
    list.SetFault(c, Fault::None);
    o.ScanWindows();
    QCOMPARE(o.Windows().size(), 4);
    list.SetFault(a, Fault::Exception);
    o.ScanWindows();
    QCOMPARE(numbered(o), QStringList({QStringLiteral("1:%1").arg(d, 0, 16), QStringLiteral("2:%1").arg(b, 0, 16),
                                       QStringLiteral("3:%1").arg(c, 0, 16)}));

    // A wider failure ends the whole pass: nothing after it is examined and
    // nothing is pruned.
    list.SetFault(a, Fault::SysError);
    list.Close(c);
    list.Open(QStringLiteral("http://e.test/"));
    const QStringList before = numbered(o);
    o.ScanWindows();
    QCOMPARE(numbered(o), before);
}

void TestShellWindowObserver::failingListKeepsState()
{
    TScriptedWindowList list;
    TShellWindowObserver o(&list);
    list.Open(QStringLiteral("http://a.test/"));
    o.ScanWindows();
    Recorder r(o);
    list.SetCountFails(true);
    o.ScanWindows();
    QVERIFY(r.events.isEmpty());
    QCOMPARE(o.Windows().size(), 1);
}

void TestShellWindowObserver::hostKeepsPrunedEntry()
{
    TScriptedWindowList list;
    TShellWindowObserver o(&list);
    const quint32 h = list.Open(QStringLiteral("http://a.test/"), QStringLiteral("A"));
    o.ScanWindows();
    TShellWindowRef kept = o.Windows().first();
    list.Close(h);
    o.ScanWindows();
    QVERIFY(o.Windows().isEmpty());
    QCOMPARE(kept->URL, QStringLiteral("http://a.test/"));
    // Its browser is still there to be asked, and says the window has gone.
    QVERIFY_THROWS_EXCEPTION(AutomationError, kept->Browser->Navigate(QStringLiteral("http://b.test/")));
}

// A scripted list whose snapshots report CHANGED as set.
class QuietList : public TScriptedWindowList {
public:
    bool changed = true;
    void RequestSnapshot() override { ++snapshots; emit SnapshotReady(changed); }
};

void TestShellWindowObserver::unchangedSnapshotSkipsPass()
{
    // A list that reports an unchanged snapshot is not scanned again, unless
    // the filter changed since the last pass.
    QuietList list;
    TShellWindowObserver o(&list);
    o.setActive(true);
    list.Open(QStringLiteral("file:///home/user"));
    list.Open(QStringLiteral("http://a.test/"));
    QTRY_COMPARE(o.Windows().size(), 1);
    list.changed = false;
    o.setLoggingDirs(true);
    QTRY_COMPARE(o.Windows().size(), 2);
}

void TestShellWindowObserver::changeDroppedWhileInactiveIsNotLost()
{
    // The list says "changed" against its own previous snapshot: one that
    // arrives while no pass may run is still owed to the next pass.
    QuietList list;
    TShellWindowObserver o(&list);
    o.ScanWindows();
    list.Open(QStringLiteral("http://a.test/"));
    list.RequestSnapshot();  // arrives while not active: dropped
    list.changed = false;
    o.setActive(true);
    QTRY_COMPARE(o.Windows().size(), 1);
    QCOMPARE(o.Windows().first()->URL, QStringLiteral("http://a.test/"));
}

QTEST_GUILESS_MAIN(TestShellWindowObserver)
#include "tst_shellwindowobserver.moc"
