#pragma once

#include "ThreadWake.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

// Runs small jobs that may hang (a look at a file on a network folder that stopped answering) on
// threads of their own, never joined, and hands their results to the owner on the owner's thread.
// A job that never returns costs one idle thread, not a frozen window; once the owner is gone,
// results reach nobody. A thread that finished its job takes the next one for a few seconds, so
// a job made every second does not make a thread every second.
//
// Results wait behind a std::mutex and the owner's thread is woken through a ThreadWake, which
// carries nothing: the thread checker sees that hand-over, and nothing made on a job's thread is
// ever freed on the owner's.
class DetachedTasks : public QObject {
    Q_OBJECT

public:
    explicit DetachedTasks(QObject* parent = nullptr);
    ~DetachedTasks() override;

    template <typename R>
    void run(std::function<R()> job, std::function<void(R)> reply) {
        const std::uint64_t id = m_nextId++;
        m_replies[id] = [reply = std::move(reply)](std::shared_ptr<void> result) {
            reply(*static_cast<R*>(result.get()));
        };
        start(id,
              [job = std::move(job)] { return std::shared_ptr<void>(std::make_shared<R>(job())); });
    }

private:
    struct Box;
    void start(std::uint64_t id, std::function<std::shared_ptr<void>()> job);
    void deliver();

    // Woken from a job's thread: results wait in the box.
    ThreadWake m_resultsWaiting;
    std::shared_ptr<Box> m_box;
    std::uint64_t m_nextId = 1;
    // The owner's thread only: what to do with each job's result.
    std::map<std::uint64_t, std::function<void(std::shared_ptr<void>)>> m_replies;
};
