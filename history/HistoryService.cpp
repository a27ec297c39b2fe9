#include "HistoryService.h"

#include "HistoryLogging.h"
#include "PendingHistory.h"

#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <utility>

const QString HistoryService::kNotAvailable = HistoryDb::kNotOpen;

// The queue of jobs and the loop that runs them on the history's thread. The database connection
// and the queue of pending rows are made by run(), live on its stack and are destroyed there, so
// nothing but the thread ever touches them. Jobs are handed over through a std::mutex, whose order
// the thread checker sees; Qt's own locks are invisible to it.
class HistoryService::Worker {
public:
    using Job = std::function<void(HistoryStore&)>;

    explicit Worker(QString dataFolder) : m_dataFolder(std::move(dataFolder)) {}

    // Any thread.
    void push(Job job) {
        {
            const std::lock_guard lock(m_mutex);
            Q_ASSERT(!m_finishing);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

    // Owner: run() returns once the jobs asked for so far have run.
    void finish() {
        {
            const std::lock_guard lock(m_mutex);
            m_finishing = true;
        }
        m_wake.notify_one();
    }

    // The history's thread, until finish() and the last job.
    void run() {
        QThread::currentThread()->setObjectName(QStringLiteral("vospa-history"));
        HistoryDb db;
        PendingHistory pending(m_dataFolder);
        HistoryStore store{db, pending};
        while (Job job = next()) job(store);
    }

private:
    // The next job, or an empty one once finish() was asked for and every job has run.
    Job next() {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return !m_jobs.empty() || m_finishing; });
        if (m_jobs.empty()) return {};
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        return job;
    }

    const QString m_dataFolder;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;    // guarded by m_mutex
    bool m_finishing = false;  // guarded by m_mutex
};

// Replies on their way from the history's thread to the service's. They wait in a list behind a
// std::mutex, whose order the thread checker sees; the service's thread is woken through a
// ThreadWake, which carries nothing (Qt's own locks are invisible to the checker, so no data may
// travel through them, and nothing made on one thread may be freed on the other). The list keeps
// the order the replies were put in.
class HistoryService::Mailbox {
public:
    // The service's thread.
    explicit Mailbox(HistoryService* service) : m_service(service) {}
    Mailbox(const Mailbox&) = delete;
    Mailbox& operator=(const Mailbox&) = delete;

    // Any thread.
    void put(const QPointer<QObject>& context, std::function<void()> call) {
        bool wake = false;
        {
            const std::lock_guard lock(m_mutex);
            wake = m_replies.empty();
            m_replies.push_back({context, std::move(call)});
        }
        if (wake) m_service->m_repliesWaiting.post();
    }

    // The service's thread: calls every reply put so far whose context still exists, and lets go
    // of the others.
    void deliverAll() {
        std::deque<Reply> ready;
        {
            const std::lock_guard lock(m_mutex);
            ready.swap(m_replies);
        }
        for (Reply& reply : ready) {
            if (reply.context) reply.call();
        }
    }

private:
    struct Reply {
        QPointer<QObject> context;
        std::function<void()> call;
    };

    HistoryService* const m_service;
    std::mutex m_mutex;
    std::deque<Reply> m_replies;  // guarded by m_mutex
};

namespace {

// The table as it is now, for the result of every operation.
HistoryRows readTable(HistoryStore& store) {
    HistoryRows table;
    if (!store.available) {
        table.error = HistoryDb::notOpenText();
        return table;
    }
    table.valid = store.db.readAll(&table.rows);
    if (!table.valid) table.error = store.db.lastError();
    return table;
}

}  // namespace

HistoryService::HistoryService(const QString& dataFolder, QObject* parent)
    : QObject(parent),
      m_mailbox(std::make_unique<Mailbox>(this)),
      m_worker(std::make_unique<Worker>(dataFolder)),
      m_thread([worker = m_worker.get()] { worker->run(); }) {
    connect(&m_repliesWaiting, &ThreadWake::woken, this, [this] { m_mailbox->deliverAll(); });
}

HistoryService::~HistoryService() {
    m_worker->finish();
    m_thread.join();
}

void HistoryService::enqueue(std::function<void(HistoryStore&)> job) {
    m_worker->push(std::move(job));
}

void HistoryService::deliver(const QPointer<QObject>& context, std::function<void()> call) {
    // Even a reply nobody waits for any more goes to the service's thread, to be dropped there:
    // whatever the asker's callback holds is let go of on the asker's thread.
    m_mailbox->put(context, std::move(call));
}

void HistoryService::drain() {
    Q_ASSERT(std::this_thread::get_id() != m_thread.get_id());
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ran = done->get_future();
    enqueue([done](HistoryStore&) { done->set_value(); });
    ran.wait();
}

bool HistoryService::open(const QString& dbPath, QList<HistoryRow>* rows, QString* error) {
    Q_ASSERT(std::this_thread::get_id() != m_thread.get_id());
    struct Opened {
        bool ok = false;
        QString error;
        QList<HistoryRow> rows;
    };
    auto done = std::make_shared<std::promise<Opened>>();
    std::future<Opened> opened = done->get_future();
    enqueue([done, dbPath](HistoryStore& store) {
        Opened result;
        store.available = false;
        result.ok = store.db.open(dbPath) && store.db.readAll(&result.rows);
        if (!result.ok) {
            result.error = store.db.lastError();
            result.rows.clear();
            // A history that cannot be read is no use for the session: hold no connection.
            store.db.close();
        }
        store.available = result.ok;
        done->set_value(std::move(result));
    });
    Opened result = opened.get();
    m_available = result.ok;
    if (rows) *rows = std::move(result.rows);
    if (error) *error = result.error;
    return result.ok;
}

void HistoryService::readAll(QObject* context, std::function<void(HistoryRows)> reply) {
    post<HistoryRows>(context, readTable, std::move(reply));
}

AddRecordResult HistoryService::addRecordIn(HistoryStore& store, const QString& path) {
    AddRecordResult result;
    if (!store.available) {
        result.error = HistoryDb::notOpenText();
        return result;
    }
    if (store.db.addRecord(path)) {
        result.fate = AddRecordResult::Fate::Added;
    } else if (!store.db.lastErrorWasBusy()) {
        result.error = store.db.lastError();
    } else {
        // Another program holds the lock: the row waits for it to let go.
        const QString locked = store.db.lastError();
        QString why;
        switch (store.pending.add(path, &why)) {
            case PendingHistory::AddResult::Saved:
                qCDebug(lcHistory) << "history locked; row queued for" << path;
                result.fate = AddRecordResult::Fate::Queued;
                result.error = locked;
                break;
            case PendingHistory::AddResult::InMemoryOnly:
                qCDebug(lcHistory) << "history locked; row queued for this session for" << path;
                result.fate = AddRecordResult::Fate::QueuedInMemory;
                result.error = why;
                break;
            case PendingHistory::AddResult::Refused:
                result.error = QStringLiteral("%1. %2").arg(locked, why);
                break;
        }
    }
    return result;
}

HistoryRows HistoryService::readAllIn(HistoryStore& store) {
    return readTable(store);
}

void HistoryService::addRecord(const QString& path, QObject* context,
                               std::function<void(AddRecordResult)> reply) {
    post<AddRecordResult>(
        context,
        [path](HistoryStore& store) {
            AddRecordResult result = addRecordIn(store, path);
            result.table = readTable(store);
            return result;
        },
        std::move(reply));
}

void HistoryService::clear(QObject* context, std::function<void(HistoryResult)> reply) {
    post<HistoryResult>(
        context,
        [](HistoryStore& store) {
            HistoryResult result;
            if (!store.available) {
                result.error = HistoryDb::notOpenText();
            } else {
                result.ok = store.db.clear();
                result.error = store.db.lastError();
                result.busy = store.db.lastErrorWasBusy();
            }
            result.table = readTable(store);
            return result;
        },
        std::move(reply));
}

void HistoryService::pruneMissing(QObject* context, std::function<void(PruneResult)> reply) {
    post<PruneResult>(
        context,
        [](HistoryStore& store) {
            PruneResult result;
            if (!store.available) {
                result.error = HistoryDb::notOpenText();
            } else {
                result.removed = store.db.pruneMissing();
                result.error = store.db.lastError();
            }
            result.table = readTable(store);
            return result;
        },
        std::move(reply));
}

void HistoryService::flushPending(QObject* context, std::function<void(FlushResult)> reply) {
    post<FlushResult>(
        context,
        [](HistoryStore& store) {
            FlushResult result;
            if (!store.available) {
                result.error = HistoryDb::notOpenText();
            } else {
                const int added = store.pending.flushInto(store.db, &result.error);
                result.added = qMax(added, 0);
            }
            result.stillWaiting = !store.pending.isEmpty();
            result.table = readTable(store);
            return result;
        },
        std::move(reply));
}
