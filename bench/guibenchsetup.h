#pragma once
// What the window benchmarks share: the texts the windows show, and message
// boxes and dialogs that answer at once (a box's text goes to standard error),
// so that a run never waits for a user.
namespace BenchTools {
// Call with the program's start-up object alive.
void PrepareWindowsForBench();
} // namespace BenchTools
