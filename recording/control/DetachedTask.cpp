#include "DetachedTask.h"

#include <vector>

struct DetachedTasks::Box {
    std::mutex mutex;
    bool ownerGone = false;
    std::shared_ptr<WakeLine> wake;  // the owner's, outliving it
    std::vector<std::pair<std::uint64_t, std::shared_ptr<void>>> done;
};

DetachedTasks::DetachedTasks(QObject* parent) : QObject(parent), m_box(std::make_shared<Box>()) {
    m_box->wake = m_resultsWaiting.line();
    connect(&m_resultsWaiting, &ThreadWake::woken, this, &DetachedTasks::deliver);
}

DetachedTasks::~DetachedTasks() {
    std::lock_guard lock(m_box->mutex);
    m_box->ownerGone = true;
}

void DetachedTasks::start(std::uint64_t id, std::function<std::shared_ptr<void>()> job) {
    std::thread([box = m_box, id, job = std::move(job)] {
        std::shared_ptr<void> result = job();
        // Under the lock: the owner cannot be destroyed meanwhile, and once it is, nothing is
        // kept for it.
        std::lock_guard lock(box->mutex);
        if (box->ownerGone) return;
        const bool wake = box->done.empty();
        box->done.emplace_back(id, std::move(result));
        if (wake) box->wake->post();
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
