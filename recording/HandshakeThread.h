#pragma once

#include <QString>
#include <QThread>

#include <future>

// A thread that owns what it runs (an audio source or sink is made, run and destroyed on it). The
// owner starts it and learns how the start went, then later asks it to quit and waits until it
// has finished. Both hand-overs go through std::promise, so that their ordering is visible to the
// thread checker too.
class HandshakeThread : public QThread {
public:
    explicit HandshakeThread(QThread::Priority priority) : m_priority(priority) {}

    // Starts the thread and waits until it has reported its start; false with *error when it
    // could not start (the thread has then ended).
    bool begin(QString* error) {
        std::future<QString> started = m_started.get_future();
        start(m_priority);
        const QString failure = started.get();
        if (failure.isEmpty()) return true;
        end();
        if (error) *error = failure;
        return false;
    }

    // Asks the thread's event loop to quit and waits until the thread has ended and cleaned up.
    void end() {
        if (m_ended) return;
        m_ended = true;
        std::future<void> exited = m_exited.get_future();
        quit();
        exited.wait();
        wait();
    }

protected:
    // Runs on the thread: makes what it owns, calls reportStart() with an empty text (then runs
    // exec()) or with the reason it failed, and cleans up before returning.
    virtual void runOwned() = 0;
    void reportStart(const QString& failure) { m_started.set_value(failure); }

private:
    void run() final {
        runOwned();
        m_exited.set_value();
    }

    const QThread::Priority m_priority;
    std::promise<QString> m_started;
    std::promise<void> m_exited;
    bool m_ended = false;  // owner's thread only
};
