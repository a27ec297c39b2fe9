#include "ThreadWake.h"

#include <QSocketNotifier>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif
#if defined(Q_OS_LINUX)
#include <sys/eventfd.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdint>

#if defined(Q_OS_UNIX)
namespace {

// A descriptor pair that one thread writes to wake another that waits on it: one eventfd where
// there is one, a pipe elsewhere (read end first). -1 when none is left to the process.
void openWakeFds(int* readFd, int* writeFd) {
#if defined(Q_OS_LINUX)
    *readFd = *writeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
#else
    int fds[2] = {-1, -1};
    if (::pipe(fds) == 0) {
        for (int fd : fds) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    *readFd = fds[0];
    *writeFd = fds[1];
#endif
}

void closeWakeFds(int readFd, int writeFd) {
    if (readFd >= 0) ::close(readFd);
    if (writeFd >= 0 && writeFd != readFd) ::close(writeFd);
}

void postWake(int writeFd) {
#if defined(Q_OS_LINUX)
    const std::uint64_t one = 1;
    // Full only after 2^64 posts nobody read: then it is awake anyway.
    while (::write(writeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
#else
    const char one = 1;
    // A full pipe already wakes the reader.
    while (::write(writeFd, &one, 1) < 0 && errno == EINTR) {
    }
#endif
}

void drainWake(int readFd) {
#if defined(Q_OS_LINUX)
    std::uint64_t count = 0;
    while (::read(readFd, &count, sizeof count) < 0 && errno == EINTR) {
    }
#else
    char buffer[64];
    for (;;) {
        const ssize_t n = ::read(readFd, buffer, sizeof buffer);
        if (n > 0 || (n < 0 && errno == EINTR)) continue;
        break;
    }
#endif
}

}  // namespace
#endif

WakeLine::~WakeLine() {
#if defined(Q_OS_UNIX)
    closeWakeFds(m_readFd, m_writeFd);
#endif
}

void WakeLine::post() {
#if defined(Q_OS_UNIX)
    postWake(m_writeFd);
#else
    // Without descriptors to watch: Qt's own queued call (no thread checker runs there).
    std::lock_guard lock(m_fallbackLock);
    if (m_fallbackReceiver)
        QMetaObject::invokeMethod(m_fallbackReceiver, &ThreadWake::woken, Qt::QueuedConnection);
#endif
}

void WakeLine::drain() {
#if defined(Q_OS_UNIX)
    drainWake(m_readFd);
#endif
}

ThreadWake::ThreadWake(QObject* parent) : QObject(parent), m_line(new WakeLine) {
#if defined(Q_OS_UNIX)
    openWakeFds(&m_line->m_readFd, &m_line->m_writeFd);
#else
    m_line->m_fallbackReceiver = this;
#endif
#if defined(Q_OS_UNIX)
    // Without a descriptor (none left to the process) nothing could ever wake this thread.
    Q_ASSERT(m_line->m_readFd >= 0);
    if (m_line->m_readFd >= 0) {
        auto* notifier =
            new QSocketNotifier(qintptr(m_line->m_readFd), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] {
            m_line->drain();
            emit woken();
        });
    }
#endif
}

ThreadWake::~ThreadWake() {
    // Senders that hold the line post into a descriptor nobody reads from now on.
    std::lock_guard lock(m_line->m_fallbackLock);
    m_line->m_fallbackReceiver = nullptr;
}

Doorbell::Doorbell() {
#if defined(Q_OS_UNIX)
    openWakeFds(&m_readFd, &m_writeFd);
    // Without a descriptor every wait would last its whole time.
    Q_ASSERT(m_readFd >= 0);
#endif
}

Doorbell::~Doorbell() {
#if defined(Q_OS_UNIX)
    closeWakeFds(m_readFd, m_writeFd);
#endif
}

void Doorbell::ring() {
#if defined(Q_OS_UNIX)
    postWake(m_writeFd);
#else
    {
        std::lock_guard lock(m_lock);
        m_pending = true;
    }
    m_rung.notify_one();
#endif
}

bool Doorbell::wait(int timeoutMs) {
#if defined(Q_OS_UNIX)
    pollfd fd{m_readFd, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&fd, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) return false;
    drainWake(m_readFd);
    return true;
#else
    std::unique_lock lock(m_lock);
    auto rung = [this] { return m_pending; };
    const bool got = timeoutMs < 0
                         ? (m_rung.wait(lock, rung), true)
                         : m_rung.wait_for(lock, std::chrono::milliseconds(timeoutMs), rung);
    m_pending = false;
    return got;
#endif
}
