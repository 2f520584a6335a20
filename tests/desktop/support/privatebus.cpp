/*
 * Runs a dbus-daemon whose configuration, socket and service files all live in the object's
 * temporary directory. The constructor makes the services folder so addService() can write into it
 * before start(); start() writes the configuration, launches the daemon and takes its address from
 * the first line it prints, and the destructor stops it.
 */
#include "privatebus.h"

#include <QDir>
#include <QFile>

namespace verbolo::test {

PrivateBus::PrivateBus() { QDir().mkpath(serviceDir()); }

PrivateBus::~PrivateBus() { stop(); }

void PrivateBus::addService(const QString& name, const QStringList& command)
{
    // If the file cannot be opened, nothing is written and no error is kept.
    QFile file(serviceDir() + u'/' + name + QStringLiteral(".service"));
    if (file.open(QIODevice::WriteOnly))
        file.write(QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2\n").arg(name, command.join(u' ')).toUtf8());
}

bool PrivateBus::start(const QProcessEnvironment& env)
{
    const QString config = dir_.path() + QStringLiteral("/session.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        error_ = QStringLiteral("cannot write %1").arg(config);
        return false;
    }
    // The policy lets any connection own any name, send anywhere and eavesdrop.
    file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig><type>session</type>"
                              "<listen>unix:dir=%1</listen>"
                              "<servicedir>%2</servicedir>"
                              "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                   .arg(dir_.path(), serviceDir())
                   .toUtf8());
    file.close();
    daemon_.setProcessEnvironment(env);
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    if (!daemon_.waitForStarted(5000)) {
        error_ = QStringLiteral("dbus-daemon does not start: %1").arg(daemon_.errorString());
        return false;
    }
    // Reads until a whole line is there; each wait lasts up to 5 s, and on a timeout the daemon's
    // stderr goes into the error.
    while (!daemon_.canReadLine()) {
        if (!daemon_.waitForReadyRead(5000)) {
            error_ = QStringLiteral("dbus-daemon gave no address: %1").arg(QString::fromLocal8Bit(daemon_.readAllStandardError()));
            return false;
        }
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    return !address_.isEmpty();
}

void PrivateBus::stop()
{
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        // Killed when it does not end within 3 s of terminate().
        if (!daemon_.waitForFinished(3000)) {
            daemon_.kill();
            daemon_.waitForFinished(3000);
        }
    }
}

} // namespace verbolo::test
