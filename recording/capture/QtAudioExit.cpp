/*
 * Remembers process-wide whether Qt's audio was loaded, and on Linux lets main end through _exit
 * once it was, skipping static destructors and atexit handlers.
 */
#include "QtAudioExit.h"

#include "CaptureLogging.h"

#include <atomic>
#include <cstdio>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace {
std::atomic<bool> g_clientUsed{false};
}

namespace QtAudioExit {

void noteClientUsed() {
    g_clientUsed.store(true, std::memory_order_relaxed);
}

bool clientUsed() {
    return g_clientUsed.load(std::memory_order_relaxed);
}

int finish(int status) {
#ifdef Q_OS_LINUX
    if (clientUsed()) {
        qCDebug(lcCapture)
            << "ending without the libraries' teardown: Qt's audio connection is open";
        // _exit does not flush stdio, so buffered output would be lost without these.
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(status);
    }
#endif
    return status;
}

}  // namespace QtAudioExit
