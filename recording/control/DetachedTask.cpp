#include "DetachedTask.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <vector>

struct DetachedTasks::Box {
    std::mutex mutex;
    bool ownerGone = false;
    std::shared_ptr<WakeLine> wake;  // the owner's, outliving it
    std::vector<std::pair<std::uint64_t, std::shared_ptr<void>>> done;
    // A thread whose job is done waits a while for the next one: a check made every second then
    // costs no new thread each time. Idle threads not yet promised a queued job.
    int idle = 0;
    std::deque<std::pair<std::uint64_t, std::function<std::shared_ptr<void>()>>> queued;
    std::condition_variable jobWaiting;
};

namespace {

// How long a thread without work waits for another job before it ends.
constexpr auto kIdleWait = std::chrono::seconds(5);

}  // namespace

DetachedTasks::DetachedTasks(QObject* parent) : QObject(parent), m_box(std::make_shared<Box>()) {
    m_box->wake = m_resultsWaiting.line();
    connect(&m_resultsWaiting, &ThreadWake::woken, this, &DetachedTasks::deliver);
}

DetachedTasks::~DetachedTasks() {
    {
        std::lock_guard lock(m_box->mutex);
        m_box->ownerGone = true;
    }
    m_box->jobWaiting.notify_all();
}

void DetachedTasks::start(std::uint64_t id, std::function<std::shared_ptr<void>()> job) {
    {
        std::lock_guard lock(m_box->mutex);
        if (m_box->idle > 0) {
            --m_box->idle;
            m_box->queued.emplace_back(id, std::move(job));
            m_box->jobWaiting.notify_one();
            return;
        }
    }
    std::thread([box = m_box, id, job = std::move(job)]() mutable {
        for (;;) {
            std::shared_ptr<void> result = job();
            job = nullptr;  // what it holds goes on this thread
            std::unique_lock lock(box->mutex);
            // Under the lock: the owner cannot be destroyed meanwhile, and once it is, nothing
            // is kept for it.
            if (box->ownerGone) return;
            const bool wake = box->done.empty();
            box->done.emplace_back(id, std::move(result));
            if (wake) box->wake->post();
            ++box->idle;
            if (!box->jobWaiting.wait_for(lock, kIdleWait,
                                          [&] { return !box->queued.empty() || box->ownerGone; }) ||
                box->queued.empty()) {
                --box->idle;
                return;
            }
            id = box->queued.front().first;
            job = std::move(box->queued.front().second);
            box->queued.pop_front();
        }
    }).detach();
}

void DetachedTasks::deliver() {
    std::vector<std::pair<std::uint64_t, std::shared_ptr<void>>> done;
    {
        std::lock_guard lock(m_box->mutex);
        done.swap(m_box->done);
    }
    for (auto& [id, result] : done) {
        const auto it = m_replies.find(id);
        if (it == m_replies.end()) continue;
        auto reply = std::move(it->second);
        m_replies.erase(it);
        reply(std::move(result));
    }
}
