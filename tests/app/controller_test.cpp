// The recording rules without any widget: device identity at Start, the in-progress note and its
// lock, recovery, the history row (added, queued while the database is locked), and what the
// user is told when a take was rescued or lost audio.

#include "Fakes.h"
#include "HistoryDb.h"
#include "PendingHistory.h"
#include "RecordingController.h"
#include "RecordingFormats.h"
#include "RecoveryJournal.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

class Controller : public ::testing::Test {
protected:
    QString dataDir = testenv::makeTempDir(QStringLiteral("data"));
    QString dest = testenv::makeTempDir(QStringLiteral("dest"));
    FakeEngine engine;
    HistoryDb history;
    std::unique_ptr<RecordingController> control;

    void SetUp() override {
        ASSERT_TRUE(history.open(dataDir + QStringLiteral("/records.db")));
        makeController();
    }

    void makeController() {
        control = std::make_unique<RecordingController>(&engine, &history, dataDir);
        control->setHistoryAvailable(true);
    }

    StartRequest request(const QString& device = QStringLiteral("Mic B"),
                         libZPlay::TStreamFormat format = libZPlay::sfWav) {
        StartRequest r;
        r.destination = dest;
        r.extension = extensionForFormat(format);
        r.format = format;
        r.formatChosen = true;
        r.deviceName = device;
        r.deviceId = QStringLiteral("id:") + device;
        r.deviceIndex = int(engine.devices.indexOf(device));
        r.when = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
        return r;
    }

    QList<HistoryRow> rows() {
        QList<HistoryRow> out;
        EXPECT_TRUE(history.readAll(&out));
        return out;
    }
};

TEST_F(Controller, StartRecordsTheDeviceTheListNamedWhereverItNowSits) {
    // The list was filled with Mic A, Mic B; then a device was plugged in before them.
    const StartRequest r = request(QStringLiteral("Mic B"));
    engine.devices = {QStringLiteral("USB Mic"), QStringLiteral("Mic A"), QStringLiteral("Mic B")};
    const StartResult started = control->start(r);
    ASSERT_TRUE(started.ok) << started.warning.toStdString();
    EXPECT_EQ(engine.count(QStringLiteral("SelectInput(2)")), 1)
        << engine.calls.join(' ').toStdString();
    control->stop();
}

TEST_F(Controller, StartRefusesAnInputThatIsGoneInsteadOfRecordingAnother) {
    const StartRequest r = request(QStringLiteral("Mic B"));
    engine.devices = {QStringLiteral("Mic A")};  // Mic B unplugged; position 1 now means nothing
    const StartResult started = control->start(r);
    EXPECT_FALSE(started.ok);
    EXPECT_TRUE(started.deviceGone);
    EXPECT_TRUE(started.warning.contains(QStringLiteral("\"Mic B\" is no longer available")));
    EXPECT_EQ(engine.count(QStringLiteral("SelectInput")), 0);
    EXPECT_EQ(engine.count(QStringLiteral("Play")), 0);
    EXPECT_FALSE(control->isRecording());
}

TEST_F(Controller, TheNoteIsLockedForTheWholeRecordingAndRecoveryLeavesItAlone) {
    ASSERT_TRUE(control->start(request()).ok);
    const QString path = control->currentPath();
    ASSERT_TRUE(RecoveryJournal(dataDir).pending().has_value());

    // A second copy starting now must not take the running recording for a crashed one.
    FakeEngine other;
    RecordingController second(&other, &history, dataDir);
    const auto recovery = second.recover();
    EXPECT_FALSE(recovery.found);
    EXPECT_TRUE(RecoveryJournal(dataDir).pending().has_value()) << "the live note was removed";
    EXPECT_TRUE(rows().isEmpty());

    const StopResult stopped = control->stop();
    EXPECT_TRUE(stopped.saved);
    EXPECT_TRUE(stopped.warning.isEmpty()) << stopped.warning.toStdString();
    ASSERT_EQ(rows().size(), 1) << "the first copy's Stop adds its own row";
    EXPECT_EQ(rows()[0].filepath, path);
    EXPECT_FALSE(RecoveryJournal(dataDir).pending().has_value());
    EXPECT_FALSE(QFile::exists(RecoveryJournal(dataDir).lockFileName()));
}

// Writes a note as a killed process leaves it: the note, and a lock file naming a process that
// no longer exists.
void leaveNoteOfADeadProcess(const QString& dataDir, const QString& path,
                             libZPlay::TStreamFormat format) {
    RecoveryJournal journal(dataDir);
    QFile note(journal.fileName());
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write(QByteArray::number(int(format)) + '\n' + path.toUtf8() + '\n');
    // The lock file names a process that has ended.
    QProcess ended;
    ended.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    ASSERT_TRUE(ended.waitForFinished());
    const QByteArray pid = ended.readAllStandardOutput().trimmed();
    QFile lock(journal.lockFileName());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(pid + "\nvospa-recorder\n\n");
}

TEST_F(Controller, RecoveryTakesANoteWhoseOwnerDiedAndSaysWhatHappened) {
    struct Case {
        const char* what;
        bool historyAvailable;
        bool validWav;
        const char* expected;
        int rows;
    };
    const Case cases[] = {
        {"recovered and added", true, true, "has been recovered and added to Recent Records", 1},
        {"recovered, history off", false, true, "could not be added to Recent Records", 0},
        {"not repairable", true, false, "could not be repaired", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dest + QStringLiteral("/cut %1.wav").arg(++n);
        if (c.validWav) {
            ASSERT_TRUE(testenv::writeCutOffWav(path, 44100));
        } else {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("this is not a wav file at all, not even its header");
        }
        leaveNoteOfADeadProcess(dataDir, path, libZPlay::sfWav);
        history.clear();
        makeController();
        control->setHistoryAvailable(c.historyAvailable);
        const auto recovery = control->recover();
        EXPECT_TRUE(recovery.found);
        EXPECT_TRUE(recovery.message.contains(QLatin1String(c.expected)))
            << recovery.message.toStdString();
        EXPECT_TRUE(recovery.message.contains(path)) << "the message says where the file is";
        EXPECT_EQ(rows().size(), c.rows);
        EXPECT_FALSE(RecoveryJournal(dataDir).pending().has_value());
        EXPECT_TRUE(QFile::exists(path)) << "recovery never deletes the take";
    }
}

TEST_F(Controller, ANoteThatCannotBeWrittenTurnsRecoveryOffWithAWarningButRecords) {
    // Something that is not a file sits where the note goes.
    ASSERT_TRUE(QDir().mkpath(RecoveryJournal(dataDir).fileName() + QStringLiteral("/x")));
    const StartResult started = control->start(request());
    EXPECT_TRUE(started.ok);
    EXPECT_TRUE(control->isRecording());
    EXPECT_TRUE(started.warning.contains(QStringLiteral("Crash recovery is off")))
        << started.warning.toStdString();
    EXPECT_TRUE(control->stop().saved);
    EXPECT_EQ(rows().size(), 1);
}

// Holds records.db locked the way another program would (sqlite3 in a transaction).
class DatabaseLock {
public:
    explicit DatabaseLock(const QString& path) {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
        m_db.setDatabaseName(path);
        locked = m_db.open() && QSqlQuery(m_db).exec(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    void release() {
        if (!m_db.isOpen()) return;
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
        m_db.close();
    }
    ~DatabaseLock() {
        release();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("locker"));
    }
    bool locked = false;

private:
    QSqlDatabase m_db;
};

TEST_F(Controller, ALockedHistoryQueuesTheRowAndAddsItWhenFreeOrAtTheNextStart) {
    ASSERT_TRUE(control->start(request()).ok);
    const QString path = control->currentPath();
    {
        DatabaseLock lock(dataDir + QStringLiteral("/records.db"));
        ASSERT_TRUE(lock.locked);
        QElapsedTimer clock;
        clock.start();
        const StopResult stopped = control->stop();
        EXPECT_LT(clock.elapsed(), 2000) << "Stop must not wait seconds on a locked database";
        EXPECT_TRUE(stopped.saved);
        EXPECT_FALSE(stopped.historyChanged);
        EXPECT_TRUE(stopped.warning.contains(QStringLiteral("as soon as it can be written")))
            << stopped.warning.toStdString();
        EXPECT_TRUE(control->hasPendingHistory());
        EXPECT_FALSE(control->flushPendingHistory()) << "still locked";
    }
    // The queue is on disk: a program started now (after a crash, say) adds the row.
    control.reset();
    EXPECT_EQ(PendingHistory(dataDir).paths(), QStringList{path});
    makeController();
    EXPECT_TRUE(control->flushPendingHistory());
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0].filepath, path);
    EXPECT_FALSE(control->hasPendingHistory());
}

TEST_F(Controller, AQueuedRowIsRetriedWhileTheProgramRuns) {
    ASSERT_TRUE(control->start(request()).ok);
    QSignalSpy changed(control.get(), &RecordingController::historyChanged);
    {
        DatabaseLock lock(dataDir + QStringLiteral("/records.db"));
        ASSERT_TRUE(lock.locked);
        control->stop();
    }
    EXPECT_TRUE(testenv::waitFor([&] { return !changed.isEmpty(); },
                                 RecordingController::kPendingRetryMs + 3000));
    EXPECT_EQ(rows().size(), 1);
}

TEST_F(Controller, StopSaysWhereARescuedTakeIsAndHowMuchSoundWasLost) {
    ASSERT_TRUE(control->start(request()).ok);
    const QString rescued = dataDir + QStringLiteral("/Rec 05 03 2024 14 07 09.wav");
    QFile(engine.output).rename(rescued);
    engine.outcome.path = rescued;
    engine.outcome.rescued = true;
    engine.outcome.framesDropped = 44100 * 2 + 22050;
    const StopResult stopped = control->stop();
    EXPECT_TRUE(stopped.saved);
    EXPECT_EQ(stopped.path, rescued);
    EXPECT_TRUE(stopped.warning.contains(QStringLiteral("saved as \"%1\"").arg(rescued)))
        << stopped.warning.toStdString();
    EXPECT_TRUE(stopped.warning.contains(QStringLiteral("2.5 seconds of sound were lost")));
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0].filepath, rescued) << "the row points where the file really is";
    EXPECT_EQ(engine.rescueFolder, dataDir);
}

TEST_F(Controller, ADeletedDestinationIsReportedOnceWhileRecording) {
    ASSERT_TRUE(control->start(request()).ok);
    QSignalSpy lost(control.get(), &RecordingController::outputFolderLost);
    testenv::spin(RecordingController::kOutputCheckMs + 300);
    EXPECT_TRUE(lost.isEmpty());
    ASSERT_TRUE(QDir(dest).removeRecursively());
    EXPECT_TRUE(
        testenv::waitFor([&] { return !lost.isEmpty(); }, RecordingController::kOutputCheckMs * 3));
    testenv::spin(RecordingController::kOutputCheckMs * 2);
    EXPECT_EQ(lost.size(), 1);
    EXPECT_TRUE(lost[0][0].toString().contains(QStringLiteral("goes on")));
    EXPECT_TRUE(control->isRecording());
    control->stop();
}

}  // namespace
