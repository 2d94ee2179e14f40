/*
 * Turns asynchronous signals into a call in the event loop through a Unix socket pair. The signal
 * handler only sets a flag and writes the signal number as one byte. A QSocketNotifier on the read
 * end then reads that byte and calls the stored handler. On other platforms Watch does nothing.
 */
#include "terminationsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace TerminationSignals {

#ifdef Q_OS_UNIX
namespace {
int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_received = 0;

// Uses only the flag and one write, both of which may be used inside a signal handler.
void onSignal(int ASignal)
{
    if (g_received != 0) {
        // Asked twice: no more waiting for a clean end.
        std::signal(ASignal, SIG_DFL);
        std::raise(ASignal);
        return;
    }
    g_received = 1;
    // The number travels as a single char, which holds every signal number up to 255.
    const char byte = static_cast<char>(ASignal);
    const ssize_t written = ::write(g_pipe[1], &byte, 1); // async-signal-safe
    (void)written;
}
} // namespace

void Watch(std::function<void(int)> AHandler)
{
    // A second call returns at once, and so does a socketpair failure; in that case no handlers
    // are installed.
    if (g_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, AHandler] {
        char byte = 0;
        if (::read(g_pipe[0], &byte, 1) != 1)
            return;
        // The notifier is disabled after the first byte, so AHandler runs once. Later signals take
        // the second-signal path in onSignal.
        notifier->setEnabled(false);
        // The cast goes through unsigned char so the byte gives 0..255, never a negative number.
        AHandler(static_cast<unsigned char>(byte));
    });
    struct sigaction action {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, system calls that the signal interrupts are restarted instead of failing
    // with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int s : {SIGINT, SIGTERM, SIGHUP})
        sigaction(s, &action, nullptr);
}
#else
void Watch(std::function<void(int)>) {}
#endif

int ExitStatusFor(int ASignal)
{
    return 128 + ASignal;
}

} // namespace TerminationSignals
