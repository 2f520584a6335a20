/*
 * Exposes the running program's DesktopActions as D-Bus methods and lets another process call
 * them. registerOn exports the scriptable slots and then takes the service name, and it keeps the
 * connection name only when both steps succeed. Each slot defers its action with a zero-delay
 * timer, so the bus call returns first. Translate holds back its reply and sends it from the
 * action's completion callback. The calling side maps command-line switches to a method and calls
 * it.
 */
#include "desktop/desktopbus.h"

#include "desktop/desktopactions.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QPointer>
#include <QTimer>

namespace verbolo {

DesktopBus::DesktopBus(DesktopActions& actions, QObject* parent) : QObject(parent), actions_(actions) {}

DesktopBus::~DesktopBus()
{
    // Only after a successful registerOn; the connection is looked up again by the one name kept.
    if (!connectionName_.isEmpty()) {
        QDBusConnection connection(connectionName_);
        connection.unregisterObject(QString::fromLatin1(DesktopBusPath));
        connection.unregisterService(QString::fromLatin1(DesktopBusService));
    }
}

bool DesktopBus::registerOn(QDBusConnection connection, QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // A connection may give no message of its own, so a fixed reason is used then.
    if (!connection.isConnected())
        return fail(connection.lastError().message().isEmpty() ? QStringLiteral("no session bus")
                                                               : connection.lastError().message());
    if (!connection.registerObject(QString::fromLatin1(DesktopBusPath), this,
                                   QDBusConnection::ExportScriptableSlots))
        return fail(QStringLiteral("the object %1 is taken").arg(QLatin1String(DesktopBusPath)));
    // Without queueing: a second Verbolo gets a clear refusal instead of
    // waiting in line for the name.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        connection.interface()->registerService(QString::fromLatin1(DesktopBusService),
                                                QDBusConnectionInterface::DontQueueService,
                                                QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        // Removes the object exported above, so a failed registerOn leaves nothing on the bus.
        connection.unregisterObject(QString::fromLatin1(DesktopBusPath));
        return fail(reply.isValid()
                        ? QStringLiteral("another program holds the name %1").arg(QLatin1String(DesktopBusService))
                        : reply.error().message());
    }
    // Set last, so the destructor undoes only a registration that fully succeeded.
    connectionName_ = connection.name();
    return true;
}

void DesktopBus::TranslateSelection()
{
    // After the answer has gone out, so the caller is not held.
    QTimer::singleShot(0, this, [this] { actions_.translateSelection(); });
}

void DesktopBus::TranslateClipboard()
{
    QTimer::singleShot(0, this, [this] { actions_.translateClipboard(); });
}

QString DesktopBus::Translate(const QString& text, const QString& from, const QString& to)
{
    // The empty string returned is not sent; the reply is built later from the copied message, and
    // the event loop runs on while the caller waits.
    setDelayedReply(true);
    const QDBusMessage call = message();
    QDBusConnection connection = this->connection();
    // The message and connection are captured by value, since message() belongs to the call being
    // handled and is not kept after this slot.
    QTimer::singleShot(0, this, [this, call, connection, text, from, to]() mutable {
        // This callback holds only those copies, not this object; each call of it sends one reply,
        // or one error named DesktopBusFailed.
        actions_.translate(text, from, to, [call, connection](bool ok, const QString& textOrError) mutable {
            connection.send(ok ? call.createReply(textOrError)
                               : call.createErrorReply(QString::fromLatin1(DesktopBusFailed), textOrError));
        });
    });
    return QString();
}

void DesktopBus::ShowMainWindow()
{
    QTimer::singleShot(0, this, [this] { actions_.showMainWindow(); });
}

DesktopCommand DesktopCommandFromArguments(const QStringList& arguments)
{
    // Skips the program's own path and returns the first recognised switch, so ["Verbolo",
    // "--translate-clipboard", "--translate-selection"] gives TranslateClipboard.
    for (const QString& arg : arguments.mid(1)) {
        if (arg == QLatin1String("--translate-selection"))
            return DesktopCommand::TranslateSelection;
        if (arg == QLatin1String("--translate-clipboard"))
            return DesktopCommand::TranslateClipboard;
    }
    return DesktopCommand::None;
}

CallOutcome CallDesktopBus(QDBusConnection connection, const QString& method, QString* error, int timeoutMs)
{
    if (!connection.isConnected()) {
        if (error)
            *error = connection.lastError().message();
        return CallOutcome::NoBus;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(DesktopBusService),
                                                       QString::fromLatin1(DesktopBusPath),
                                                       QString::fromLatin1(DesktopBusInterface), method);
    // Lets the bus start Verbolo through its service file when no one holds the name.
    call.setAutoStartService(true);
    // Blocks up to TIMEOUTMS; any reply that is not an error counts as Done.
    const QDBusMessage reply = connection.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ErrorMessage)
        return CallOutcome::Done;
    if (error)
        *error = reply.errorMessage();
    // Only the bus's unknown-service error means no Verbolo could be found or started; timeouts
    // and every other error are Failed.
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown"))
        return CallOutcome::NotRunning;
    return CallOutcome::Failed;
}

} // namespace verbolo
