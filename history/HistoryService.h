#pragma once

#include "HistoryDb.h"
#include "ThreadWake.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <thread>

class PendingHistory;

// What the history's own thread works with: the database connection it owns and the queue of
// rows waiting for a locked database. Only ever touched on that thread, inside a job.
struct HistoryStore {
    HistoryDb& db;
    PendingHistory& pending;
    // False until open() succeeded (and after it failed): every operation then fails with
    // kNotAvailable and writes nothing.
    bool available = false;
};

// The table after an operation, for the gallery.
struct HistoryRows {
    bool valid = false;  // false when the rows could not be read (error says why)
    QList<HistoryRow> rows;
    QString error;  // the engine's message, or kNotAvailable, when !valid
};

// Outcome of an operation that writes.
struct HistoryResult {
    bool ok = false;
    QString error;      // the engine's (or the check's) message when !ok
    bool busy = false;  // !ok because another program holds records.db locked
    HistoryRows table;  // read after the operation, whether it succeeded or not
};

// What became of a finished recording's row.
struct AddRecordResult {
    enum class Fate {
        Added,           // the row is in the history
        Queued,          // the database was locked: the row waits in the queue file (error
                         // holds the engine's message)
        QueuedInMemory,  // locked, and the queue file could not be saved: the row waits for
                         // this session only (error says why the file could not be saved)
        Failed,          // not added and not waiting (error says why)
    };
    Fate fate = Fate::Failed;
    QString error;
    HistoryRows table;
};

struct PruneResult {
    int removed = -1;  // rows deleted, -1 on failure
    QString error;
    HistoryRows table;
};

struct FlushResult {
    int added = 0;              // queued rows now in the history
    bool stillWaiting = false;  // rows are left in the queue (locked again, or a failure)
    QString error;
    HistoryRows table;
};

// The history database on a thread of its own, so that the GUI thread never waits on the disk
// or on another program's lock. The thread owns its own connection to records.db and the queue
// of pending rows; every operation is a job run there, in the order it was asked for, and
// answered once on the asker's thread through a callback bound to a context object (dropped if
// that object is gone by then).
//
// The service, and every context object given to it, belong to the thread that made the service
// (the GUI thread): replies travel to that thread's event loop, which checks that the context
// still exists before it calls them. A null context runs the job and drops the reply. Replies
// still on their way when the service is destroyed are dropped; their jobs have run. A reply
// must not delete the service (deleteLater() it instead).
class HistoryService : public QObject {
    Q_OBJECT

public:
    // "The history database is not open"; the errors carry it in the user's language
    // (HistoryDb::notOpenText()).
    static const QString kNotAvailable;

    // Starts the thread, which reads the queue of pending rows left in dataFolder.
    explicit HistoryService(const QString& dataFolder, QObject* parent = nullptr);
    // Lets the jobs already asked for finish, then ends the thread.
    ~HistoryService() override;

    // For start-up only, and so the one call that waits: opens dbPath on the thread's connection
    // and reads every row. False with *error (the engine's message) when it cannot be opened or
    // read; the history then stays unavailable for the session.
    bool open(const QString& dbPath, QList<HistoryRow>* rows, QString* error);
    // As open() left it; unchanged for the rest of the session.
    bool isAvailable() const { return m_available; }

    // Reads every row.
    void readAll(QObject* context, std::function<void(HistoryRows)> reply);
    // The row of a finished recording (HistoryDb::addRecord). A locked database queues it in the
    // pending file (PendingHistory::add) instead; a row the table already holds is a failure.
    void addRecord(const QString& path, QObject* context,
                   std::function<void(AddRecordResult)> reply);
    // delete from tblData;
    void clear(QObject* context, std::function<void(HistoryResult)> reply);
    // Deletes every row whose file is gone. The files are looked at before the write lock is
    // taken, so a slow or hung folder never holds records.db locked; the deletes then run in one
    // transaction (all or nothing).
    void pruneMissing(QObject* context, std::function<void(PruneResult)> reply);
    // Writes the rows waiting in the queue (PendingHistory::flushInto).
    void flushPending(QObject* context, std::function<void(FlushResult)> reply);

    // For jobs run through post(), on the history's thread: what addRecord() and readAll() do,
    // as steps of a larger job (the table is not read by addRecordIn).
    static AddRecordResult addRecordIn(HistoryStore& store, const QString& path);
    static HistoryRows readAllIn(HistoryStore& store);

    // Any other work that needs the database or the queue, run on the thread like the above:
    // `job` runs there, `reply` gets its result on the context's thread. Whatever `job` captures
    // is used on the history's thread: values, not pointers to the asker's objects.
    template <typename R>
    void post(QObject* context, std::function<R(HistoryStore&)> job, std::function<void(R)> reply) {
        Q_ASSERT_X(!context || context->thread() == thread(), "HistoryService::post",
                   "the context must live on the service's thread");
        QPointer<QObject> guard(context);
        enqueue([this, job = std::move(job), reply = std::move(reply),
                 guard = std::move(guard)](HistoryStore& store) mutable {
            deliver(guard, [reply = std::move(reply), result = job(store)]() mutable {
                reply(std::move(result));
            });
        });
    }

    // Runs everything asked for so far and waits for it, until each reply is on its way: for the
    // end of the session and for tests. Never from a job.
    void drain();

private:
    class Worker;
    class Mailbox;
    // Any thread: the job runs on the history's thread after every job asked for before it.
    void enqueue(std::function<void(HistoryStore&)> job);
    // History's thread: queues `call` to run on the service's thread if `context` still exists
    // then, after every call queued before it.
    void deliver(const QPointer<QObject>& context, std::function<void()> call);

    // Woken from the history's thread when replies wait in the mailbox.
    ThreadWake m_repliesWaiting;
    std::unique_ptr<Mailbox> m_mailbox;  // replies on their way to this object's thread
    std::unique_ptr<Worker> m_worker;    // its queue is shared; what it runs stays on m_thread
    // A std::thread rather than a QThread: Qt's threads are detached and QThread::wait() hears of
    // the end through Qt's own locks, which the thread checker cannot see, so deleting a finished
    // QThread looks to it like a race with the thread's last steps. join() is pthread_join, which
    // it sees. Qt adopts the thread at its first QObject (the connection's driver, the queue's
    // save file); nothing on it needs an event loop.
    std::thread m_thread;
    bool m_available = false;
};

Q_DECLARE_METATYPE(HistoryRows)
