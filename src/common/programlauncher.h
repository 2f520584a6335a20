#pragma once
// Starting another program of the system: the program file of that name in
// the directory of the running program (never the current directory), with
// no arguments, without waiting for it or watching it. A program that is
// missing there starts nothing; callers say so with ProgramStartFailure.
//
// Tests put a hook in place to see what would be started instead of
// starting it, or to start it with its output sent to the null device.

#include <QString>
#include <functional>

namespace verbolo {

// The directory that holds the running program's executable file.
QString ProgramDirectory();
// The full path of the program file NAME ("Runeview", "Observer") beside
// the running program.
QString ProgramFilePath(const QString& name);

// Starts the program file at PATH detached, inheriting the current
// directory. With DISCARDOUTPUT its standard output and error go to the
// null device. False when it could not be started (no such file and so on).
bool StartDetachedProgram(const QString& path, bool discardOutput = false);

// Receives the full path of every program start; returns whether it started.
using ProgramStartHook = std::function<bool(const QString& path)>;
void SetProgramStartHook(ProgramStartHook hook);

// Starts the program NAME beside the running program (through the hook when
// one is in place). The result is for callers that care; the windows ignore it.
bool StartProgramBesideMe(const QString& name);

// The plain words for a program file at PATH that could not be started:
// "Cannot start Runeview: /usr/bin/Runeview is missing." when there is no
// such file, "... is not a program that can be run." otherwise.
QString ProgramStartFailure(const QString& path);

} // namespace verbolo
