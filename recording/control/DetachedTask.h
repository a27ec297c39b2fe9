#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Runs a small job that may hang (a look at a file on a network folder that stopped answering)
// on a thread of its own, never joined, and hands its result to a receiver on the receiver's
// thread. A job that never returns costs one idle thread, not a frozen window; a receiver gone
// by the time the job ends simply gets nothing.
class DetachedTasks {
public:
    explicit DetachedTasks(QObject* receiver) : m_box(std::make_shared<Box>()) {
        m_box->receiver = receiver;
    }
    // From here on no result reaches the receiver.
    ~DetachedTasks() {
        std::lock_guard lock(m_box->mutex);
        m_box->receiver = nullptr;
    }
    DetachedTasks(const DetachedTasks&) = delete;
    DetachedTasks& operator=(const DetachedTasks&) = delete;

    template <typename R>
    void run(std::function<R()> job, std::function<void(R)> reply) {
        std::thread([box = m_box, job = std::move(job), reply = std::move(reply)] {
            R result = job();
            // Posting under the lock: the receiver cannot be destroyed meanwhile, and once it is,
            // Qt drops what was posted to it.
            std::lock_guard lock(box->mutex);
            if (!box->receiver) return;
            QMetaObject::invokeMethod(
                box->receiver, [reply, result = std::move(result)] { reply(result); },
                Qt::QueuedConnection);
        }).detach();
    }

private:
    struct Box {
        std::mutex mutex;
        QObject* receiver = nullptr;
    };
    std::shared_ptr<Box> m_box;
};
