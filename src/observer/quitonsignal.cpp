/*
 * Installs one handler for SIGTERM, SIGINT and SIGHUP that writes a byte into a self-pipe; a
 * QSocketNotifier on the read end drains it and calls quit() from the event loop.
 */
#include "observer/quitonsignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace verbolo::observer {

namespace {

// Write end of the pipe for the handler; -1 until set up.
int wakeFd = -1;

extern "C" void WakeLoop(int)
{
    const char byte = 1;
    // Nothing else is safe here; a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(wakeFd, &byte, 1);
}

} // namespace

bool QuitOnTerminationSignals(QCoreApplication* app)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    // Close-on-exec keeps the pipe out of started programs; non-blocking lets the handler's write
    // fail on a full pipe and ends the drain loop once the pipe is empty.
    for (int fd : fds) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
    }
    wakeFd = fds[1];
    auto* notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [app, fd = fds[0]] {
        char buffer[16];
        // Several signals may have queued bytes; one quit covers them all.
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
        app->quit();
    });
    struct sigaction action = {};
    action.sa_handler = WakeLoop;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    bool ok = true;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ok = ::sigaction(sig, &action, nullptr) == 0 && ok;
    return ok;
}

} // namespace verbolo::observer
