// PortalShortcut against a fake desktop portal on a private session bus.
// The portal lives on a thread and a connection of its own, as another
// process would: it answers CreateSession and BindShortcuts with request
// objects whose Response signal carries the outcome, and sends Activated
// when the test presses the shortcut.

#include "desktop/portalshortcut.h"
#include "privatebus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QThread>
#include <QtTest>

using namespace verbolo;
using verbolo::test::PrivateBus;

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// Answers D-Bus messages on the "portal" connection at kPath. handleMessage writes what it was
// asked for into the fields below, and the test thread reads them back under mutex.
class FakePortal : public QDBusVirtualObject {
public:
    // Sets how BindShortcuts is answered. Grant gives code 0 and no "shortcuts" entry. Refuse
    // gives code 1 and empty results. GiveAway gives code 0 with an empty "shortcuts" list.
    enum class Bind { Grant, Refuse, GiveAway };
    QString introspect(const QString&) const override { return QString(); }

    // Each handled call is answered twice. First comes a method reply carrying a request object
    // path. Then a Response signal is sent from that path with a code and a results map. The reply
    // goes out first so the client has the path before the signal that carries the outcome.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        QDBusConnection c(connection);
        const QString member = message.member();
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") && member == QLatin1String("Get")) {
            // Any Properties.Get gets the same variant holding uint 1, whichever property is
            // named.
            c.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
            return true;
        }
        if (message.interface() != kShortcuts)
            return false;
        // For both CreateSession and BindShortcuts the last argument is the options map, which
        // holds the tokens used below.
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().constLast());
        // The sender's unique name loses its leading ':' and has its dots turned into underscores.
        // For example, ":1.42" with handle_token "t1" gives ".../request/1_42/t1".
        QString sender = message.service().mid(1);
        sender.replace(u'.', u'_');
        const QString request =
            kPath + QStringLiteral("/request/") + sender + u'/' + options.value(QStringLiteral("handle_token")).toString();
        c.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QVariantMap results;
        uint code = 0;
        // The session path is built the same way from session_handle_token. It is kept so that
        // boundAndPressed can compare it with the handle PortalShortcut reports.
        if (member == QLatin1String("CreateSession")) {
            const QString session = kPath + QStringLiteral("/session/") + sender + u'/' +
                                    options.value(QStringLiteral("session_handle_token")).toString();
            results.insert(QStringLiteral("session_handle"), session);
            QMutexLocker lock(&mutex);
            sessionPath = session;
        } else if (member == QLatin1String("BindShortcuts")) {
            // The second argument is the shortcut list, read by hand as an array of (id,
            // properties) structures. Only the last entry's id and preferred_trigger survive the
            // loop. An empty list leaves both strings empty.
            const QDBusArgument list = message.arguments().at(1).value<QDBusArgument>();
            QString id, trigger;
            list.beginArray();
            while (!list.atEnd()) {
                QVariantMap props;
                list.beginStructure();
                list >> id >> props;
                list.endStructure();
                trigger = props.value(QStringLiteral("preferred_trigger")).toString();
            }
            list.endArray();
            QMutexLocker lock(&mutex);
            boundId = id;
            boundTrigger = trigger;
            if (bind == Bind::Refuse)
                code = 1;
            // The desktop lists what it bound; giving the keys away leaves ours out.
            if (bind == Bind::GiveAway)
                results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(emptyShortcutList()));
        } else {
            // Other GlobalShortcuts members get no reply and no Response.
            return false;
        }
        // The code is 0 unless Bind::Refuse set it to 1.
        QDBusMessage response = QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"),
                                                           QStringLiteral("Response"));
        response << code << results;
        c.send(response);
        return true;
    }

    // The array is typed as a list of QVariantMap, so it still carries an element signature when
    // it holds no entries.
    static QDBusArgument emptyShortcutList()
    {
        QDBusArgument arg;
        arg.beginArray(QMetaType::fromType<QVariantMap>());
        arg.endArray();
        return arg;
    }

    // Guards sessionPath, boundId and boundTrigger between the handler and the test's reads.
    QMutex mutex;
    Bind bind = Bind::Grant;
    QString sessionPath;
    QString boundId;
    QString boundTrigger;
};

} // namespace

class TestPortalShortcut : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void noPortalNoShortcut();
    void boundAndPressed();
    void refusedOrGivenAway_data();
    void refusedOrGivenAway();

private:
    void press(const QString& session, const QString& id);

    PrivateBus bus_;
    QThread portalThread_;
    FakePortal* portal_ = nullptr;
    QObject* portalHost_ = nullptr;
};

// Available must be checked before the portal's service name is registered, because that is the
// case where it has to be false. The fake portal then gets its own connection, named "portal",
// separate from the "client" one.
void TestPortalShortcut::initTestCase()
{
    QVERIFY2(bus_.start(), qPrintable(bus_.error()));
    QDBusConnection client = QDBusConnection::connectToBus(bus_.address(), QStringLiteral("client"));
    QVERIFY(client.isConnected());
    QVERIFY(!PortalShortcut::Available(client));

    portalThread_.start();
    portal_ = new FakePortal;
    portal_->moveToThread(&portalThread_);
    QDBusConnection desk = QDBusConnection::connectToBus(bus_.address(), QStringLiteral("portal"));
    QVERIFY(desk.registerVirtualObject(kPath, portal_));
    QVERIFY(desk.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
}

// Both connections are dropped before the thread stops and portal_ is deleted. This way the
// virtual object is no longer registered when it goes away.
void TestPortalShortcut::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    portalThread_.quit();
    portalThread_.wait();
    delete portal_;
}

// Emits Activated from kPath on the portal connection. It carries SESSION, ID, a fixed quint64 and
// empty options.
void TestPortalShortcut::press(const QString& session, const QString& id)
{
    QDBusConnection desk(QStringLiteral("portal"));
    QDBusMessage activated = QDBusMessage::createSignal(kPath, kShortcuts, QStringLiteral("Activated"));
    activated << QVariant::fromValue(QDBusObjectPath(session)) << id << quint64(1234) << QVariantMap();
    desk.send(activated);
}

void TestPortalShortcut::noPortalNoShortcut()
{
    // Checked before the fake portal came up (initTestCase); now it is there.
    QVERIFY(PortalShortcut::Available(QDBusConnection(QStringLiteral("client"))));
}

void TestPortalShortcut::boundAndPressed()
{
    portal_->bind = FakePortal::Bind::Grant;
    PortalShortcut shortcut(QDBusConnection(QStringLiteral("client")));
    QSignalSpy activated(&shortcut, &GlobalShortcut::activated);
    shortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+T")));
    // The state is Pending straight after setShortcut. It becomes Active only once the Response
    // signal has arrived.
    QCOMPARE(shortcut.state(), GlobalShortcut::State::Pending);
    QTRY_COMPARE_WITH_TIMEOUT(shortcut.state(), GlobalShortcut::State::Active, 5000);
    {
        QMutexLocker lock(&portal_->mutex);
        QCOMPARE(portal_->boundId, QStringLiteral("translate-selection"));
        QCOMPARE(portal_->boundTrigger, QStringLiteral("CTRL+ALT+t"));
        QCOMPARE(shortcut.sessionHandle(), portal_->sessionPath);
    }
    press(shortcut.sessionHandle(), QStringLiteral("translate-selection"));
    QTRY_COMPARE_WITH_TIMEOUT(activated.size(), 1, 5000);
    // Another program's shortcut, or another session's, is not ours.
    press(shortcut.sessionHandle(), QStringLiteral("something-else"));
    press(QStringLiteral("/org/freedesktop/portal/desktop/session/other/x"), QStringLiteral("translate-selection"));
    // The wait gives any wrongly accepted Activated time to be counted before the size is checked.
    QTest::qWait(300);
    QCOMPARE(activated.size(), 1);
    // Released: pressing does nothing.
    const QString session = shortcut.sessionHandle();
    shortcut.release();
    QCOMPARE(shortcut.state(), GlobalShortcut::State::Off);
    press(session, QStringLiteral("translate-selection"));
    QTest::qWait(300);
    QCOMPARE(activated.size(), 1);
}

void TestPortalShortcut::refusedOrGivenAway_data()
{
    // The enums are stored as ints, so the columns need no metatype for FakePortal::Bind or
    // GlobalShortcut::State.
    QTest::addColumn<int>("bind");
    QTest::addColumn<int>("state");
    QTest::newRow("the user said no") << int(FakePortal::Bind::Refuse) << int(GlobalShortcut::State::Failed);
    QTest::newRow("the keys went elsewhere") << int(FakePortal::Bind::GiveAway) << int(GlobalShortcut::State::Clash);
}

void TestPortalShortcut::refusedOrGivenAway()
{
    QFETCH(int, bind);
    QFETCH(int, state);
    // This is set before setShortcut sends BindShortcuts, so the handler sees it on the first
    // call.
    portal_->bind = FakePortal::Bind(bind);
    PortalShortcut shortcut(QDBusConnection(QStringLiteral("client")));
    shortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+T")));
    QTRY_COMPARE_WITH_TIMEOUT(int(shortcut.state()), state, 5000);
    // Failed and Clash both leave an error text behind.
    QVERIFY(!shortcut.error().isEmpty());
}

QTEST_GUILESS_MAIN(TestPortalShortcut)
#include "tst_portalshortcut.moc"
