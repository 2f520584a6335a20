// The local translation service started on demand: which addresses are the
// local default, and the start itself, against the real VerboloService and
// against stand-ins that never answer, on free ports only.
#include "common/localservice.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

using namespace verbolo;

namespace {

// Listening on port 0 lets the system choose an unused loopback port. The listener closes when
// `server` goes out of scope, so the number returned is a port that nothing was listening on a
// moment ago.
quint16 FreePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// A stand-in service: BODY after counting its start in DIR/starts.
QString Script(const QTemporaryDir& dir, const QByteArray& body)
{
    // The script is written as DIR/service. Each run first appends its arguments as one line to
    // DIR/starts, then runs BODY. One start with "--port 8711" therefore leaves the single line
    // "--port 8711".
    QFile f(dir.filePath("service"));
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\necho \"$@\" >> '" + dir.filePath("starts").toUtf8() + "'\n" + body + "\n");
    f.close();
    // Without the owner's execute bit the starter could not run the script at all.
    f.setPermissions(f.permissions() | QFile::ExeOwner);
    return f.fileName();
}

QStringList Starts(const QTemporaryDir& dir)
{
    QFile f(dir.filePath("starts"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Sends SIGTERM to a started service when the test function returns, including the early return of
// a failed QCOMPARE. A pid of 0, meaning nothing was started, is left alone.
struct Stopper {
    qint64 pid = 0;
    ~Stopper()
    {
        if (pid > 0)
            ::kill(pid_t(pid), SIGTERM);
    }
};

} // namespace

class TestLocalService : public QObject {
    Q_OBJECT
private slots:
    void localDefaultAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("local");
        QTest::newRow("text service 1") << "http://127.0.0.1:8711/sd/BabelFishService.wsdl" << true;
        QTest::newRow("text service 2") << "http://127.0.0.1:8711/vx_engine/wsdl.vep?translate.wsdl" << true;
        QTest::newRow("site host:port") << "127.0.0.1:8711" << true;
        QTest::newRow("localhost") << "http://LocalHost:8711/x" << true;
        QTest::newRow("blanks around") << " 127.0.0.1:8711 " << true;
        QTest::newRow("other port") << "http://127.0.0.1:2737/translate" << false;
        QTest::newRow("site without port") << "127.0.0.1" << false;
        QTest::newRow("other host") << "http://translate.example.org:8711/sd/x.wsdl" << false;
        QTest::newRow("other loopback") << "127.0.0.2:8711" << false;
        QTest::newRow("empty") << "" << false;
    }
    void localDefaultAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, local);
        QCOMPARE(PointsAtLocalService(address), local);
    }

    // Nothing answers: the real service is started with the port, answers
    // within the wait and stays; the next call starts nothing.
    void startsTheServiceOnce()
    {
        const QString program = QStringLiteral(VERBOLO_BIN_DIR "/VerboloService");
        // A build without the real service skips this test rather than failing it.
        if (!QFile::exists(program))
            QSKIP("VerboloService is not built");
        const quint16 port = FreePort();
        LocalServiceStarter starter(program, port, 5000);
        QStringList said;
        // Every status text is collected, so the test can check both how many messages there were
        // and what they said.
        const auto status = [&said](const QString& text) { said << text; };
        QCOMPARE(starter.ensureRunning(status), LocalServiceStarter::Outcome::Started);
        // The Stopper is created right after the start, so the real service is ended even if a
        // later check fails.
        Stopper stop{starter.startedPid()};
        QVERIFY(starter.startedPid() > 0);
        QCOMPARE(said, QStringList{QString("Starting the local translation service on 127.0.0.1:%1 ...").arg(port)});
        QVERIFY(LocalServiceStarter::Answers(port));
        const qint64 pid = starter.startedPid();
        // The port now answers, so the second call reports Answering. It says nothing more (the
        // message count stays 1) and keeps the pid of the first start.
        QCOMPARE(starter.ensureRunning(status), LocalServiceStarter::Outcome::Answering);
        QCOMPARE(starter.startedPid(), pid);
        QCOMPARE(said.size(), 1);
        // Another program's starter finds it running too.
        LocalServiceStarter other(program, port, 5000);
        QCOMPARE(other.ensureRunning(), LocalServiceStarter::Outcome::Answering);
        // A starter that found the service already answering launched nothing, so it has no pid.
        QCOMPARE(other.startedPid(), 0);
    }

    // A service that is slow to answer is waited for a bounded time and not
    // started again while it lives.
    void silentServiceIsNotStartedTwice()
    {
        QTemporaryDir dir;
        const quint16 port = FreePort();
        // `exec` replaces the shell with sleep. The pid the starter holds is therefore the
        // sleeping process, which never listens on the port.
        LocalServiceStarter starter(Script(dir, "exec sleep 30"), port, 400);
        QString last;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(starter.ensureRunning([&last](const QString& t) { last = t; }),
                 LocalServiceStarter::Outcome::NoAnswer);
        Stopper stop{starter.startedPid()};
        // Staying well under 3000 ms shows the 400 ms wait bounds the call, not the 30 s sleep.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(last, QString("The local translation service does not answer on 127.0.0.1:%1 yet.").arg(port));
        QCOMPARE(starter.ensureRunning(), LocalServiceStarter::Outcome::NoAnswer);
        // A single log line proves the second call did not launch again while the first process
        // lives. It also shows the start passes the port as "--port N".
        QCOMPARE(Starts(dir), QStringList{QString("--port %1").arg(port)});
    }

    void endedOrMissingServiceIsReported()
    {
        QTemporaryDir dir;
        const quint16 port = FreePort();
        LocalServiceStarter ends(Script(dir, "exit 1"), port, 3000);
        QString last;
        QCOMPARE(ends.ensureRunning([&last](const QString& t) { last = t; }), LocalServiceStarter::Outcome::NoAnswer);
        QCOMPARE(last, QString("The local translation service (%1) ended without answering on 127.0.0.1:%2.")
                           .arg(dir.filePath("service"))
                           .arg(port));
        // Once it has ended, the next use starts it again.
        QCOMPARE(ends.ensureRunning(), LocalServiceStarter::Outcome::NoAnswer);
        // Two log lines show that after the process ended, the next call launched it again.
        QCOMPARE(Starts(dir).size(), 2);

        // This path in the temporary folder was never created, so starting it gives Missing rather
        // than NoAnswer.
        const QString absent = dir.filePath("VerboloService");
        LocalServiceStarter missing(absent, port, 3000);
        QCOMPARE(missing.ensureRunning([&last](const QString& t) { last = t; }), LocalServiceStarter::Outcome::Missing);
        QCOMPARE(last, QString("Cannot start VerboloService: %1 is missing.").arg(absent));
    }
};

QTEST_GUILESS_MAIN(TestLocalService)
#include "tst_localservice.moc"
