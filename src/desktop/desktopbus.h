#pragma once
// Verbolo's door on the session bus, so that any desktop can bind a key to
// a command and other programs can translate through the running program:
//
//   service   org.verbolo.Verbolo
//   object    /Verbolo
//   interface org.verbolo.Verbolo
//     TranslateSelection()                 the selection into the result popup
//     TranslateClipboard()                 the clipboard into the result popup
//     Translate(s text, s from, s to) -> s the translation itself; no popup
//     ShowMainWindow()
//
// The popup methods answer at once and do their work afterwards, so the
// caller (Verbolo --translate-selection) ends without waiting for the
// translation. Translate answers when the translation is done, with a D-Bus
// error org.verbolo.Verbolo.Error.Failed carrying the reason when it fails;
// the bus is not held meanwhile.
//
// When Verbolo is not running, the session bus starts it through the
// service file installed with the program (org.verbolo.Verbolo.service),
// which runs `Verbolo --dbus-activated`.

#include "desktop/desktopbusnames.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

namespace verbolo {

class DesktopActions;

class DesktopBus : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.verbolo.Verbolo")
public:
    explicit DesktopBus(DesktopActions& actions, QObject* parent = nullptr);
    ~DesktopBus() override;

    // Puts the object on CONNECTION and takes the service name. False, with
    // the bus's reason in ERROR, when there is no bus or another program
    // holds the name (a second Verbolo): the program then runs without it.
    bool registerOn(QDBusConnection connection, QString* error = nullptr);

public slots:
    Q_SCRIPTABLE void TranslateSelection();
    Q_SCRIPTABLE void TranslateClipboard();
    Q_SCRIPTABLE QString Translate(const QString& text, const QString& from, const QString& to);
    Q_SCRIPTABLE void ShowMainWindow();

private:
    DesktopActions& actions_;
    QString connectionName_;  // empty while not registered
};

// The commands that call the door from a shell or a desktop's key binding.
enum class DesktopCommand { None, TranslateSelection, TranslateClipboard };

// The command named among the program's arguments ("--translate-selection",
// "--translate-clipboard"); None when there is none.
DesktopCommand DesktopCommandFromArguments(const QStringList& arguments);

enum class CallOutcome {
    Done,        // the running (or just started) Verbolo took the call
    NotRunning,  // no Verbolo holds the name and the bus cannot start one
    NoBus,       // no session bus at all
    Failed,      // the call itself failed; ERROR says why
};

// Calls METHOD (without arguments) of the door on CONNECTION, letting the bus
// start Verbolo when it is not running. ERROR receives the bus's message.
CallOutcome CallDesktopBus(QDBusConnection connection, const QString& method, QString* error = nullptr,
                           int timeoutMs = 25000);

} // namespace verbolo
