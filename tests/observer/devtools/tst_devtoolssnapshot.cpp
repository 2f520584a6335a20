// Snapshots of the DevTools window list from a scripted browser port on
// 127.0.0.1: one request per snapshot, handles by first sight, tabs caught
// without an address, and ports that answer nonsense.

#include "observer/devtoolswindowlist.h"
#include "observer/shellwindowobserver.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace verbolo;
using namespace verbolo::observer;

namespace {

// Serves /json/list with whatever `list` holds at the time.
class FakePort : public QObject {
public:
    QByteArray list = "[]";
    int status = 200;
    int requests = 0;

    FakePort()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    buffer += s->readAll();
                    for (qsizetype end; (end = buffer.indexOf("\r\n\r\n")) >= 0;) {
                        buffer.remove(0, end + 4);
                        ++requests;
                        s->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: "
                                 + QByteArray::number(list.size()) + "\r\n\r\n" + list);
                    }
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())); }

    QTcpServer server;
    QByteArray buffer;
};

QByteArray page(const char* id, const char* url, const char* title = "T")
{
    return QByteArray("{\"id\":\"") + id + "\",\"type\":\"page\",\"url\":\"" + url + "\",\"title\":\"" + title + "\"}";
}

// Takes one snapshot; returns "ready", "ready unchanged" or "failed".
QString snapshot(TDevToolsWindowList& list)
{
    QSignalSpy ready(&list, &TShellWindowList::SnapshotReady);
    QSignalSpy failed(&list, &TShellWindowList::SnapshotFailed);
    list.RequestSnapshot();
    if (!QTest::qWaitFor([&] { return !ready.isEmpty() || !failed.isEmpty(); }, 5000))
        return QStringLiteral("silent");
    if (!failed.isEmpty())
        return QStringLiteral("failed");
    return ready.first().first().toBool() ? QStringLiteral("ready") : QStringLiteral("ready unchanged");
}

QStringList windows(const TDevToolsWindowList& list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) {
        const TShellBrowserRef b = list.Item(i);
        out << QStringLiteral("%1 %2 %3").arg(b->HWND(), 0, 16).arg(b->LocationURL(), b->LocationName());
    }
    return out;
}

} // namespace

class TestDevToolsSnapshot : public QObject {
    Q_OBJECT
private slots:
    void snapshotsFollowTheBrowser();
    void badAnswersFailQuietly_data();
    void badAnswersFailQuietly();
    void passBacksOffWhileAnswersAreBad();
};

void TestDevToolsSnapshot::snapshotsFollowTheBrowser()
{
    FakePort port;
    TDevToolsWindowList list(port.url(), QString());
    // Most recent first: B was made after A, so A gets the first handle.
    port.list = "[" + page("B", "http://b/") + "," + page("A", "http://a/") + "]";
    QCOMPARE(snapshot(list), QStringLiteral("ready"));
    QCOMPARE(windows(list), QStringList({"10010 http://a/ T", "10011 http://b/ T"}));
    QCOMPARE(port.requests, 1);

    // The same answer again changes nothing.
    QCOMPARE(snapshot(list), QStringLiteral("ready unchanged"));
    QCOMPARE(port.requests, 2);

    // Raised to the front, A keeps its handle; a tab caught between two
    // addresses keeps its last one, and a new tab without one waits.
    TShellBrowserRef a = list.Item(0);
    port.list = "[" + page("A", "", "") + "," + page("C", "") + "," + page("B", "http://b2/", "B2") + "]";
    QCOMPARE(snapshot(list), QStringLiteral("ready"));
    QCOMPARE(windows(list), QStringList({"10010 http://a/ T", "10011 http://b2/ B2"}));
    QCOMPARE(list.Item(0), a);

    // Closed: its window object says so.
    port.list = "[" + page("C", "http://c/") + "]";
    QCOMPARE(snapshot(list), QStringLiteral("ready"));
    QCOMPARE(windows(list), QStringList({"10012 http://c/ T"}));
    QVERIFY_THROWS_EXCEPTION(AutomationError, a->LocationURL());
    QVERIFY_THROWS_EXCEPTION(AutomationError, a->Navigate(QStringLiteral("http://x/")));
}

void TestDevToolsSnapshot::badAnswersFailQuietly_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("not found") << 404 << QByteArray("[]");
    QTest::newRow("not json") << 200 << QByteArray("<html>hello</html>");
    QTest::newRow("object") << 200 << QByteArray("{\"a\":1}");
    QTest::newRow("over the limit") << 200
        << "[" + page("B", "http://b/") + QByteArray(TDevToolsWindowList::MaxListAnswer, ' ') + "]";
}

void TestDevToolsSnapshot::badAnswersFailQuietly()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    FakePort port;
    TDevToolsWindowList list(port.url(), QString());
    port.list = "[" + page("A", "http://a/") + "]";
    QCOMPARE(snapshot(list), QStringLiteral("ready"));
    port.status = status;
    port.list = body;
    QCOMPARE(snapshot(list), QStringLiteral("failed"));
    // The last good snapshot stays.
    QCOMPARE(windows(list), QStringList({"10010 http://a/ T"}));
}

void TestDevToolsSnapshot::passBacksOffWhileAnswersAreBad()
{
    FakePort port;
    port.list = "<html>busy</html>";
    TDevToolsWindowList list(port.url(), QString());
    TShellWindowObserver o(&list);
    o.setActive(true);
    QList<int> intervals;
    connect(&list, &TShellWindowList::SnapshotFailed, this, [&] { intervals << o.Timer()->interval(); });
    QTRY_VERIFY_WITH_TIMEOUT(intervals.size() >= 6, 15000);
    QCOMPARE(intervals.mid(0, 6), QList<int>({150, 300, 600, 1200, 2400, 2400}));
    // A proper answer brings the interval back, and the window is listed.
    port.list = "[" + page("A", "http://a/") + "]";
    QTRY_COMPARE_WITH_TIMEOUT(o.Windows().size(), 1, 5000);
    QCOMPARE(o.Timer()->interval(), TShellWindowObserver::TimerInterval);
}

QTEST_GUILESS_MAIN(TestDevToolsSnapshot)
#include "tst_devtoolssnapshot.moc"
