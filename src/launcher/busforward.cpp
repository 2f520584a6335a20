/*
 * Makes one blocking method call on the session bus, or on a given bus, through libdbus, and sorts
 * the outcome into Done, NotRunning or Failed. It also picks which method a command line asks for.
 * The connection, the message and the error each have a small RAII holder, so every return
 * releases them.
 */
#include "launcher/busforward.h"

#include "desktop/desktopbusnames.h"

#include <dbus/dbus.h>

#include <cstring>
#include <memory>

namespace verbolo {

namespace {

// A private connection must be closed before its last reference goes.
struct ConnectionCloser {
    void operator()(DBusConnection* c) const
    {
        dbus_connection_close(c);
        dbus_connection_unref(c);
    }
};
struct MessageUnref {
    void operator()(DBusMessage* m) const { dbus_message_unref(m); }
};

// Frees a DBusError on every way out.
struct BusError {
    BusError() { dbus_error_init(&e); }
    ~BusError() { dbus_error_free(&e); }
    BusError(const BusError&) = delete;
    BusError& operator=(const BusError&) = delete;
    DBusError e;
};

} // namespace

Forwarded ForwardToDoor(const char* method, std::string* error, int timeoutMs, const std::string& address)
{
    auto say = [error](const char* text) {
        if (error)
            *error = text ? text : "";
    };
    BusError failure;
    // A private connection: this program owns it and closes it, and the
    // library neither keeps it nor ends the program when the bus goes.
    DBusConnection* raw = nullptr;
    if (address.empty()) {
        raw = dbus_bus_get_private(DBUS_BUS_SESSION, &failure.e);
    } else {
        raw = dbus_connection_open_private(address.c_str(), &failure.e);
        // A connection opened by address must register with the bus before it can call anyone.
        if (raw && !dbus_bus_register(raw, &failure.e)) {
            dbus_connection_close(raw);
            dbus_connection_unref(raw);
            raw = nullptr;
        }
    }
    if (!raw) {
        say(failure.e.message);
        return Forwarded::NotRunning;
    }
    std::unique_ptr<DBusConnection, ConnectionCloser> bus(raw);
    dbus_connection_set_exit_on_disconnect(bus.get(), false);
    std::unique_ptr<DBusMessage, MessageUnref> call(
        dbus_message_new_method_call(DesktopBusService, DesktopBusPath, DesktopBusInterface, method));
    if (!call) {
        say("out of memory");
        return Forwarded::Failed;
    }
    // Lets the bus start the service from its service file when no one holds the name.
    dbus_message_set_auto_start(call.get(), true);
    std::unique_ptr<DBusMessage, MessageUnref> reply(
        dbus_connection_send_with_reply_and_block(bus.get(), call.get(), timeoutMs, &failure.e));
    if (reply)
        return Forwarded::Done;
    say(failure.e.message);
    // Only an unknown service counts as not running, which lets the caller start a Verbolo of its
    // own; a timeout or any other error is Failed.
    if (dbus_error_has_name(&failure.e, DBUS_ERROR_SERVICE_UNKNOWN))
        return Forwarded::NotRunning;
    return Forwarded::Failed;
}

const char* DoorMethodForArguments(int argc, const char* const argv[])
{
    const char* method = nullptr;
    for (int i = 1; i < argc; ++i) {
        // --here wins wherever it stands: with verbolo --translate-clipboard --here the answer is
        // null.
        if (std::strcmp(argv[i], "--here") == 0)
            return nullptr;
        // Once the first command is found, later ones are ignored, but they are still scanned for
        // --here.
        if (method)
            continue;
        if (std::strcmp(argv[i], "--translate-selection") == 0)
            method = "TranslateSelection";
        else if (std::strcmp(argv[i], "--translate-clipboard") == 0)
            method = "TranslateClipboard";
    }
    return method;
}

} // namespace verbolo
