/*
 * Runs a headless Weston compositor as a child process for tests, and gives programs the
 * environment they need to reach it. start() gives weston a runtime folder of its own, a socket
 * name taken from the test's process id, and a log file in that folder. It then polls until the
 * socket exists and a screenshot succeeds. stop() ends the process, and the destructor calls it.
 * env() and screenshot() read runtime_ and socket_ as start() set them, so they are meant for use
 * after a successful start().
 */
#include "westonpeer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

WestonPeer::~WestonPeer()
{
    // A test that fails or returns early still leaves no compositor running.
    stop();
}

bool WestonPeer::available()
{
    // Both programs are needed, because start() only counts weston as ready once a screenshot
    // works.
    return !QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("weston-screenshooter")).isEmpty();
}

bool WestonPeer::start(QString* error)
{
    // The runtime folder is limited to its owner, the 0700 that the header names.
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The process id keeps the sockets of tests running side by side apart: pid 4321 gives
    // verbolo-test-4321.
    socket_ = QStringLiteral("verbolo-test-%1").arg(QCoreApplication::applicationPid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    // Removing both keeps weston from seeing the session that runs the tests.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DISPLAY"));
    weston_.setProcessEnvironment(env);
    weston_.setWorkingDirectory(runtime_.path());
    weston_.setStandardOutputFile(QProcess::nullDevice());
    // start() quotes this log when the compositor does not come up.
    weston_.setStandardErrorFile(runtime_.filePath(QStringLiteral("weston.log")));
    weston_.start(QStringLiteral("weston"),
                  {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--use-pixman"),
                   QStringLiteral("--socket=") + socket_, QStringLiteral("--idle-time=0"),
                   QStringLiteral("--width=1280"), QStringLiteral("--height=1024"),
                   // Lets weston-screenshooter take pictures of the output.
                   QStringLiteral("--debug")});
    // Only the launch is checked here; readiness is polled below.
    if (!weston_.waitForStarted(5000)) {
        *error = weston_.errorString();
        return false;
    }
    // Up to 15 seconds, polled every 100 ms.
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        // The shell is up once its panel has drawn: take that as ready.
        if (QFileInfo::exists(runtime_.filePath(socket_)) && !screenshot().isNull())
            return true;
        // A weston that has exited will not come up, so polling stops and its log is reported.
        if (weston_.state() != QProcess::Running)
            break;
        QThread::msleep(100);
    }
    QFile log(runtime_.filePath(QStringLiteral("weston.log")));
    log.open(QIODevice::ReadOnly);
    *error = QStringLiteral("weston did not start: %1").arg(QString::fromLocal8Bit(log.readAll().right(2000)));
    // Also ends a weston that is still running when the deadline passes.
    stop();
    return false;
}

void WestonPeer::stop()
{
    // Nothing to do if weston never started or has already exited, so stop() may run twice, here
    // and from the destructor.
    if (weston_.state() == QProcess::NotRunning)
        return;
    // A terminate first, and a kill only if weston has not finished within 5 seconds.
    weston_.terminate();
    if (!weston_.waitForFinished(5000)) {
        weston_.kill();
        weston_.waitForFinished(5000);
    }
}

QProcessEnvironment WestonPeer::env() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    // The socket name is relative, so clients look for it in the XDG_RUNTIME_DIR set just above.
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket_);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    env.remove(QStringLiteral("DISPLAY"));
    return env;
}

QImage WestonPeer::screenshot()
{
    // The tool writes wayland-screenshot-<time>.png into its working folder.
    QTemporaryDir shots;
    // Each call runs the tool in a fresh temporary folder, so the only PNG there is this shot; the
    // folder and its file go when this returns.
    QProcess tool;
    tool.setProcessEnvironment(env());
    tool.setWorkingDirectory(shots.path());
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(QStringLiteral("weston-screenshooter"), {});
    // A tool that hangs past 10 seconds or exits non-zero gives a null image, which start() reads
    // as not ready yet.
    if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
        return {};
    const QStringList pngs = QDir(shots.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    if (pngs.isEmpty())
        return {};
    QImage image(shots.filePath(pngs.first()));
    // Setting WAYLAND_SHOTS to a folder keeps a copy of each shot there, under the tool's file
    // name.
    if (const QByteArray keep = qgetenv("WAYLAND_SHOTS"); !keep.isEmpty() && !image.isNull())
        image.save(QStringLiteral("%1/%2").arg(QString::fromLocal8Bit(keep), pngs.first()));
    // RGB32 gives callers one pixel format to compare, whatever format the PNG held.
    return image.convertToFormat(QImage::Format_RGB32);
}
