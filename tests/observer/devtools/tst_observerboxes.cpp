// Error boxes of the observer window opened for real (a modal box with its
// own event loop, closed by pressing OK after a while) while the browser
// answers late: a stopped Chromium, and a DevTools port that lets a command's
// socket wait before dropping it. The window must survive the box and go on
// working.

#include "chromiumpeer.h"

#include "observer/observerform.h"
#include "common/appmessages.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace verbolo;
using namespace verbolo::observer;

namespace {

constexpr int Slow = 30000;

// Presses OK on every modal message box KEEPOPEN ms after it opened; runs
// WHILEOPEN first. The polling timer also fires inside the box's own loop.
class BoxCloser : public QObject {
public:
    QStringList texts;
    std::function<void()> whileOpen;

    explicit BoxCloser(int keepOpenMs) : keepOpen_(keepOpenMs)
    {
        poll_.setInterval(50);
        connect(&poll_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Boxes live on the stack: a new one may take an old one's place.
            if (!box || seen_.contains(QPointer<QMessageBox>(box)))
                return;
            seen_ << QPointer<QMessageBox>(box);
            texts << box->text();
            if (whileOpen)
                whileOpen();
            QPointer<QMessageBox> guarded(box);
            QTimer::singleShot(keepOpen_, this, [guarded] {
                if (guarded)
                    QTest::mouseClick(guarded->button(QMessageBox::Ok), Qt::LeftButton);
            });
        });
        poll_.start();
    }

private:
    int keepOpen_;
    QTimer poll_;
    QList<QPointer<QMessageBox>> seen_;
};

// Lets a stopped process go on however the test ends.
struct Resume {
    qint64 pid;
    ~Resume() { ::kill(pid_t(pid), SIGCONT); }
};

// A DevTools port with one page target, whose page socket is answered by
// nothing: the connection is held for HOLD ms and then dropped.
class LatePort : public QObject {
public:
    int hold = 1500;
    QStringList requests;

    LatePort()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { Serve(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(server_.serverPort()); }

private:
    void Serve(QTcpSocket* s)
    {
        QByteArray buffer = s->property("buffer").toByteArray() + s->readAll();
        for (qsizetype end; (end = buffer.indexOf("\r\n\r\n")) >= 0;) {
            const QByteArray head = buffer.left(end);
            buffer.remove(0, end + 4);
            const QByteArray line = head.left(head.indexOf("\r\n"));
            requests << QString::fromLatin1(line);
            if (line.startsWith("GET /devtools/")) {
                QPointer<QTcpSocket> guarded(s);
                QTimer::singleShot(hold, this, [guarded] {
                    if (guarded)
                        guarded->abort();
                });
                continue;
            }
            const QByteArray body = line.startsWith("GET /json/list")
                ? QByteArray("[{\"id\":\"P1\",\"type\":\"page\",\"url\":\"http://page.test/\",\"title\":\"Page\"}]")
                : QByteArray("{}");
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                     + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        }
        s->setProperty("buffer", buffer);
    }

    QTcpServer server_;
};

QString writeIni(const QTemporaryDir& dir, const QString& services)
{
    QFile ini(dir.filePath(QStringLiteral("Verbolo.ini")));
    if (ini.open(QIODevice::WriteOnly))
        ini.write(QStringLiteral("[Services]\n%1").arg(services).toUtf8());
    return ini.fileName();
}

int rowOf(const TForm1& form, const QString& url)
{
    for (int r = 0; r < form.ListView1->rowCount(); ++r)
        if (form.ListView1->item(r, 2)->text() == url)
            return r;
    return -1;
}

void click(TForm1& form, const char* name)
{
    QTest::mouseClick(form.findChild<QPushButton*>(name), Qt::LeftButton);
}

} // namespace

class TestObserverBoxes : public QObject {
    Q_OBJECT
private slots:
    void init() { SetMessageHook({}); }
    void newWindowWhileBrowserIsStopped();
    void navigationDroppedLate();
    void unstartableBrowserFromTheList();
};

void TestObserverBoxes::newWindowWhileBrowserIsStopped()
{
    if (!ChromiumPeer::available())
        QSKIP("Debian's chromium package is not installed");
    ChromiumPeer chromium;
    QString error;
    QVERIFY2(chromium.start(&error), qPrintable(error));
    QTemporaryDir dir;
    ObserverEnvironment env;
    env.settingsPath = writeIni(dir, QStringLiteral("BrowserDevTools=%1\nSite5=s5.test\n").arg(chromium.devTools().toString()));
    TForm1 form(env);
    form.show();
    QVERIFY(QTest::qWaitFor([&] { return rowOf(form, QStringLiteral("about:blank")) >= 0; }, Slow));

    form.ListView1->selectRow(rowOf(form, QStringLiteral("about:blank")));
    Resume resume{chromium.pid()};
    QCOMPARE(::kill(pid_t(chromium.pid()), SIGSTOP), 0);
    // The browser wakes up while the box is open; the box stays a while.
    BoxCloser closer(1500);
    closer.whileOpen = [&] { ::kill(pid_t(chromium.pid()), SIGCONT); };
    click(form, "NewButton");
    QVERIFY(QTest::qWaitFor([&] { return !closer.texts.isEmpty(); }, Slow));
    QVERIFY2(closer.texts.first().startsWith(QStringLiteral("The browser at %1 did not answer")
                                                 .arg(chromium.devTools().toString())),
             qPrintable(closer.texts.first()));
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 5000);

    // Still alive and watching: a new tab shows up.
    QTest::qWait(1000);
    const int rows = form.ListView1->rowCount();
    chromium.openTab(QStringLiteral("about:blank#after"));
    QVERIFY(QTest::qWaitFor([&] { return form.ListView1->rowCount() == rows + 1; }, Slow));
    QCOMPARE(closer.texts.size(), 1);
}

void TestObserverBoxes::navigationDroppedLate()
{
    LatePort port;
    QTemporaryDir dir;
    ObserverEnvironment env;
    env.settingsPath = writeIni(dir, QStringLiteral("BrowserDevTools=%1\nSite5=s5.test\n").arg(port.hostPort()));
    TForm1 form(env);
    form.show();
    QTRY_COMPARE_WITH_TIMEOUT(form.ListView1->rowCount(), 1, 5000);
    BoxCloser closer(1000);
    form.ListView1->selectRow(0);
    click(form, "GoButton");
    QTRY_COMPARE_WITH_TIMEOUT(closer.texts.size(), 1, 10000);
    QVERIFY2(closer.texts.first().startsWith(QStringLiteral("The browser refused to load http://s5.test/")),
             qPrintable(closer.texts.first()));
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 5000);

    // Once more, the box open while the list goes on being rebuilt.
    QTest::qWait(300);
    form.ListView1->selectRow(0);
    click(form, "GoButton");
    QTRY_COMPARE_WITH_TIMEOUT(closer.texts.size(), 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 5000);
    QTest::qWait(300);
    QCOMPARE(form.ListView1->rowCount(), 1);
    QCOMPARE(port.requests.filter(QStringLiteral("GET /devtools/page/P1")).size(), 2);
}

void TestObserverBoxes::unstartableBrowserFromTheList()
{
    QTemporaryDir dir;
    ObserverEnvironment env;
    env.settingsPath = writeIni(dir, QStringLiteral("BrowserDevTools=127.0.0.1:%1\nBrowserCommand=%2\n")
                                         .arg(ChromiumPeer::freePort())
                                         .arg(dir.filePath(QStringLiteral("no-such-browser"))));
    TForm1 form(env);
    form.show();
    QVERIFY(form.StartBrowserAction);
    QTRY_VERIFY(form.StartBrowserAction->isEnabled());
    BoxCloser closer(500);
    form.StartBrowserAction->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(closer.texts.size(), 1, 5000);
    QVERIFY2(closer.texts.first().contains(QStringLiteral("could not be started")), qPrintable(closer.texts.first()));
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 5000);
    QCOMPARE(form.ListView1->rowCount(), 0);
}

QTEST_MAIN(TestObserverBoxes)
#include "tst_observerboxes.moc"
