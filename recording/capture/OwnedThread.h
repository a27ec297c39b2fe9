#pragma once

#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <future>

// A thread that owns what it runs: an audio source or sink, a connection to the sound server, an
// encoder. What it owns is made, run and destroyed on it; nothing else touches those objects.
//
// The owner starts it and, if it needs to, waits until the body reports how its start went;
// later it asks the thread to end (without waiting) and joins it once it has finished. The
// hand-overs go through std::promise, so that their order is visible to the thread checker too.
//
// Every thread the recording engine starts is one of these: the capture threads (Qt Multimedia
// and PulseAudio), the playback thread, the encoder and the storage sync.
class OwnedThread : public QThread {
public:
    using Body = std::function<void(OwnedThread&)>;

    OwnedThread(const QString& name, Priority priority, Body body)
        : m_priority(priority), m_body(std::move(body)) {
        setObjectName(name);
    }
    // Ends the thread if the owner did not.
    ~OwnedThread() override { end(); }

    OwnedThread(const OwnedThread&) = delete;
    OwnedThread& operator=(const OwnedThread&) = delete;

    // Owner: starts the thread and returns at once.
    void launch() {
        m_launched = true;
        start(m_priority);
    }
    // Owner: starts the thread and waits until the body reported its start; false with *error
    // when it could not start (the thread has then ended and been joined).
    bool begin(QString* error) {
        launch();
        const QString failure = waitForStart();
        if (failure.isEmpty()) return true;
        end();
        if (error) *error = failure;
        return false;
    }
    // Owner, after launch(): waits for the start report. A body that ends without reporting
    // counts as started.
    QString waitForStart() { return m_startedFuture.get(); }

    // Owner: asks the body to end, from the owner's thread, without waiting. Quits the thread's
    // event loop (a quit before it runs makes it return at once) and calls the end hook. Safe to
    // call more than once.
    void requestEnd() {
        if (m_endRequested.exchange(true)) return;
        quit();
        if (m_endHook) m_endHook();
    }
    // Owner: requestEnd(), then waits until the thread has finished and cleaned up.
    void end() {
        if (!m_launched) return;
        requestEnd();
        if (!m_joined) {
            m_exited.get_future().wait();
            wait();
            m_joined = true;
        }
    }
    // True once the thread has run its body to the end (owner's side; never blocks).
    bool hasEnded() const { return m_bodyDone.load(std::memory_order_acquire); }

    // ---- for the body, on the thread ----

    // Tells the owner how the start went: an empty text for started, else why it failed.
    void reportStart(const QString& failure = QString()) {
        if (m_reported) return;
        m_reported = true;
        m_startedPromise.set_value(failure);
    }
    // Runs the thread's event loop until the owner asks for the end.
    int runEventLoop() { return exec(); }
    // True once the owner asked for the end.
    bool endRequested() const { return m_endRequested.load(); }

    // Before launch(): what requestEnd() must do besides quitting the event loop, for a body
    // that waits on something else (a poll, a condition). Runs on the owner's thread.
    void setEndHook(std::function<void()> hook) { m_endHook = std::move(hook); }

private:
    void run() final {
        m_body(*this);
        reportStart();
        m_bodyDone.store(true, std::memory_order_release);
        m_exited.set_value();
    }

    const Priority m_priority;
    const Body m_body;
    std::function<void()> m_endHook;
    std::promise<QString> m_startedPromise;
    std::future<QString> m_startedFuture = m_startedPromise.get_future();
    std::promise<void> m_exited;
    std::atomic<bool> m_endRequested{false};
    std::atomic<bool> m_bodyDone{false};
    bool m_reported = false;  // the thread's own
    bool m_launched = false;  // the owner's own
    bool m_joined = false;    // the owner's own
};
