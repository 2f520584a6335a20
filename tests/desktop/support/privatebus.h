#pragma once
// A session bus of the test's own: a dbus-daemon listening on a socket in a
// temporary folder, ended with the object. Service files written into
// serviceDir() before start() are activatable, with the environment given.
//
//   PrivateBus bus;
//   bus.addService("org.verbolo.Verbolo", {binDir + "/Verbolo", "--dbus-activated"});
//   QVERIFY2(bus.start(env), qPrintable(bus.error()));
//   qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace verbolo::test {

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();

    // A service file for NAME that runs COMMAND (program and arguments).
    void addService(const QString& name, const QStringList& command);
    // Starts the daemon; ENV is what it and the programs it activates get.
    bool start(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
    QString address() const { return address_; }
    QString error() const { return error_; }
    QString serviceDir() const { return dir_.path() + QStringLiteral("/services"); }
    // Ends the daemon and whatever it started is left to its own end.
    void stop();

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    QString error_;
};

} // namespace verbolo::test
