// ForwardToDoor hands a popup command to the door on the session bus through
// libdbus. The door here is the test's own object on a private bus: it takes
// the call, or refuses it with the door's error; with nobody holding the
// name, or no bus at all, the command is left to the program itself. The
// libdbus call blocks, so it runs on a thread of its own while the test's
// event loop serves the door.

#include "launcher/busforward.h"
#include "privatebus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QtTest>

#include <future>

using namespace verbolo;
using verbolo::test::PrivateBus;

namespace {

// QDBusContext lets a slot answer the call it is serving with an error instead of the normal
// reply. ExportScriptableSlots makes the two Q_SCRIPTABLE slots callable on the bus.
class FakeDoor : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.verbolo.Verbolo")
public:
    // Every call that arrives is recorded, in order, refused calls included.
    QStringList calls;
    QString refusal;  // not empty: the door answers with this error

public slots:
    Q_SCRIPTABLE void TranslateSelection() { take(QStringLiteral("TranslateSelection")); }
    Q_SCRIPTABLE void TranslateClipboard() { take(QStringLiteral("TranslateClipboard")); }

private:
    // The call is recorded before any refusal. With no refusal, Qt sends the empty reply when the
    // slot returns.
    void take(const QString& method)
    {
        calls << method;
        if (!refusal.isEmpty())
            sendErrorReply(QStringLiteral("org.verbolo.Verbolo.Error.Failed"), refusal);
    }
};

struct Outcome {
    Forwarded forwarded;
    std::string error;
};

// ForwardToDoor on a thread, the event loop running meanwhile.
Outcome Forward(const char* method, const QString& address)
{
    // error is written by the other thread and read only after get(), which waits for that
    // thread's call to finish.
    std::string error;
    auto call = std::async(std::launch::async, [&] {
        return ForwardToDoor(method, &error, 10000, address.toStdString());
    });
    // Polling every 5 ms keeps this thread's event loop serving the door. Without it, the blocking
    // call would wait for a reply this thread could never send.
    while (call.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    const Forwarded forwarded = call.get();
    return {forwarded, error};
}

} // namespace

class TestBusForward : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void doorTakesTheCall_data();
    void doorTakesTheCall();
    void doorRefuses();
    void nobodyHoldsTheName();
    void noBus();
    void commandInArguments_data();
    void commandInArguments();

private:
    PrivateBus bus_;
    // Made with no name and not connected; initTestCase replaces it.
    QDBusConnection connection_ = QDBusConnection(QString());
};

// One private bus serves all the tests. The door connects to it once under the name "door" and is
// reused.
void TestBusForward::initTestCase()
{
    QVERIFY2(bus_.start(), qPrintable(bus_.error()));
    connection_ = QDBusConnection::connectToBus(bus_.address(), QStringLiteral("door"));
    QVERIFY(connection_.isConnected());
}

void TestBusForward::cleanupTestCase()
{
    // Disconnected before the bus stops, so the connection does not outlive its bus.
    QDBusConnection::disconnectFromBus(QStringLiteral("door"));
    bus_.stop();
}

void TestBusForward::doorTakesTheCall_data()
{
    QTest::addColumn<QString>("method");
    QTest::newRow("selection") << "TranslateSelection";
    QTest::newRow("clipboard") << "TranslateClipboard";
}

// The object and name are registered before the call and unregistered right after it.
// nobodyHoldsTheName depends on the name being free again.
void TestBusForward::doorTakesTheCall()
{
    QFETCH(QString, method);
    FakeDoor door;
    QVERIFY(connection_.registerObject(QStringLiteral("/Verbolo"), &door, QDBusConnection::ExportScriptableSlots));
    QVERIFY(connection_.registerService(QStringLiteral("org.verbolo.Verbolo")));
    const Outcome out = Forward(method.toLatin1().constData(), bus_.address());
    connection_.unregisterService(QStringLiteral("org.verbolo.Verbolo"));
    connection_.unregisterObject(QStringLiteral("/Verbolo"));
    QCOMPARE(out.forwarded, Forwarded::Done);
    QCOMPARE(door.calls, QStringList{method});
}

// A refusal counts as Failed, not NotRunning, and its message reaches the caller unchanged.
void TestBusForward::doorRefuses()
{
    FakeDoor door;
    door.refusal = QStringLiteral("No popup today");
    QVERIFY(connection_.registerObject(QStringLiteral("/Verbolo"), &door, QDBusConnection::ExportScriptableSlots));
    QVERIFY(connection_.registerService(QStringLiteral("org.verbolo.Verbolo")));
    const Outcome out = Forward("TranslateSelection", bus_.address());
    connection_.unregisterService(QStringLiteral("org.verbolo.Verbolo"));
    connection_.unregisterObject(QStringLiteral("/Verbolo"));
    QCOMPARE(out.forwarded, Forwarded::Failed);
    QCOMPARE(QString::fromStdString(out.error), QStringLiteral("No popup today"));
}

void TestBusForward::nobodyHoldsTheName()
{
    // No Verbolo, and no service file the bus could start one from.
    const Outcome out = Forward("TranslateSelection", bus_.address());
    QCOMPARE(out.forwarded, Forwarded::NotRunning);
    QVERIFY(!out.error.empty());
}

// No socket exists at this address, and that is reported as NotRunning with a message, the same
// outcome as no holder of the name.
void TestBusForward::noBus()
{
    const QString nowhere = QStringLiteral("unix:path=%1/no-bus-here").arg(QDir::tempPath());
    const Outcome out = Forward("TranslateSelection", nowhere);
    QCOMPARE(out.forwarded, Forwarded::NotRunning);
    QVERIFY(!out.error.empty());
}

// argv[0] is never read as a command, and when two commands are given the first wins. The row with
// --dbus-activated and --here expects no method, even though a translate option follows.
void TestBusForward::commandInArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("method");
    QTest::newRow("none") << QStringList{"Verbolo"} << "";
    QTest::newRow("a file") << QStringList{"Verbolo", "notes.txt"} << "";
    QTest::newRow("selection") << QStringList{"Verbolo", "--translate-selection"} << "TranslateSelection";
    QTest::newRow("clipboard") << QStringList{"Verbolo", "--translate-clipboard"} << "TranslateClipboard";
    QTest::newRow("the first named") << QStringList{"Verbolo", "--translate-clipboard", "--translate-selection"}
                                     << "TranslateClipboard";
    QTest::newRow("to be done here") << QStringList{"Verbolo", "--dbus-activated", "--here", "--translate-selection"}
                                     << "";
    QTest::newRow("the program's name is no command") << QStringList{"--translate-selection"} << "";
}

// All UTF-8 buffers are made before any pointer is taken, because growing the vector could move
// its elements and leave earlier pointers dangling.
void TestBusForward::commandInArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, method);
    std::vector<QByteArray> bytes;
    std::vector<const char*> argv;
    for (const QString& a : arguments)
        bytes.push_back(a.toUtf8());
    for (const QByteArray& b : bytes)
        argv.push_back(b.constData());
    const char* found = DoorMethodForArguments(int(argv.size()), argv.data());
    // A null result is read as the empty string, to compare with the rows that expect no method.
    QCOMPARE(QString::fromLatin1(found ? found : ""), method);
}

QTEST_GUILESS_MAIN(TestBusForward)
#include "tst_busforward.moc"
