/*
 * Decides whether an address names the local service's default place and starts that service when
 * nothing answers there. ensureRunning first probes the port, then starts the service program
 * detached unless the process it started earlier is still alive. It then polls the port while
 * letting non-input events through until the service answers, the process ends or the deadline
 * passes. pid_ and waiting_ persist between calls: pid_ prevents a second start, and waiting_
 * turns calls that re-enter through processEvents into Busy.
 */
#include "common/localservice.h"

#include "common/programlauncher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <signal.h>

namespace verbolo {

namespace {
// Only this port counts as the default in PointsAtLocalService. The starter's own port comes from
// its constructor instead.
constexpr quint16 kDefaultPort = 8711;
} // namespace

bool PointsAtLocalService(const QString& address)
{
    const QString trimmed = address.trimmed();
    const QUrl url(trimmed.contains(QLatin1String("://")) ? trimmed : QStringLiteral("http://") + trimmed);
    if (!url.isValid())
        return false;
    const QString host = url.host().toLower();
    return (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost"))
        && url.port() == kDefaultPort;
}

LocalServiceStarter::LocalServiceStarter(QString program, quint16 port, int waitMs)
    : program_(program.isEmpty() ? ProgramFilePath(QStringLiteral("VerboloService")) : std::move(program)),
      port_(port),
      waitMs_(waitMs)
{
}

bool LocalServiceStarter::Answers(quint16 port, int timeoutMs)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    const bool connected = socket.waitForConnected(timeoutMs);
    socket.abort();
    return connected;
}

bool LocalServiceStarter::startedOneAlive() const
{
    // Signal 0 sends nothing; kill only reports whether the process id still exists.
    if (pid_ <= 0 || ::kill(pid_t(pid_), 0) != 0)
        return false;
    // An ended process whose new parent has not collected it yet counts as
    // ended: its state in /proc/PID/stat, after the name in parentheses, is Z.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid_));
    // When the stat file cannot be read, the process counts as alive.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    // The state letter comes two bytes after the last ')' of the line. The last one is used
    // because the process name may itself contain ')'.
    return close < 0 || line.mid(close + 2, 1) != "Z";
}

LocalServiceStarter::Outcome LocalServiceStarter::ensureRunning(const std::function<void(const QString&)>& status)
{
    // processEvents in the wait loop can run another ensureRunning on this object, and this flag
    // stops it from probing or starting anything.
    if (waiting_)
        return Outcome::Busy;
    if (Answers(port_))
        return Outcome::Answering;
    const auto say = [&status](const QString& text) {
        if (status)
            status(text);
    };
    const QString where = QStringLiteral("127.0.0.1:%1").arg(port_);
    // A process started earlier that is still alive is not started again; the code only waits for
    // it once more.
    if (!startedOneAlive()) {
        const QFileInfo info(program_);
        if (!info.isFile() || !info.isExecutable()) {
            say(ProgramStartFailure(program_));
            return Outcome::Missing;
        }
        QProcess process;
        process.setProgram(program_);
        process.setArguments({QStringLiteral("--port"), QString::number(port_)});
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        qint64 pid = 0;
        // startDetached fills in the process id, and the process keeps running after the QProcess
        // object goes out of scope.
        if (!process.startDetached(&pid)) {
            say(ProgramStartFailure(program_));
            return Outcome::Missing;
        }
        pid_ = pid;
    }
    say(QStringLiteral("Starting the local translation service on %1 ...").arg(where));
    waiting_ = true;
    const QDeadlineTimer deadline(waitMs_);
    bool answered = false;
    // Each round lets events through, tries to connect for up to 100 ms and, when that fails,
    // checks the process and sleeps 50 ms.
    while (!answered && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        answered = Answers(port_, 100);
        if (!answered) {
            if (!startedOneAlive())
                break;  // it ended: no use waiting
            QThread::msleep(50);
        }
    }
    waiting_ = false;
    if (answered)
        return Outcome::Started;
    // The message tells apart a service that is still starting from one that has ended.
    say(startedOneAlive()
            ? QStringLiteral("The local translation service does not answer on %1 yet.").arg(where)
            : QStringLiteral("The local translation service (%1) ended without answering on %2.").arg(program_, where));
    return Outcome::NoAnswer;
}

} // namespace verbolo
