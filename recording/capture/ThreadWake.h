#pragma once

#include <QObject>

#include <condition_variable>
#include <memory>
#include <mutex>

// The sending half of a ThreadWake: any thread may post through it, never blocking, also after
// the receiving object is gone (threads that are never joined hold it).
class WakeLine {
public:
    ~WakeLine();
    WakeLine(const WakeLine&) = delete;
    WakeLine& operator=(const WakeLine&) = delete;

    // Any thread.
    void post();

private:
    friend class ThreadWake;
    WakeLine() = default;
    void drain();

    int m_readFd = -1;
    int m_writeFd = -1;  // the same as m_readFd for an eventfd
    // Where there are no descriptors to watch: the receiver, cleared under the lock when it goes,
    // so that no post reaches it half destroyed.
    std::mutex m_fallbackLock;
    class ThreadWake* m_fallbackReceiver = nullptr;
};

// Wakes an object's thread from other threads in a way the thread checker can follow. A queued
// signal makes a heap event on the sending thread that the receiving thread frees, and hands it
// over under Qt's own locks, which ThreadSanitizer cannot see: it reports the event as a race
// whenever the receiving thread was not asleep. This wake is a write to an eventfd (a pipe where
// there is none) that the receiving thread reads, and the checker follows both. What is to be
// told still travels behind the sender's own lock; the wake carries nothing, and posts made
// before the receiver woke are taken together.
class ThreadWake : public QObject {
    Q_OBJECT

public:
    // Lives on, and wakes, the thread that makes it.
    explicit ThreadWake(QObject* parent = nullptr);
    ~ThreadWake() override;

    // Any thread.
    void post() { m_line->post(); }
    // For senders that may outlive this object.
    std::shared_ptr<WakeLine> line() const { return m_line; }

signals:
    // On this object's thread, once for any number of posts since the last.
    void woken();

private:
    std::shared_ptr<WakeLine> m_line;
};

// Lets a thread without an event loop sleep until another thread has something for it, or until
// a time has passed. Ringing never blocks and takes no lock (a write to an eventfd, a pipe where
// there is none), so a capture callback may ring; a ring while nobody waits is kept for the next
// wait, and any number of rings before a wait are taken by it together.
class Doorbell {
public:
    Doorbell();
    ~Doorbell();
    Doorbell(const Doorbell&) = delete;
    Doorbell& operator=(const Doorbell&) = delete;

    // Any thread.
    void ring();
    // The waiting thread: true when it was rung (or is already), false after `timeoutMs`
    // (negative: no limit).
    bool wait(int timeoutMs);

private:
#if defined(Q_OS_UNIX)
    int m_readFd = -1;
    int m_writeFd = -1;  // the same as m_readFd for an eventfd
#else
    std::mutex m_lock;
    std::condition_variable m_rung;
    bool m_pending = false;
#endif
};
