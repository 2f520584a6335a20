// The target list against a service that says what it can translate: the
// targets the source cannot reach are muted, choosing one by the keyboard
// puts what is missing into the status line, the list follows the service
// when its directions change, and a service that does not answer the
// request changes nothing.
#include "core/servicepairs.h"
#include "ui/history/engineswindow.h"
#include "ui/mainwindow.h"

#include <QTreeWidget>
#include "windowcontrols/windowcontrols.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace verbolo;
using namespace verbolo::controls;

namespace {

// Answers GET /pairs with a list the test sets (404 while it is empty) and
// everything else with 404, one request a connection.
class PairsPeer : public QTcpServer {
public:
    PairsPeer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray head = s->readAll();
                    const bool pairs = head.startsWith("GET /pairs ");
                    ++requests;
                    const QByteArray body = pairs && !list.isEmpty() ? list : QByteArray("no");
                    s->write("HTTP/1.1 " + QByteArray(pairs && !list.isEmpty() ? "200 OK" : "404 Not Found")
                             + "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    static QByteArray List(const QStringList& directions)
    {
        QByteArray json = "{\"pairs\": [";
        for (const QString& d : directions)
            json += "{\"source\": \"" + d.left(2).toLatin1() + "\", \"target\": \"" + d.right(2).toLatin1()
                    + "\", \"engines\": [\"x\"]},";
        if (!directions.isEmpty())
            json.chop(1);
        return json + "]}";
    }
    QByteArray list;
    int requests = 0;
};

bool muted(QComboBox* box, const QString& name)
{
    return box->itemData(box->findText(name), Qt::ForegroundRole).isValid();
}

} // namespace

class TstTargetMarks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qunsetenv("http_proxy"); }

    void parsesOnlyALists_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("size");
        QTest::newRow("list") << PairsPeer::List({"fr>en", "en>de"}) << true << 2;
        QTest::newRow("empty list") << PairsPeer::List({}) << true << 0;
        QTest::newRow("other codes left out") << QByteArray(R"({"pairs": [{"source": "ca", "target": "es"},
                                                    {"source": "fr", "target": "en"}, 7]})")
                                              << true << 1;
        QTest::newRow("not JSON") << QByteArray("<html>") << false << 0;
        QTest::newRow("no pairs") << QByteArray(R"({"pair": []})") << false << 0;
        QTest::newRow("an array") << QByteArray("[]") << false << 0;
    }
    void parsesOnlyALists()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, known);
        QFETCH(int, size);
        ReachablePairs pairs;
        QCOMPARE(ReachablePairs::Parse(json, &pairs), known);
        QCOMPARE(pairs.known(), known);
        QCOMPARE(pairs.size(), size);
        // Nothing known mutes nothing.
        if (!known)
            QVERIFY(pairs.reachable(QStringLiteral("fr"), QStringLiteral("ko")));
    }

    void mutesFollowsAndTells()
    {
        PairsPeer peer;
        peer.list = PairsPeer::List({"fr>en", "en>fr", "fr>es", "es>fr"});
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("Verbolo.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Settings]\nSrcLang=French\nDstLang=English\n[Services]\n"
                               "TextService1=http://127.0.0.1:%1/sd/BabelFishService.wsdl\n")
                    .arg(peer.serverPort())
                    .toUtf8());
        f.close();
        MainWindowEnvironment env;
        env.settingsPath = f.fileName();
        env.installLanguage = QStringLiteral("0409");
        TfrmMain w(env);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QComboBox* cb2 = CB2(&w);
        QTRY_VERIFY(muted(cb2, QStringLiteral("German")));
        QVERIFY(!muted(cb2, QStringLiteral("English")));
        QVERIFY(!muted(cb2, QStringLiteral("Spanish")));
        QVERIFY(!muted(cb2, QStringLiteral("French")));   // the same language needs no engine
        QVERIFY(muted(cb2, QStringLiteral("Japanese")));
        QCOMPARE(cb2->count(), 10);
        QCOMPARE(cb2->itemData(cb2->findText(QStringLiteral("German")), Qt::ToolTipRole).toString(),
                 QStringLiteral("Cannot be translated from French here"));

        // From English to Spanish by the keyboard: nothing to say.
        cb2->setFocus();
        QCOMPARE(cb2->currentText(), QStringLiteral("English"));
        QTest::keyClick(cb2, Qt::Key_Down);   // French
        QTest::keyClick(cb2, Qt::Key_Down);   // German, muted but chosen
        QCOMPARE(cb2->currentText(), QStringLiteral("German"));
        QCOMPARE(w.targetLanguage(), QStringLiteral("de"));
        QCOMPARE(w.StatusText(),
                 QStringLiteral("French to German cannot be translated here: no engine translates English to German. "
                                "To add an engine, add an APy or LibreTranslate server in "
                                "Preference > Translation Engines ..."));

        // The service gains English to German: the list follows.
        peer.list = PairsPeer::List({"fr>en", "en>fr", "fr>es", "es>fr"});
        peer.list.chop(2);
        peer.list += R"(, {"source": "en", "target": "de", "engines": ["the server"]},
                        {"source": "fr", "target": "de", "engines": ["x", "the server"]}]})";
        peer.list.replace("\"x\"", "\"the local engine\"");
        w.servicePairs().refresh();
        QTRY_VERIFY(!muted(cb2, QStringLiteral("German")));
        QVERIFY(muted(cb2, QStringLiteral("Japanese")));

        // The engines window lists each engine with its directions.
        Find<QAction>(&w, "Engines1")->trigger();
        QTreeWidget* tree = Find<QTreeWidget>(w.enginesWindow(), "EnginesTree");
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("the local engine (5)"));
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("the server (2)"));
        QCOMPARE(tree->topLevelItem(1)->child(0)->text(0), QStringLiteral("English → German"));
        QCOMPARE(tree->topLevelItem(0)->child(3)->text(0), QStringLiteral("Spanish → French"));

        // A source that reaches nothing: every other target muted, and the
        // status names the first half.
        CB1(&w)->setCurrentIndex(CB1(&w)->findText(QStringLiteral("Korean")));
        w.CB1Select();
        QVERIFY(muted(cb2, QStringLiteral("English")));
        QVERIFY(!muted(cb2, QStringLiteral("Korean")));
        QCOMPARE(w.StatusText().left(70),
                 QStringLiteral("Korean to German cannot be translated here: no engine translates Korea"));
        QVERIFY(w.StatusText().contains(QLatin1String("Korean to English")));

        // A service that does not answer the request: nothing muted.
        peer.list.clear();
        w.servicePairs().refresh();
        QTRY_VERIFY(!muted(cb2, QStringLiteral("English")));
        QVERIFY(!muted(cb2, QStringLiteral("Japanese")));
        w.SetStatus(QStringLiteral("Ready."));
        w.CB2Select();
        QCOMPARE(w.StatusText(), QStringLiteral("Ready."));
    }
};

QTEST_MAIN(TstTargetMarks)
#include "tst_target_marks.moc"
