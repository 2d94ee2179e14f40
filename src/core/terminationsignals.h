#pragma once
// Turns the signals that ask a program to end (SIGINT from Ctrl-C, SIGTERM,
// SIGHUP when the terminal goes away) into a call on the main thread, so that
// running work can be stopped and its working files removed before the
// program exits. A second such signal ends the program at once.
#include <functional>

namespace TerminationSignals {

// Installs the handlers; AHandler runs in the event loop of the calling
// thread with the signal's number. Once per process.
void Watch(std::function<void(int ASignal)> AHandler);
// The exit status of a program ended by ASignal: 128 + its number
// (130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP).
int ExitStatusFor(int ASignal);

} // namespace TerminationSignals
