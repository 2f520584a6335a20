#pragma once
// Ends the event loop of APP cleanly when the program is asked to end by a
// signal (SIGTERM when the desktop session closes, SIGINT, SIGHUP), so that
// the windows' destructors run: the Observer must end its browser session,
// which the browser would otherwise keep and refuse everyone else. The
// handler only writes one byte into a pipe; the loop reads it.

class QCoreApplication;

namespace verbolo::observer {

// False when the pipe or the handlers cannot be set up; the program then
// ends on those signals as before.
bool QuitOnTerminationSignals(QCoreApplication* app);

} // namespace verbolo::observer
