// The BiDi connection against a stand-in browser on 127.0.0.1 that makes
// the session late: a session asked for and given up is ended once the
// browser makes it after all, so that the browser does not keep it and
// refuse every later client; a late refusal, or no answer at all, only
// closes the old socket. Meanwhile the connection opens a new one.

#include "observer/browsers/firefox/bidiconnection.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

using namespace verbolo::observer;

namespace {

// A browser's remote port that answers only when the test says so.
class LateBrowser : public QObject {
public:
    struct Client {
        QWebSocket* socket = nullptr;
        QList<QJsonObject> received;
        bool gone = false;
    };

    LateBrowser() : server_(QStringLiteral("late"), QWebSocketServer::NonSecureMode)
    {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket* s = server_.nextPendingConnection()) {
                const int index = int(clients.size());
                clients.append({s, {}, false});
                connect(s, &QWebSocket::textMessageReceived, this, [this, index](const QString& text) {
                    clients[index].received.append(QJsonDocument::fromJson(text.toUtf8()).object());
                    if (endsAtOnce && method(clients[index].received.last()) == QLatin1String("session.end"))
                        answer(index, QStringLiteral("session.end"), true);
                });
                connect(s, &QWebSocket::disconnected, this, [this, index] { clients[index].gone = true; });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/session").arg(server_.serverPort())); }

    static QString method(const QJsonObject& m) { return m.value(QLatin1String("method")).toString(); }
    static int id(const QJsonObject& m) { return m.value(QLatin1String("id")).toInt(); }
    QStringList methods(int client) const
    {
        QStringList out;
        for (const QJsonObject& m : clients.at(client).received)
            out << method(m);
        return out;
    }
    // Answers the first message of CLIENT named METHOD: made, or refused.
    void answer(int client, const QString& name, bool made)
    {
        for (const QJsonObject& m : std::as_const(clients.at(client).received)) {
            if (method(m) != name)
                continue;
            const QByteArray text = made
                ? QByteArray(R"({"type":"success","id":)") + QByteArray::number(id(m))
                      + R"(,"result":{"sessionId":"s","capabilities":{"browserVersion":"1.0"}}})"
                : QByteArray(R"({"type":"error","id":)") + QByteArray::number(id(m))
                      + R"(,"error":"session not created","message":"busy"})";
            clients.at(client).socket->sendTextMessage(QString::fromUtf8(text));
            return;
        }
    }

    QList<Client> clients;
    bool endsAtOnce = false;  // answers session.end as it comes

private:
    QWebSocketServer server_;
};

} // namespace

class TestBiDiConnection : public QObject {
    Q_OBJECT
private slots:
    void lateSessionIsEnded();
    void lateRefusalOnlyCloses();
    void closingWaitsForLateSession();
};

void TestBiDiConnection::lateSessionIsEnded()
{
    LateBrowser browser;
    TBiDiConnection connection;
    connection.SetSessionTimeout(300);
    QSignalSpy lost(&connection, &TBiDiConnection::Lost);
    QSignalSpy ready(&connection, &TBiDiConnection::Ready);
    connection.Open(browser.url());
    QVERIFY(lost.wait(5000));
    QCOMPARE(lost.first().at(0).toBool(), false);  // someone answered
    QCOMPARE(lost.first().at(1).toBool(), false);  // not in use
    QCOMPARE(browser.clients.size(), 1);
    QCOMPARE(browser.methods(0), QStringList{"session.new"});
    QCOMPARE(connection.Status(), TBiDiConnection::State::Closed);

    // The connection tries again on a new socket, which the browser takes.
    connection.Open(browser.url());
    QTRY_COMPARE(browser.clients.size(), 2);
    QTRY_COMPARE(browser.methods(1), QStringList{"session.new"});
    QVERIFY(!browser.clients.at(0).gone);

    // The first session is made late: it is ended on its own socket, which
    // then closes; the new socket stays.
    browser.answer(0, QStringLiteral("session.new"), true);
    QTRY_COMPARE(browser.methods(0), QStringList({"session.new", "session.end"}));
    browser.answer(0, QStringLiteral("session.end"), true);
    QTRY_VERIFY(browser.clients.at(0).gone);
    QVERIFY(ready.isEmpty());
    browser.answer(1, QStringLiteral("session.new"), true);
    QVERIFY(ready.wait(5000));
    QCOMPARE(connection.Status(), TBiDiConnection::State::Ready);
    QVERIFY(!browser.clients.at(1).gone);
    QCOMPARE(lost.size(), 1);
}

void TestBiDiConnection::lateRefusalOnlyCloses()
{
    LateBrowser browser;
    TBiDiConnection connection;
    connection.SetSessionTimeout(300);
    QSignalSpy lost(&connection, &TBiDiConnection::Lost);
    connection.Open(browser.url());
    QVERIFY(lost.wait(5000));
    QTRY_COMPARE(browser.clients.size(), 1);
    browser.answer(0, QStringLiteral("session.new"), false);
    QTRY_VERIFY(browser.clients.at(0).gone);
    QCOMPARE(browser.methods(0), QStringList{"session.new"});
    QCOMPARE(lost.size(), 1);
}

void TestBiDiConnection::closingWaitsForLateSession()
{
    // The program ends right after it gave a session up; the browser makes
    // that session a moment later, while the connection is being closed.
    LateBrowser browser;
    browser.endsAtOnce = true;
    auto connection = std::make_unique<TBiDiConnection>();
    connection->SetSessionTimeout(300);
    QSignalSpy lost(connection.get(), &TBiDiConnection::Lost);
    connection->Open(browser.url());
    QVERIFY(lost.wait(5000));
    QTRY_COMPARE(browser.methods(0), QStringList{"session.new"});
    QTimer::singleShot(500, &browser, [&] { browser.answer(0, QStringLiteral("session.new"), true); });
    connection.reset();
    QCOMPARE(browser.methods(0), QStringList({"session.new", "session.end"}));
    QTRY_VERIFY(browser.clients.at(0).gone);
}

QTEST_MAIN(TestBiDiConnection)
#include "tst_bidiconnection.moc"
