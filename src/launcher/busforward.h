#pragma once
// Hands a command to the running Verbolo over the session bus, with the bus's
// own library (libdbus) and nothing of Qt, so that a program that does only
// this starts in a few milliseconds. The call lets the bus start Verbolo
// (through its service file) when none runs, and waits until Verbolo has
// taken it: the door's popup methods answer before they do their work.

#include <string>

namespace verbolo {

enum class Forwarded {
    Done,        // the running (or just started) Verbolo took the call
    NotRunning,  // no session bus, or no Verbolo holds the name and the bus cannot start one
    Failed,      // the call itself failed; ERROR says why
};

// Calls METHOD (without arguments) of org.verbolo.Verbolo at /Verbolo on the
// session bus (ADDRESS, when not empty: that bus instead). ERROR receives the
// bus's message when the outcome is not Done.
Forwarded ForwardToDoor(const char* method, std::string* error, int timeoutMs = 25000,
                        const std::string& address = std::string());

// The door's method for the command among ARGV ("--translate-selection":
// "TranslateSelection", "--translate-clipboard": "TranslateClipboard"), the
// first one named; null when there is none or "--here" asks to do it here.
const char* DoorMethodForArguments(int argc, const char* const argv[]);

} // namespace verbolo
