/*
 * Writes settings snapshots on a thread of its own. save() fills a single waiting slot, and run()
 * takes it, writes it outside the lock, and queues the result. A ThreadWake then calls deliver()
 * on the owner's thread, which emits written() once for each queued result. The end hook sets
 * m_ending and wakes run(), which still writes a waiting snapshot before it returns.
 */
#include "SettingsSaver.h"

#include "OwnedThread.h"

SettingsSaver::SettingsSaver(QObject* parent) : QObject(parent) {
    connect(&m_resultsWaiting, &ThreadWake::woken, this, &SettingsSaver::deliver);
    m_thread = std::make_unique<OwnedThread>(QStringLiteral("vospa-settings"), QThread::LowPriority,
                                             [this](OwnedThread&) { run(); });
    m_thread->setEndHook([this] {
        std::lock_guard lock(m_mutex);
        m_ending = true;
        m_wake.notify_all();
    });
    m_thread->launch();
}

SettingsSaver::~SettingsSaver() {
    m_thread->end();
}

void SettingsSaver::save(Settings::Snapshot snapshot) {
    std::lock_guard lock(m_mutex);
    // A snapshot not yet taken is replaced. Two saves made before the thread wakes give one write
    // and one written().
    m_waiting = std::move(snapshot);
    m_wake.notify_all();
}

void SettingsSaver::deliver() {
    std::vector<std::pair<bool, QString>> results;
    {
        std::lock_guard lock(m_mutex);
        // The results are swapped out under the lock so the signals are emitted without it. A slot
        // that calls save() then cannot block on the mutex.
        results.swap(m_results);
    }
    for (const auto& [ok, error] : results) emit written(ok, error);
}

bool SettingsSaver::idle() const {
    std::lock_guard lock(m_mutex);
    return !m_waiting && !m_writing && m_results.empty();
}

void SettingsSaver::waitIdle() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_waiting && !m_writing; });
}

void SettingsSaver::run() {
    for (;;) {
        Settings::Snapshot next;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_waiting || m_ending; });
            // What waits at the end is still written: it is the user's latest choice.
            if (!m_waiting) return;
            next = std::move(*m_waiting);
            m_waiting.reset();
            // Taking the snapshot and setting m_writing under one lock means idle() and waitIdle()
            // never see a moment with neither set.
            m_writing = true;
        }
        QString error;
        // The write runs without the lock, so save() does not wait for the disk.
        const bool ok = Settings::write(next, &error);
        {
            std::lock_guard lock(m_mutex);
            m_writing = false;
            m_results.emplace_back(ok, std::move(error));
            m_idle.notify_all();
        }
        // Carries nothing: the results travel behind the mutex, which the thread checker sees.
        m_resultsWaiting.post();
    }
}
