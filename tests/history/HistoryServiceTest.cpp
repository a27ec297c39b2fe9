#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <future>
#include <memory>
#include <optional>

#include "DatabaseLock.h"
#include "HistoryDb.h"
#include "HistoryService.h"
#include "PendingHistory.h"
#include "TestEnv.h"

// Names the fate in a failed expectation.
void PrintTo(AddRecordResult::Fate fate, std::ostream* os) {
    switch (fate) {
        case AddRecordResult::Fate::Added:
            *os << "Added";
            return;
        case AddRecordResult::Fate::Queued:
            *os << "Queued";
            return;
        case AddRecordResult::Fate::QueuedInMemory:
            *os << "QueuedInMemory";
            return;
        case AddRecordResult::Fate::Failed:
            *os << "Failed";
            return;
    }
}

namespace {

// Long enough for any job here on a loaded machine; waitFor returns as soon as the reply is in.
constexpr int kReplyMs = 20000;

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    return f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filepaths(const HistoryRows& table) {
    EXPECT_TRUE(table.valid) << table.error.toStdString();
    QStringList paths;
    for (const HistoryRow& r : table.rows) paths << r.filepath;
    return paths;
}

// Asks one thing of the service with a context of its own and waits for the reply.
template <typename R, typename Ask>
R await(Ask ask) {
    QObject context;
    std::optional<R> got;
    ask(&context, [&](R result) { got = std::move(result); });
    EXPECT_TRUE(testenv::waitFor([&] { return got.has_value(); }, kReplyMs)) << "no reply";
    return got.value_or(R{});
}

// Holds whatever waits on it until released, at the latest when it goes away, so a failing test
// never leaves the history's thread blocked.
class Gate {
public:
    Gate() : m_opened(m_open.get_future().share()) {}
    ~Gate() { release(); }
    void release() {
        if (!m_released.exchange(true)) m_open.set_value();
    }
    std::shared_future<void> opened() const { return m_opened; }

private:
    std::promise<void> m_open;
    std::shared_future<void> m_opened;
    std::atomic<bool> m_released{false};
};

// Runs `sql` on `db` through a connection of its own, as another program would, failing at once on
// any lock instead of waiting for it. Not through the sqlite3 shell: starting a process while the
// history's thread runs is a fork after threads, which the thread checker refuses.
bool otherConnectionRuns(const QString& db, const QString& sql, QString* why) {
    static int counter = 0;
    const QString name = QStringLiteral("other_program_%1").arg(++counter);
    bool ok = false;
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        other.setDatabaseName(db);
        other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (!other.open()) {
            *why = other.lastError().text();
        } else {
            QSqlQuery query(other);
            ok = query.exec(sql);
            if (!ok) *why = query.lastError().text();
        }
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// A data folder (for the queue), a database in it and a recordings folder with real files.
class HistoryServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = testenv::makeTempDir(QStringLiteral("service"));
        dataFolder = root + QStringLiteral("/data");
        recordings = root + QStringLiteral("/Music");
        ASSERT_TRUE(QDir().mkpath(dataFolder));
        ASSERT_TRUE(QDir().mkpath(recordings));
        dbPath = dataFolder + QStringLiteral("/records.db");
    }

    QString recording(const QString& name) {
        const QString path = recordings + QLatin1Char('/') + name;
        EXPECT_TRUE(writeFile(path, QByteArrayLiteral("ID3")));
        return path;
    }
    QString queueFile() const { return dataFolder + QLatin1Char('/') + PendingHistory::kFileName; }

    static AddRecordResult addRecord(HistoryService& service, const QString& path) {
        return await<AddRecordResult>(
            [&](QObject* c, auto reply) { service.addRecord(path, c, std::move(reply)); });
    }
    static FlushResult flush(HistoryService& service) {
        return await<FlushResult>(
            [&](QObject* c, auto reply) { service.flushPending(c, std::move(reply)); });
    }

    QString root, dataFolder, recordings, dbPath;
};

// Every reply comes back on the asker's thread, once, in the order asked; the jobs themselves
// run on another thread, and each writing one carries the table as it left it.
TEST_F(HistoryServiceTest, RepliesArriveInOrderOnTheAskersThread) {
    const QString earlier = QStringLiteral("/m/Rec 0.mp3");
    {
        HistoryDb db;
        ASSERT_TRUE(db.open(dbPath)) << db.lastError().toStdString();
        ASSERT_TRUE(db.addRecord(earlier));
    }
    HistoryService service(dataFolder);
    EXPECT_FALSE(service.isAvailable());
    QList<HistoryRow> rows;
    QString error;
    ASSERT_TRUE(service.open(dbPath, &rows, &error)) << error.toStdString();
    EXPECT_TRUE(service.isAvailable());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].filepath, earlier);

    const QString a = QStringLiteral("/m/Rec 1.mp3");
    const QString b = QStringLiteral("/m/Rec 2.mp3");
    QObject context;
    QThread* const asker = QThread::currentThread();
    QList<int> order;
    bool offThread = true;
    std::optional<AddRecordResult> addedA, addedB, duplicate;
    std::optional<HistoryRows> readBefore, readAfter;
    std::optional<HistoryResult> cleared;
    std::optional<Qt::HANDLE> jobThread;
    const auto note = [&](int step) {
        order << step;
        if (QThread::currentThread() != asker) offThread = false;
    };
    service.addRecord(a, &context, [&](AddRecordResult r) {
        note(0);
        addedA = r;
    });
    service.addRecord(b, &context, [&](AddRecordResult r) {
        note(1);
        addedB = r;
    });
    service.readAll(&context, [&](HistoryRows r) {
        note(2);
        readBefore = r;
    });
    service.addRecord(QStringLiteral("/elsewhere/Rec 1.mp3"), &context, [&](AddRecordResult r) {
        note(3);
        duplicate = r;
    });
    service.clear(&context, [&](HistoryResult r) {
        note(4);
        cleared = r;
    });
    service.readAll(&context, [&](HistoryRows r) {
        note(5);
        readAfter = r;
    });
    service.post<Qt::HANDLE>(
        &context, [](HistoryStore&) { return QThread::currentThreadId(); },
        [&](Qt::HANDLE id) {
            note(6);
            jobThread = id;
        });
    ASSERT_TRUE(testenv::waitFor([&] { return order.size() == 7; }, kReplyMs)) << order.size();
    // Replies come in order, so once this one is in, any second answer to the above would be too.
    await<HistoryRows>([&](QObject* c, auto reply) { service.readAll(c, std::move(reply)); });

    EXPECT_EQ(order, (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(offThread);
    EXPECT_NE(*jobThread, QThread::currentThreadId());

    EXPECT_EQ(addedA->fate, AddRecordResult::Fate::Added) << addedA->error.toStdString();
    EXPECT_EQ(filepaths(addedA->table), (QStringList{earlier, a}));
    EXPECT_EQ(addedB->fate, AddRecordResult::Fate::Added) << addedB->error.toStdString();
    EXPECT_EQ(filepaths(addedB->table), (QStringList{earlier, a, b}));
    EXPECT_EQ(filepaths(*readBefore), (QStringList{earlier, a, b}));
    EXPECT_EQ(duplicate->fate, AddRecordResult::Fate::Failed);
    EXPECT_TRUE(duplicate->error.contains(QStringLiteral("UNIQUE constraint failed")))
        << duplicate->error.toStdString();
    EXPECT_EQ(filepaths(duplicate->table), (QStringList{earlier, a, b}));
    EXPECT_FALSE(QFileInfo::exists(queueFile()));  // a refusal is not a lock: nothing queued
    EXPECT_TRUE(cleared->ok) << cleared->error.toStdString();
    EXPECT_FALSE(cleared->busy);
    EXPECT_TRUE(filepaths(cleared->table).isEmpty());
    EXPECT_TRUE(filepaths(*readAfter).isEmpty());
}

// A reply whose context is gone is dropped, whether the context went before the job ran or after
// the reply was on its way; the job itself still runs, and later replies still arrive.
TEST_F(HistoryServiceTest, ReplyToADestroyedContextIsDropped) {
    HistoryService service(dataFolder);
    Gate gate;  // declared after the service: released before the service waits for its jobs
    ASSERT_TRUE(service.open(dbPath, nullptr, nullptr));

    // The reply is queued already when the context goes.
    bool lateCalled = false;
    auto late = std::make_unique<QObject>();
    service.readAll(late.get(), [&](HistoryRows) { lateCalled = true; });
    service.drain();
    late.reset();

    // The context goes while its job waits behind another.
    service.post<int>(
        nullptr,
        [opened = gate.opened()](HistoryStore&) {
            opened.wait();
            return 0;
        },
        [](int) {});
    bool earlyCalled = false;
    auto early = std::make_unique<QObject>();
    const QString rec = QStringLiteral("/m/Rec early.mp3");
    service.addRecord(rec, early.get(), [&](AddRecordResult) { earlyCalled = true; });
    early.reset();
    gate.release();

    const HistoryRows table =
        await<HistoryRows>([&](QObject* c, auto reply) { service.readAll(c, std::move(reply)); });
    EXPECT_FALSE(lateCalled);
    EXPECT_FALSE(earlyCalled);
    EXPECT_EQ(filepaths(table), QStringList{rec});
}

// A history that never opened, or failed to, answers every operation with kNotAvailable and
// writes nothing: not the database file, not the queue of pending rows.
TEST_F(HistoryServiceTest, UnavailableHistoryAnswersNotAvailableAndWritesNothing) {
    const QByteArray notADatabase("This is a text file, not a database.\n");
    const QByteArray waiting =
        (recording(QStringLiteral("Rec waiting.mp3")) + QLatin1Char('\n')).toUtf8();
    const struct {
        const char* what;
        bool open;
    } cases[] = {{"never opened", false}, {"not a database", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QFile::remove(dbPath) || !QFileInfo::exists(dbPath));
        if (c.open) {
            ASSERT_TRUE(writeFile(dbPath, notADatabase));
        }
        ASSERT_TRUE(writeFile(queueFile(), waiting));
        {
            HistoryService service(dataFolder);
            if (c.open) {
                QList<HistoryRow> rows{HistoryRow{}};
                QString error;
                EXPECT_FALSE(service.open(dbPath, &rows, &error));
                EXPECT_TRUE(error.contains(QStringLiteral("not a database")))
                    << error.toStdString();
                EXPECT_TRUE(rows.isEmpty());
            }
            EXPECT_FALSE(service.isAvailable());

            const HistoryRows read = await<HistoryRows>(
                [&](QObject* ctx, auto reply) { service.readAll(ctx, std::move(reply)); });
            EXPECT_FALSE(read.valid);
            EXPECT_EQ(read.error, HistoryService::kNotAvailable);

            const AddRecordResult added =
                addRecord(service, recording(QStringLiteral("Rec new.mp3")));
            EXPECT_EQ(added.fate, AddRecordResult::Fate::Failed);
            EXPECT_EQ(added.error, HistoryService::kNotAvailable);
            EXPECT_FALSE(added.table.valid);

            const HistoryResult cleared = await<HistoryResult>(
                [&](QObject* ctx, auto reply) { service.clear(ctx, std::move(reply)); });
            EXPECT_FALSE(cleared.ok);
            EXPECT_FALSE(cleared.busy);
            EXPECT_EQ(cleared.error, HistoryService::kNotAvailable);

            const PruneResult pruned = await<PruneResult>(
                [&](QObject* ctx, auto reply) { service.pruneMissing(ctx, std::move(reply)); });
            EXPECT_EQ(pruned.removed, -1);
            EXPECT_EQ(pruned.error, HistoryService::kNotAvailable);

            const FlushResult flushed = flush(service);
            EXPECT_EQ(flushed.added, 0);
            EXPECT_TRUE(flushed.stillWaiting);
            EXPECT_EQ(flushed.error, HistoryService::kNotAvailable);

            const bool storeAvailable = await<bool>([&](QObject* ctx, auto reply) {
                service.post<bool>(
                    ctx, [](HistoryStore& store) { return store.available || store.db.isOpen(); },
                    std::move(reply));
            });
            EXPECT_FALSE(storeAvailable);
        }
        EXPECT_EQ(readFile(queueFile()), waiting);
        if (c.open) {
            EXPECT_EQ(readFile(dbPath), notADatabase);
        } else {
            EXPECT_FALSE(QFileInfo::exists(dbPath));
        }
        EXPECT_FALSE(QFileInfo::exists(dbPath + QStringLiteral("-journal")));
    }
}

// While another program holds records.db locked, a finished recording's row waits in the queue
// file; a flush while still locked leaves it there, one after the lock is gone writes it. (The
// lock is held by a second connection in this process, which SQLite locks against like any other
// program; the sqlite3 shell would be a fork after threads, which the thread checker refuses.)
TEST_F(HistoryServiceTest, LockedDatabaseQueuesTheRowAndFlushAddsItOnceFree) {
    const struct {
        const char* what;
        QString begin;
        bool readsBlocked;
    } cases[] = {
        {"exclusive", QStringLiteral("BEGIN EXCLUSIVE"), true},
        {"immediate", QStringLiteral("BEGIN IMMEDIATE"), false},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++round;
        ASSERT_TRUE(QFile::remove(dbPath) || !QFileInfo::exists(dbPath));
        HistoryService service(dataFolder);
        ASSERT_TRUE(service.open(dbPath, nullptr, nullptr));
        const QString rec = recording(QStringLiteral("Rec %1.mp3").arg(round));

        DatabaseLock lock;
        QString why;
        ASSERT_TRUE(lock.acquire(DatabaseLock::Holder::SecondConnection, dbPath, c.begin, &why))
            << why.toStdString();
        const AddRecordResult added = addRecord(service, rec);
        EXPECT_EQ(added.fate, AddRecordResult::Fate::Queued) << added.error.toStdString();
        EXPECT_TRUE(added.error.contains(QStringLiteral("locked"))) << added.error.toStdString();
        EXPECT_EQ(added.table.valid, !c.readsBlocked) << added.table.error.toStdString();
        EXPECT_EQ(PendingHistory(dataFolder).paths(), QStringList{rec});

        const FlushResult stillLocked = flush(service);
        EXPECT_EQ(stillLocked.added, 0);
        EXPECT_TRUE(stillLocked.stillWaiting);
        EXPECT_TRUE(stillLocked.error.contains(QStringLiteral("locked")))
            << stillLocked.error.toStdString();

        lock.release();
        const FlushResult freed = flush(service);
        EXPECT_EQ(freed.added, 1) << freed.error.toStdString();
        EXPECT_FALSE(freed.stillWaiting);
        EXPECT_TRUE(freed.error.isEmpty()) << freed.error.toStdString();
        EXPECT_EQ(filepaths(freed.table), QStringList{rec});
        EXPECT_FALSE(QFileInfo::exists(queueFile()));
    }
}

// Locked, and the queue file cannot be saved: the row still waits, for this session, and the
// next flush after the lock is gone writes it.
TEST_F(HistoryServiceTest, UnsavableQueueKeepsTheRowForTheSession) {
    const struct {
        const char* what;
        QString blocker;  // made a folder or a file before the service starts
        bool folder;
        QString queueFolder;
    } cases[] = {
        {"the queue's name is a folder", dataFolder + QStringLiteral("/pending-records.txt"), true,
         dataFolder},
        {"the data folder's place is a file", root + QStringLiteral("/not-a-folder"), false,
         root + QStringLiteral("/not-a-folder/data")},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++round;
        ASSERT_TRUE(c.folder ? QDir().mkpath(c.blocker) : writeFile(c.blocker, "x"));
        const QString db = root + QStringLiteral("/records-%1.db").arg(round);
        HistoryService service(c.queueFolder);
        ASSERT_TRUE(service.open(db, nullptr, nullptr));
        const QString rec = recording(QStringLiteral("Rec %1.mp3").arg(round));

        DatabaseLock lock;
        QString why;
        ASSERT_TRUE(lock.acquire(DatabaseLock::Holder::SecondConnection, db,
                                 QStringLiteral("BEGIN EXCLUSIVE"), &why))
            << why.toStdString();
        const AddRecordResult added = addRecord(service, rec);
        EXPECT_EQ(added.fate, AddRecordResult::Fate::QueuedInMemory) << added.error.toStdString();
        EXPECT_TRUE(added.error.contains(QStringLiteral("Cannot save the pending records")))
            << added.error.toStdString();

        lock.release();
        const FlushResult flushed = flush(service);
        EXPECT_EQ(flushed.added, 1) << flushed.error.toStdString();
        EXPECT_FALSE(flushed.stillWaiting);
        EXPECT_EQ(filepaths(flushed.table), QStringList{rec});
        EXPECT_EQ(QFileInfo(c.blocker).isDir(), c.folder);  // left as it was
    }
}

// Locked, and the queue is full: the row is neither added nor kept, and the reply says both.
TEST_F(HistoryServiceTest, LockedWithAFullQueueFails) {
    QByteArray full;
    for (int i = 0; i < PendingHistory::kMaxEntries; ++i) {
        full += QStringLiteral("/q/Rec %1.mp3\n").arg(i).toUtf8();
    }
    ASSERT_TRUE(writeFile(queueFile(), full));
    HistoryService service(dataFolder);
    ASSERT_TRUE(service.open(dbPath, nullptr, nullptr));
    DatabaseLock lock;
    QString why;
    ASSERT_TRUE(lock.acquire(DatabaseLock::Holder::SecondConnection, dbPath,
                             QStringLiteral("BEGIN EXCLUSIVE"), &why))
        << why.toStdString();
    const AddRecordResult added = addRecord(service, recording(QStringLiteral("Rec.mp3")));
    EXPECT_EQ(added.fate, AddRecordResult::Fate::Failed);
    EXPECT_TRUE(added.error.contains(QStringLiteral("locked"))) << added.error.toStdString();
    EXPECT_TRUE(added.error.contains(QStringLiteral("full"))) << added.error.toStdString();
    EXPECT_EQ(readFile(queueFile()), full);
}

// The pruning pass holds no lock while it looks at the files: with the check stuck on a file,
// another program writes to records.db at once. Released, the pass removes the rows whose files
// are gone, and nothing it did not look at.
TEST_F(HistoryServiceTest, PruneLetsOtherProgramsWriteWhileFilesAreChecked) {
    const auto restore = qScopeGuard([] { HistoryDb::setFileCheckForTesting(nullptr); });
    HistoryService service(dataFolder);
    Gate gate;  // declared after the service: released before the service waits for its jobs
    ASSERT_TRUE(service.open(dbPath, nullptr, nullptr));
    const QString kept = recording(QStringLiteral("Rec kept.mp3"));
    const QStringList gone{recordings + QStringLiteral("/Rec gone 1.mp3"),
                           recordings + QStringLiteral("/Rec gone 2.mp3")};
    for (const QString& p : {gone[0], kept, gone[1]}) {
        ASSERT_EQ(addRecord(service, p).fate, AddRecordResult::Fate::Added);
    }

    std::atomic<int> checks{0};
    HistoryDb::setFileCheckForTesting([&checks, opened = gate.opened()](const QString& path) {
        if (checks.fetch_add(1) == 0) opened.wait();
        return recordFileExists(path);
    });
    std::optional<PruneResult> pruned;
    QObject context;
    service.pruneMissing(&context, [&](PruneResult r) { pruned = std::move(r); });
    ASSERT_TRUE(testenv::waitFor([&] { return checks.load() > 0; }, kReplyMs));

    // Another program writes, with no patience for any lock, while the check is stuck.
    const QString added = recordings + QStringLiteral("/Rec added meanwhile.mp3");
    QString why;
    EXPECT_TRUE(otherConnectionRuns(dbPath,
                                    QStringLiteral("INSERT INTO tblData(filename,filedir,filepath) "
                                                   "VALUES('Rec added meanwhile.mp3','%1','%2');")
                                        .arg(recordings, added),
                                    &why))
        << why.toStdString();
    EXPECT_FALSE(pruned.has_value());
    EXPECT_EQ(checks.load(), 1);

    gate.release();
    ASSERT_TRUE(testenv::waitFor([&] { return pruned.has_value(); }, kReplyMs));
    EXPECT_EQ(pruned->removed, 2) << pruned->error.toStdString();
    EXPECT_TRUE(pruned->error.isEmpty()) << pruned->error.toStdString();
    EXPECT_EQ(checks.load(), 3);
    // The row added during the pass was never looked at: it waits for the next one.
    EXPECT_EQ(filepaths(pruned->table), (QStringList{kept, added}));
}

}  // namespace
