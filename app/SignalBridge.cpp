#include "SignalBridge.h"

#include "AppLogging.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {
// [0] is written by the handler, [1] is read by the event loop. Both ends are non-blocking, so
// neither the handler nor the reader can ever stall the GUI thread, and close-on-exec, so the
// programs we start (a file manager, a player) do not inherit them.
int g_fds[2] = {-1, -1};

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onTerminationSignal(int sig) {
    // Only async-signal-safe work here: hand the number to the event loop. The handler may run
    // between a system call on this thread and its caller's look at errno, so errno is kept.
    // When the socket is full the byte is dropped: a request to end is already pending.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] const auto n = ::write(g_fds[0], &byte, 1);
    errno = savedErrno;
}
}  // namespace
#endif

SignalBridge::SignalBridge(QObject* parent) : QObject(parent) {
#ifdef Q_OS_UNIX
    if (g_fds[0] >= 0) {
        qCWarning(lcApp) << "a signal bridge is already installed; this one stays inert";
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_fds) != 0) {
        qCWarning(lcApp) << "cannot create the socket pair for termination signals:"
                         << qt_error_string(errno);
        g_fds[0] = g_fds[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        // Several signals may be pending; one request to end answers them all.
        unsigned char bytes[64];
        int last = 0;
        ssize_t n = 0;
        while ((n = ::read(g_fds[1], bytes, sizeof bytes)) > 0) last = bytes[n - 1];
        if (last != 0) {
            qCDebug(lcApp) << "termination signal" << last << "received";
            emit terminationRequested(last);
        }
    });
    struct sigaction sa {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : kSignals) sigaction(sig, &sa, nullptr);
#endif
}

SignalBridge::~SignalBridge() {
#ifdef Q_OS_UNIX
    if (!m_notifier) return;
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int sig : kSignals) sigaction(sig, &sa, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
#endif
}
