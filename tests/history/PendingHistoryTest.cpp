#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include "DatabaseLock.h"
#include "HistoryDb.h"
#include "PendingHistory.h"
#include "TestEnv.h"

// Names the outcome in a failed expectation.
void PrintTo(PendingHistory::AddResult result, std::ostream* os) {
    switch (result) {
        case PendingHistory::AddResult::Saved:
            *os << "Saved";
            return;
        case PendingHistory::AddResult::InMemoryOnly:
            *os << "InMemoryOnly";
            return;
        case PendingHistory::AddResult::Refused:
            *os << "Refused";
            return;
    }
}

namespace {

constexpr auto kSaved = PendingHistory::AddResult::Saved;

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    return f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filepaths(HistoryDb& db) {
    QList<HistoryRow> rows;
    EXPECT_TRUE(db.readAll(&rows)) << db.lastError().toStdString();
    QStringList paths;
    for (const HistoryRow& r : rows) paths << r.filepath;
    return paths;
}

// A data folder, a recordings folder with real files and an open history.
class PendingHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = testenv::makeTempDir(QStringLiteral("pending"));
        dataFolder = root + QStringLiteral("/data");
        recordings = root + QStringLiteral("/Music");
        ASSERT_TRUE(QDir().mkpath(dataFolder));
        ASSERT_TRUE(QDir().mkpath(recordings));
        dbPath = dataFolder + QStringLiteral("/records.db");
        ASSERT_TRUE(db.open(dbPath)) << db.lastError().toStdString();
    }

    // The path of a recording that exists on disk.
    QString recording(const QString& name) {
        const QString path = recordings + QLatin1Char('/') + name;
        EXPECT_TRUE(writeFile(path, QByteArrayLiteral("ID3")));
        return path;
    }
    QString queueFile() const { return dataFolder + QLatin1Char('/') + PendingHistory::kFileName; }

    QString root, dataFolder, recordings, dbPath;
    HistoryDb db;
};

TEST_F(PendingHistoryTest, QueueSurvivesAReloadInOrderAsUtf8Lines) {
    const QString folder = root + QStringLiteral("/not/yet/made");
    const QStringList paths{QStringLiteral("/home/u/Music/Rec 20240301 101500.mp3"),
                            QStringLiteral("/home/jürgen/Музыка/Запись 1.ogg"),
                            QStringLiteral("/tmp/録音/🎙 Rec.flac")};
    {
        PendingHistory pending(folder);
        EXPECT_TRUE(pending.isEmpty());
        QString error;
        for (const QString& p : paths)
            ASSERT_EQ(pending.add(p, &error), kSaved) << error.toStdString();
        ASSERT_EQ(pending.add(paths[0], &error), kSaved);  // already waiting: not twice
        EXPECT_EQ(pending.paths(), paths);
        EXPECT_EQ(pending.filePath(), folder + QStringLiteral("/pending-records.txt"));
    }
    EXPECT_EQ(readFile(folder + QStringLiteral("/pending-records.txt")),
              (paths.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    // Saved through a temporary file renamed over the queue: nothing else is left behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("pending-records.txt")});

    const PendingHistory reloaded(folder);
    EXPECT_FALSE(reloaded.isEmpty());
    EXPECT_EQ(reloaded.paths(), paths);
}

TEST_F(PendingHistoryTest, AddRefusesWhatNoLineCanHold) {
    PendingHistory pending(dataFolder);
    const struct {
        const char* what;
        QString path;
    } cases[] = {
        {"empty", QString()},
        {"line break", QStringLiteral("/m/Rec\n/etc/passwd")},
        {"carriage return", QStringLiteral("/m/Rec\r.mp3")},
        {"nul", QStringLiteral("/m/Rec") + QChar(0) + QStringLiteral(".mp3")},
        {"no file name", QStringLiteral("/m/Music/")},
        {"overlong",
         QStringLiteral("/m/") + QString(PendingHistory::kMaxPathBytes, QLatin1Char('a'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_EQ(pending.add(c.path, &error), PendingHistory::AddResult::Refused);
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_TRUE(pending.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(queueFile()));

    // A relative path is queued as the file it names now, not whatever it names after a chdir.
    QString error;
    ASSERT_EQ(pending.add(QStringLiteral("Rec relative.mp3"), &error), kSaved)
        << error.toStdString();
    EXPECT_EQ(pending.paths(),
              QStringList{QDir::current().filePath(QStringLiteral("Rec relative.mp3"))});
}

TEST_F(PendingHistoryTest, FlushWritesRowsDropsGoneFilesAndSkipsNamesAlreadyThere) {
    const QString already = recording(QStringLiteral("Rec 1.mp3"));
    ASSERT_TRUE(db.addRecord(already));
    // The same file name in another folder: the table holds the name, so it is not added again.
    ASSERT_TRUE(QDir().mkpath(recordings + QStringLiteral("/other")));
    const QString sameName = recording(QStringLiteral("other/Rec 1.mp3"));
    const QString fresh1 = recording(QStringLiteral("Rec 2.mp3"));
    const QString fresh2 = recording(QStringLiteral("Запись 3.ogg"));
    const QString gone = recordings + QStringLiteral("/Rec gone.mp3");
    ASSERT_TRUE(QDir(recordings).mkdir(QStringLiteral("Rec folder.mp3")));
    const QString folder = recordings + QStringLiteral("/Rec folder.mp3");

    PendingHistory pending(dataFolder);
    QString error;
    for (const QString& p : {gone, fresh1, sameName, folder, fresh2}) {
        ASSERT_EQ(pending.add(p, &error), kSaved) << error.toStdString();
    }
    EXPECT_EQ(pending.flushInto(db, &error), 2) << error.toStdString();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(pending.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(queueFile()));
    EXPECT_EQ(filepaths(db), (QStringList{already, fresh1, fresh2}));
    EXPECT_TRUE(PendingHistory(dataFolder).isEmpty());

    // Nothing waiting: nothing to do, whatever state the database is in.
    HistoryDb closed;
    EXPECT_EQ(pending.flushInto(closed, &error), 0);
}

// While another program holds the lock nothing is lost: the flush stops at the first statement
// that meets it, keeps that path and the rest (in memory and on disk), and finishes once the
// lock is gone. Paths before the stop are settled either way.
TEST_F(PendingHistoryTest, FlushKeepsRowsWhileLockedAndFinishesAfterwards) {
    const struct {
        const char* what;
        DatabaseLock::Holder holder;
        QString begin;
        int keptFrom;  // index of the first path still queued while locked
    } cases[] = {
        // Reads still work: the missing file and the duplicate are settled, the insert waits.
        {"sqlite3 shell, immediate", DatabaseLock::Holder::SqliteShell,
         QStringLiteral("BEGIN IMMEDIATE"), 2},
        // Even the duplicate check cannot run; only the missing file (no statement) is dropped.
        {"sqlite3 shell, exclusive", DatabaseLock::Holder::SqliteShell,
         QStringLiteral("BEGIN EXCLUSIVE"), 1},
        {"second connection, exclusive", DatabaseLock::Holder::SecondConnection,
         QStringLiteral("BEGIN EXCLUSIVE"), 1},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++round;
        ASSERT_TRUE(db.clear());
        const QString dup = recording(QStringLiteral("Rec dup %1.mp3").arg(round));
        ASSERT_TRUE(db.addRecord(dup));
        const QStringList queued{recordings + QStringLiteral("/Rec gone.mp3"), dup,
                                 recording(QStringLiteral("Rec a %1.mp3").arg(round)),
                                 recording(QStringLiteral("Rec b %1.mp3").arg(round))};
        {
            PendingHistory pending(dataFolder);
            QString error;
            for (const QString& p : queued) ASSERT_EQ(pending.add(p, &error), kSaved);
        }

        DatabaseLock lock;
        QString why;
        ASSERT_TRUE(lock.acquire(c.holder, dbPath, c.begin, &why)) << why.toStdString();
        const QStringList kept = queued.mid(c.keptFrom);
        {
            PendingHistory pending(dataFolder);
            QString error;
            EXPECT_EQ(pending.flushInto(db, &error), 0);
            EXPECT_TRUE(error.contains(QStringLiteral("locked"))) << error.toStdString();
            EXPECT_EQ(pending.paths(), kept);
            // A second try while still locked changes nothing.
            EXPECT_EQ(pending.flushInto(db, &error), 0);
            EXPECT_EQ(pending.paths(), kept);
        }
        // As if the program ended here: the queue on disk still holds them.
        EXPECT_EQ(PendingHistory(dataFolder).paths(), kept);

        lock.release();
        PendingHistory pending(dataFolder);
        QString error;
        EXPECT_EQ(pending.flushInto(db, &error), 2) << error.toStdString();
        EXPECT_TRUE(pending.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(queueFile()));
        EXPECT_EQ(filepaths(db), queued.mid(1));
    }
}

TEST_F(PendingHistoryTest, OtherFailuresReturnMinusOneAndKeepTheRows) {
    const QString first = recording(QStringLiteral("Rec 1.mp3"));
    const QString second = recording(QStringLiteral("Rec 2.mp3"));
    PendingHistory pending(dataFolder);
    QString error;
    ASSERT_EQ(pending.add(first, &error), kSaved);
    ASSERT_EQ(pending.add(second, &error), kSaved);

    HistoryDb closed;
    EXPECT_EQ(pending.flushInto(closed, &error), -1);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(pending.paths(), (QStringList{first, second}));

    // Another client removes the table: a real failure, not a lock.
    {
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dropper"));
        other.setDatabaseName(dbPath);
        ASSERT_TRUE(other.open());
        ASSERT_TRUE(QSqlQuery(other).exec(QStringLiteral("DROP TABLE tblData;")));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dropper"));
    EXPECT_EQ(pending.flushInto(db, &error), -1);
    EXPECT_TRUE(error.contains(QStringLiteral("no such table"))) << error.toStdString();
    EXPECT_EQ(pending.paths(), (QStringList{first, second}));
    EXPECT_EQ(PendingHistory(dataFolder).paths(), (QStringList{first, second}));
}

// A damaged queue file costs only its own bad lines: the good ones still reach the history,
// nothing else does, and nothing crashes.
TEST_F(PendingHistoryTest, DamagedFileYieldsOnlyItsGoodLines) {
    const QString good1 = recording(QStringLiteral("Rec 1.mp3"));
    const QString good2 = recording(QStringLiteral("Запись 2.ogg"));
    const QString folder = recordings + QStringLiteral("/Rec folder.mp3");
    ASSERT_TRUE(QDir().mkpath(folder));
    recording(QStringLiteral("Rec ") + QChar(QChar::ReplacementCharacter) + QStringLiteral(".mp3"));
    const QString relativeName = QStringLiteral("Rec relative.mp3");
    ASSERT_TRUE(writeFile(QDir::current().filePath(relativeName), QByteArrayLiteral("x")));

    QByteArray mixed;
    mixed += good1.toUtf8() + "\r\n";             // written on another system
    mixed += "\xff\xfe" + good2.toUtf8() + "\n";  // not UTF-8
    // Latin-1, not UTF-8: read leniently it would turn into this existing file's name.
    mixed += (recordings + QStringLiteral("/Rec ")).toUtf8() + "\xe9.mp3\n";
    mixed += good2.toUtf8().replace(QStringLiteral("З").toUtf8(), "\xd0") +
             "\n";                                   // a cut multi-byte character
    mixed += relativeName.toUtf8() + "\n";           // relative
    mixed += good1.toUtf8().insert(3, '\0') + "\n";  // a NUL inside
    mixed += good1.toUtf8().insert(3, '\t') + "\n";  // a control character
    mixed += "\n\n   \n";                            // blank
    mixed += good1.toUtf8() + "\n";                  // repeated
    mixed += folder.toUtf8() + "\n";                 // a line fine, the file not
    mixed += "/" + QByteArray(PendingHistory::kMaxPathBytes, 'a') + "\n";  // overlong
    mixed += good2.toUtf8();                                               // no final line break

    QByteArray noise(256 * 1024, Qt::Uninitialized);
    QRandomGenerator gen(20240302);
    for (char& ch : noise) ch = static_cast<char>(gen.bounded(256));

    // Far larger than the reader takes: a good line at the start, paths to nowhere, and a good
    // line past the limit that is never read.
    QByteArray huge = good1.toUtf8() + "\n";
    while (huge.size() < 3 * PendingHistory::kMaxFileBytes) {
        huge += "/nowhere/" + QByteArray::number(huge.size()) + ".mp3\n";
    }
    huge += good2.toUtf8() + "\n";

    const struct {
        const char* what;
        QByteArray bytes;
        QStringList expectedRows;
        QStringList expectedQueue;  // when the lines kept are known exactly
    } cases[] = {
        {"mixed lines", mixed, {good1, good2}, {good1, folder, good2}},
        {"random bytes", noise, {}, {}},
        {"oversized", huge, {good1}, {}},
        {"empty", QByteArray(), {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db.clear());
        ASSERT_TRUE(writeFile(queueFile(), c.bytes));
        PendingHistory pending(dataFolder);
        EXPECT_LE(pending.paths().size(), PendingHistory::kMaxEntries);
        if (!c.expectedQueue.isEmpty()) {
            EXPECT_EQ(pending.paths(), c.expectedQueue);
        }
        for (const QString& p : pending.paths()) {
            EXPECT_TRUE(QDir::isAbsolutePath(p)) << p.toStdString();
            EXPECT_FALSE(p.contains(QChar(0)));
        }
        QString error;
        EXPECT_EQ(pending.flushInto(db, &error), c.expectedRows.size()) << error.toStdString();
        EXPECT_EQ(filepaths(db), c.expectedRows);
        EXPECT_TRUE(pending.isEmpty());
    }
}

// A queue file that cannot be saved does not lose the row: it waits in memory, this session's
// flush writes it, and the next save that succeeds puts it in the file.
TEST_F(PendingHistoryTest, QueueThatCannotBeSavedStillWaitsInMemory) {
    // Something else took the queue file's name.
    ASSERT_TRUE(QDir().mkpath(queueFile()));
    PendingHistory pending(dataFolder);
    EXPECT_TRUE(pending.isEmpty());
    const QString rec = recording(QStringLiteral("Rec 1.mp3"));
    QString error;
    EXPECT_EQ(pending.add(rec, &error), PendingHistory::AddResult::InMemoryOnly);
    EXPECT_TRUE(error.contains(QStringLiteral("Cannot save the pending records")))
        << error.toStdString();
    // Asked again while the file is still in the way: still waiting, once.
    EXPECT_EQ(pending.add(rec, &error), PendingHistory::AddResult::InMemoryOnly);
    EXPECT_EQ(pending.paths(), QStringList{rec});
    EXPECT_EQ(pending.flushInto(db, &error), 1);
    EXPECT_FALSE(error.isEmpty());  // the queue left behind could not be replaced either
    EXPECT_EQ(filepaths(db), QStringList{rec});
    EXPECT_TRUE(QFileInfo(queueFile()).isDir());  // left alone

    // Another row while the name is taken; then the name is free again and the path that was
    // only in memory reaches the file with the next save.
    const QString rec2 = recording(QStringLiteral("Rec 2.mp3"));
    EXPECT_EQ(pending.add(rec2, &error), PendingHistory::AddResult::InMemoryOnly);
    EXPECT_TRUE(PendingHistory(dataFolder).isEmpty());
    ASSERT_TRUE(QDir(queueFile()).removeRecursively());
    EXPECT_EQ(pending.add(rec2, &error), kSaved) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(PendingHistory(dataFolder).paths(), QStringList{rec2});

    // The same through a flush that cannot write a row (the database is locked): the queue is
    // still saved once it can be.
    const QString rec3 = recording(QStringLiteral("Rec 3.mp3"));
    ASSERT_TRUE(QFile::remove(queueFile()));
    ASSERT_TRUE(QDir().mkpath(queueFile()));
    EXPECT_EQ(pending.add(rec3, &error), PendingHistory::AddResult::InMemoryOnly);
    ASSERT_TRUE(QDir(queueFile()).removeRecursively());
    DatabaseLock lock;
    QString why;
    ASSERT_TRUE(lock.acquire(DatabaseLock::Holder::SecondConnection, dbPath,
                             QStringLiteral("BEGIN EXCLUSIVE"), &why))
        << why.toStdString();
    EXPECT_EQ(pending.flushInto(db, &error), 0);
    EXPECT_EQ(PendingHistory(dataFolder).paths(), (QStringList{rec2, rec3}));
    lock.release();
    EXPECT_EQ(pending.flushInto(db, &error), 2) << error.toStdString();
    EXPECT_EQ(filepaths(db), (QStringList{rec, rec2, rec3}));
    EXPECT_FALSE(QFileInfo::exists(queueFile()));
}

// Whatever add() accepts is read back whole at the next start: a path that would take the queue
// past kMaxEntries lines or kMaxFileBytes bytes is refused with a reason, and the queue and its
// file stay as they were. Both limits are met exactly, then passed by one.
TEST_F(PendingHistoryTest, AddRefusesWhatTheQueueCouldNotReadBack) {
    // A path of exactly `bytes` bytes of UTF-8, numbered.
    const auto pathOf = [](int bytes, int number) {
        const QString head = QStringLiteral("/q/");
        const QString tail = QStringLiteral(".mp3");
        return head +
               QStringLiteral("%1").arg(number, bytes - int(head.size() + tail.size()), 10,
                                        QLatin1Char('0')) +
               tail;
    };
    constexpr int kLongPath = 4000;  // 262 lines fit, and a path of 313 bytes fills the rest
    const int longLines = int(PendingHistory::kMaxFileBytes / (kLongPath + 1));
    const int leftOver = int(PendingHistory::kMaxFileBytes - qint64(longLines) * (kLongPath + 1));

    const struct {
        const char* what;
        QStringList before;  // already in the file
        QString last;        // fills the queue to its limit exactly
        qint64 fileBytes;    // the file then
        QString reason;      // the refusal of one more path
    } cases[] = {
        {"lines",
         [&] {
             QStringList paths;
             for (int i = 0; i < PendingHistory::kMaxEntries - 1; ++i) paths << pathOf(20, i);
             return paths;
         }(),
         pathOf(20, PendingHistory::kMaxEntries), PendingHistory::kMaxEntries * 21,
         QStringLiteral("%1 recordings").arg(PendingHistory::kMaxEntries)},
        {"bytes",
         [&] {
             QStringList paths;
             for (int i = 0; i < longLines; ++i) paths << pathOf(kLongPath, i);
             return paths;
         }(),
         pathOf(leftOver - 1, longLines), PendingHistory::kMaxFileBytes, QStringLiteral("bytes")},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = root + QStringLiteral("/cap-%1").arg(++round);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QLatin1Char('/') + PendingHistory::kFileName;
        ASSERT_TRUE(
            writeFile(file, (c.before.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()));

        PendingHistory pending(folder);
        ASSERT_EQ(pending.paths(), c.before);
        QString error;
        ASSERT_EQ(pending.add(c.last, &error), kSaved) << error.toStdString();
        const QStringList full = c.before + QStringList{c.last};
        const QByteArray saved = readFile(file);
        EXPECT_EQ(saved.size(), c.fileBytes);

        // One more, short or long, is refused; one already queued is not.
        for (const QString& more : {QStringLiteral("/q/x.mp3"), pathOf(kLongPath, 99999)}) {
            EXPECT_EQ(pending.add(more, &error), PendingHistory::AddResult::Refused);
            EXPECT_TRUE(error.contains(QStringLiteral("full"))) << error.toStdString();
            EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        }
        EXPECT_EQ(pending.add(c.before.first(), &error), kSaved) << error.toStdString();
        EXPECT_EQ(pending.paths(), full);
        EXPECT_EQ(readFile(file), saved);

        // Nothing the queue accepted is lost at the next start.
        EXPECT_EQ(PendingHistory(folder).paths(), full);
    }
}

}  // namespace
