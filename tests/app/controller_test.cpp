// The recording rules without any widget: the chosen input by identity, a name taken meanwhile,
// the in-progress note (written before the file, removed after the row) and its lock, recovery,
// the history row (added, queued while the database is locked, retried), and what the user is
// told when a take was rescued, lost audio or could not start. The controller answers through
// signals; the tests wait for them.

#include "DatabaseLock.h"
#include "Fakes.h"
#include "FileSystemCalls.h"
#include "HistoryService.h"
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

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <optional>

namespace {

// Upper bound for every wait on a controller answer, whether through signal spies or waitFor
// loops, so a controller that never answers fails the test after ten seconds instead of hanging
// it.
constexpr int kWaitMs = 10000;

// Each test gets its own temporary data and destination folders, a fake engine, and a history
// service with a controller over them. The controller answers through signals, so the helpers
// below wrap each call in a spy or callback and wait.
class Controller : public ::testing::Test {
protected:
    QString dataDir = testenv::makeTempDir(QStringLiteral("data"));
    QString dest = testenv::makeTempDir(QStringLiteral("dest"));
    // The database file that the history service opens. Tests delete it or lock it from a second
    // connection to make the history fresh or busy.
    QString dbPath = dataDir + QStringLiteral("/records.db");
    // The fake records each call it gets (calls, count) and lets a test inject devices, failures,
    // hooks and stop outcomes.
    FakeEngine engine;
    std::unique_ptr<HistoryService> history;
    std::unique_ptr<RecordingController> control;

    // The history is open by default. Tests that need it closed rebuild the pair with
    // makeController(false).
    void SetUp() override { makeController(true); }

    // The old controller was handed the old service's pointer, so it is dropped before that
    // service is replaced. With historyOpen false the service exists but is never opened, which is
    // how the history-off recovery case is built.
    void makeController(bool historyOpen) {
        control.reset();
        history = std::make_unique<HistoryService>(dataDir);
        if (historyOpen) {
            QString error;
            ASSERT_TRUE(history->open(dbPath, nullptr, &error)) << error.toStdString();
        }
        control = std::make_unique<RecordingController>(&engine, history.get(), dataDir);
    }

    // deviceIndex is the device's position in engine.devices when the request is built, and is -1
    // if the device is absent. The fixed moment makes the generated file name predictable, as the
    // name-clash test checks.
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

    // Asks for a take and waits for the controller's answer.
    StartResult start(const StartRequest& r) {
        // A refusal comes back synchronously through start's return value and its out-string. It
        // is turned into a result carrying only that warning, so callers handle both paths alike.
        QString refused;
        // The spy is attached before start() so that an answer emitted early is still caught.
        QSignalSpy started(control.get(), &RecordingController::started);
        if (!control->start(r, &refused)) {
            StartResult result;
            result.warning = refused;
            return result;
        }
        EXPECT_TRUE(started.wait(kWaitMs)) << "no answer to the start";
        // A default result stands in when no answer came, so the test fails on its checks instead
        // of indexing an empty spy.
        return started.isEmpty() ? StartResult{} : started.last()[0].value<StartResult>();
    }
    StartResult start() { return start(request()); }

    StopResult stop() {
        // As with start, the spy exists before stop() is called.
        QSignalSpy stopped(control.get(), &RecordingController::stopped);
        control->stop();
        EXPECT_TRUE(stopped.wait(kWaitMs)) << "no answer to the stop";
        return stopped.isEmpty() ? StopResult{} : stopped.last()[0].value<StopResult>();
    }

    // This takes any controller so a second copy sharing the data folder can be asked to recover,
    // not only the fixture's own.
    RecordingController::Recovery recover(RecordingController& c) {
        std::optional<RecordingController::Recovery> got;
        QObject::connect(&c, &RecordingController::recovered,
                         [&](const RecordingController::Recovery& r) { got = r; });
        c.recover();
        EXPECT_TRUE(testenv::waitFor([&] { return got.has_value(); }, kWaitMs));
        return got.value_or(RecordingController::Recovery{});
    }

    QList<HistoryRow> rows() {
        std::optional<HistoryRows> table;
        // The read goes through the asynchronous history service with the controller as context,
        // so the rows reflect what the service's own connection sees.
        history->readAll(control.get(), [&](HistoryRows t) { table = t; });
        EXPECT_TRUE(testenv::waitFor([&] { return table.has_value(); }, kWaitMs));
        return table ? table->rows : QList<HistoryRow>{};
    }

    // A fresh journal on the data folder reports whether a note is on disk, independent of any
    // controller's state.
    bool notePending() { return RecoveryJournal(dataDir).pending().has_value(); }
};

TEST_F(Controller, StartRecordsTheChosenInputByItsIdentityWhereverItNowSits) {
    // The list was filled with Mic A, Mic B; then a device was plugged in before them.
    const StartRequest r = request(QStringLiteral("Mic B"));
    // Mic B was at position 1 when the request was built. After the plug-in, position 1 holds Mic
    // A, so selecting by position would record the wrong input.
    engine.devices = {QStringLiteral("USB Mic"), QStringLiteral("Mic A"), QStringLiteral("Mic B")};
    const StartResult started = start(r);
    ASSERT_TRUE(started.ok) << started.warning.toStdString();
    EXPECT_EQ(engine.count(QStringLiteral("SelectInputById(id:Mic B)")), 1)
        << engine.calls.join(' ').toStdString();
    // Any call starting "SelectInput(" means a position was used. The by-id call does not match
    // this prefix.
    EXPECT_EQ(engine.count(QStringLiteral("SelectInput(")), 0) << "a position was used";
    stop();
}

TEST_F(Controller, StartRefusesAnInputThatIsGoneInsteadOfRecordingAnother) {
    const StartRequest r = request(QStringLiteral("Mic B"));
    // With a one-entry list, the stored position 1 is out of range, and no other device may be
    // chosen in Mic B's place.
    engine.devices = {QStringLiteral("Mic A")};  // Mic B unplugged; position 1 now means nothing
    const StartResult started = start(r);
    EXPECT_FALSE(started.ok);
    EXPECT_TRUE(started.deviceGone);
    EXPECT_TRUE(started.warning.contains(QStringLiteral("\"Mic B\" is no longer available")))
        << started.warning.toStdString();
    // Refusal must come before the engine starts writing and before the note stays behind.
    EXPECT_EQ(engine.count(QStringLiteral("Play")), 0);
    EXPECT_FALSE(control->isBusy());
    EXPECT_FALSE(notePending()) << "a take that never started left its note";
}

TEST_F(Controller, RequestsThatCannotBeRecordedAreRefusedAtOnce) {
    struct Case {
        const char* what;
        std::function<void(StartRequest&)> spoil;
        const char* says;
    };
    // Each case spoils exactly one field of an otherwise valid request and names a phrase the
    // warning must contain.
    const Case cases[] = {
        {"no format", [](StartRequest& r) { r.formatChosen = false; }, "output format"},
        {"no destination", [](StartRequest& r) { r.destination = QStringLiteral("  "); },
         "destination folder"},
        {"a path too long",
         [](StartRequest& r) { r.destination += QString(300, QLatin1Char('x')); }, "too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartRequest r = request();
        c.spoil(r);
        QString warning;
        EXPECT_FALSE(control->start(r, &warning));
        EXPECT_TRUE(warning.contains(QLatin1String(c.says))) << warning.toStdString();
        EXPECT_FALSE(control->isBusy());
    }
    // Checked once after all cases: none of the refusals reached the engine at all.
    EXPECT_TRUE(engine.calls.isEmpty()) << engine.calls.join(' ').toStdString();
}

// The note that lets a crash be recovered goes down before the file is made, and comes off only
// once the take's row is in the history: a crash at any moment between leaves either no file or
// a note that names it.
TEST_F(Controller, TheNoteIsWrittenBeforeTheFileAndRemovedAfterTheRow) {
    std::optional<bool> noteAtPlay;
    // The hook runs at the moment the engine begins writing, which is when the file comes into
    // being, and captures whether the note is already on disk.
    engine.onPlay = [&] { noteAtPlay = notePending(); };
    ASSERT_TRUE(start().ok);
    ASSERT_TRUE(noteAtPlay.has_value());
    EXPECT_TRUE(*noteAtPlay) << "the file was made before the note";
    // The note names the same file the controller is writing.
    EXPECT_EQ(RecoveryJournal(dataDir).pending()->path, control->currentPath());

    const StopResult stopped = stop();
    EXPECT_TRUE(stopped.saved);
    ASSERT_TRUE(stopped.table.valid);
    ASSERT_EQ(stopped.table.rows.size(), 1);
    // Stop answered only after the row was added, and by then the note has come off.
    EXPECT_FALSE(notePending());
}

TEST_F(Controller, TheNoteIsLockedForTheWholeRecordingAndRecoveryLeavesItAlone) {
    ASSERT_TRUE(start().ok);
    const QString path = control->currentPath();
    ASSERT_TRUE(notePending());

    // A second copy starting now must not take the running recording for a crashed one.
    FakeEngine other;
    // This stands in for a second copy: its own fake engine, but the same data folder and history,
    // so it meets the live note and its lock.
    RecordingController second(&other, history.get(), dataDir);
    const auto recovery = recover(second);
    EXPECT_FALSE(recovery.found);
    EXPECT_TRUE(notePending()) << "the live note was removed";
    EXPECT_TRUE(rows().isEmpty());

    const StopResult stopped = stop();
    EXPECT_TRUE(stopped.saved);
    EXPECT_TRUE(stopped.warning.isEmpty()) << stopped.warning.toStdString();
    ASSERT_EQ(rows().size(), 1) << "the first copy's Stop adds its own row";
    EXPECT_EQ(rows()[0].filepath, path);
    EXPECT_FALSE(notePending());
    // The lock file goes with the note once the take is saved.
    EXPECT_FALSE(QFile::exists(RecoveryJournal(dataDir).lockFileName()));
}

// Writes a note as a killed process leaves it: the note, and a lock file naming a process that
// no longer exists.
void leaveNoteOfADeadProcess(const QString& dataDir, const QString& path,
                             libZPlay::TStreamFormat format) {
    // The note holds the format number on one line and the file path on the next.
    RecoveryJournal journal(dataDir);
    QFile note(journal.fileName());
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write(QByteArray::number(int(format)) + '\n' + path.toUtf8() + '\n');
    QProcess ended;
    // The shell prints its own process id and exits. Once it has finished, the id names a process
    // that no longer exists.
    ended.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    ASSERT_TRUE(ended.waitForFinished());
    const QByteArray pid = ended.readAllStandardOutput().trimmed();
    QFile lock(journal.lockFileName());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // The lock names that dead process, so recovery should treat the note as orphaned.
    lock.write(pid + "\nvospa-recorder\n\n");
}

TEST_F(Controller, RecoveryTakesANoteWhoseOwnerDiedAndSaysWhatHappened) {
    struct Case {
        const char* what;
        bool historyOpen;
        bool validWav;
        const char* expected;
        int rows;
    };
    // Each case sets whether the history is open, whether the file is a readable wav, the phrase
    // expected in the message, and how many rows should result.
    const Case cases[] = {
        {"recovered and added", true, true, "has been recovered and added to Recent Records", 1},
        {"recovered, history off", false, true, "could not be added to Recent Records", 0},
        {"not repairable", true, false, "could not be repaired", 0},
    };
    // Each case writes its own numbered file so a take from an earlier case cannot be mistaken for
    // this one.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the database makes each case count rows from an empty history.
        QFile::remove(dbPath);
        const QString path = dest + QStringLiteral("/cut %1.wav").arg(++n);
        if (c.validWav) {
            ASSERT_TRUE(testenv::writeCutOffWav(path, 44100));
        } else {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("this is not a wav file at all, not even its header");
        }
        leaveNoteOfADeadProcess(dataDir, path, libZPlay::sfWav);
        // Rebuilding the controller makes recovery run as at program start, with the history open
        // or closed as the case says.
        makeController(c.historyOpen);
        const auto recovery = recover(*control);
        EXPECT_TRUE(recovery.found);
        EXPECT_TRUE(recovery.message.contains(QLatin1String(c.expected)))
            << recovery.message.toStdString();
        EXPECT_TRUE(recovery.message.contains(path)) << "the message says where the file is";
        // A valid table comes back only when a row was actually added.
        EXPECT_EQ(recovery.table.valid, c.rows > 0);
        // With the history never opened, there is nothing to read rows from.
        if (c.historyOpen) {
            EXPECT_EQ(rows().size(), c.rows);
        }
        EXPECT_FALSE(notePending());
        EXPECT_TRUE(QFile::exists(path)) << "recovery never deletes the take";
    }
}

TEST_F(Controller, ANoteThatCannotBeWrittenTurnsRecoveryOffWithAWarningButRecords) {
    // Something that is not a file sits where the note goes.
    ASSERT_TRUE(QDir().mkpath(RecoveryJournal(dataDir).fileName() + QStringLiteral("/x")));
    const StartResult started = start();
    EXPECT_TRUE(started.ok);
    EXPECT_TRUE(control->isRecording());
    EXPECT_TRUE(started.warning.contains(QStringLiteral("Crash recovery is off")))
        << started.warning.toStdString();
    EXPECT_TRUE(stop().saved);
    EXPECT_EQ(rows().size(), 1);
}

// Another copy of the program (another user, another data folder) takes the name between our
// look and the file's creation: the take goes to the next free name, and the other file is never
// touched.
TEST_F(Controller, ANameTakenMeanwhileGoesToTheNextFreeName) {
    const QByteArray theirs("the other copy's recording");
    // On the first Play only, another writer fills the chosen file and the engine reports that the
    // file already existed. The controller must then try again under a new name, which is the
    // second Play.
    engine.onPlay = [&] {
        if (engine.count(QStringLiteral("Play")) != 1) return;
        QFile other(engine.output);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write(theirs);
        engine.startFileExisted = true;
    };
    QSignalSpy started(control.get(), &RecordingController::started);
    QString refused;
    ASSERT_TRUE(control->start(request(), &refused)) << refused.toStdString();
    ASSERT_TRUE(
        testenv::waitFor([&] { return engine.count(QStringLiteral("Play")) == 2; }, kWaitMs));
    ASSERT_TRUE(testenv::waitFor([&] { return !started.isEmpty(); }, kWaitMs));
    const StartResult result = started.last()[0].value<StartResult>();
    ASSERT_TRUE(result.ok) << result.warning.toStdString();
    // The clash moves the take from the plain name to the same name with " (2)" appended.
    EXPECT_TRUE(result.path.endsWith(QStringLiteral("Rec 05 03 2024 14 07 09 (2).wav")))
        << result.path.toStdString();
    EXPECT_EQ(RecoveryJournal(dataDir).pending()->path, result.path) << "the note names the take";
    EXPECT_TRUE(stop().saved);
    // The other copy's file still holds exactly its own bytes, so the retry did not overwrite or
    // truncate it.
    QFile other(dest + QStringLiteral("/Rec 05 03 2024 14 07 09.wav"));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), theirs);
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0].filepath, result.path);
}

TEST_F(Controller, AStartTheEngineCannotMakeIsReportedAndLeavesNothingBehind) {
    // The engine accepts the start but fails once it tries to open the input. The failure arrives
    // later through the stopped signal, not as a refusal.
    engine.startFailure =
        QStringLiteral("Cannot record from \"Mic B\": the sound server does not answer");
    QSignalSpy stopped(control.get(), &RecordingController::stopped);
    ASSERT_TRUE(start().ok) << "the engine took the take";
    ASSERT_TRUE(stopped.wait(kWaitMs));
    const StopResult result = stopped.last()[0].value<StopResult>();
    // Such a stop says the take never started and nothing was saved, and the engine's reason is
    // passed on in the warning.
    EXPECT_FALSE(result.started);
    EXPECT_FALSE(result.saved);
    EXPECT_TRUE(result.warning.contains(QStringLiteral("could not be started")))
        << result.warning.toStdString();
    EXPECT_TRUE(result.warning.contains(QStringLiteral("does not answer")));
    EXPECT_FALSE(control->isBusy());
    EXPECT_FALSE(notePending());
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(Controller, StopBeforeTheTakeRunsCallsItOff) {
    QString refused;
    QSignalSpy stopped(control.get(), &RecordingController::stopped);
    ASSERT_TRUE(control->start(request(), &refused));
    // Stop comes straight after start, before preparation finishes. The take is called off without
    // a warning, and the engine never receives a Play.
    control->stop();  // while the folder and the note are still being made ready
    ASSERT_TRUE(stopped.wait(kWaitMs));
    EXPECT_FALSE(stopped.last()[0].value<StopResult>().started);
    EXPECT_TRUE(stopped.last()[0].value<StopResult>().warning.isEmpty());
    EXPECT_EQ(engine.count(QStringLiteral("Play")), 0);
    EXPECT_FALSE(control->isBusy());
    EXPECT_FALSE(notePending());
}

TEST_F(Controller, ALockedHistoryQueuesTheRowAndAddsItWhenFreeOrAtTheNextStart) {
    ASSERT_TRUE(start().ok);
    const QString path = control->currentPath();
    {
        DatabaseLock lock;
        QString why;
        // An exclusive transaction on a second connection blocks all writes until the lock leaves
        // scope at the end of this block.
        ASSERT_TRUE(lock.acquire(DatabaseLock::Holder::SecondConnection, dbPath,
                                 QStringLiteral("BEGIN EXCLUSIVE"), &why))
            << why.toStdString();
        const StopResult stopped = stop();
        EXPECT_TRUE(stopped.saved);
        // Saving the file still succeeds. Only the row is deferred.
        EXPECT_FALSE(stopped.table.valid) << "no row was added";
        EXPECT_TRUE(stopped.warning.contains(QStringLiteral("as soon as it can be written")))
            << stopped.warning.toStdString();
        // The note comes off once the row waits in the queue on disk, not before.
        EXPECT_EQ(PendingHistory(dataDir).paths(), QStringList{path});
        EXPECT_FALSE(notePending());
    }
    // A program started now (after a crash, say) adds the row with its recovery.
    makeController(true);
    const auto recovery = recover(*control);
    EXPECT_FALSE(recovery.found);
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0].filepath, path);
    EXPECT_TRUE(PendingHistory(dataDir).paths().isEmpty());
}

TEST_F(Controller, AQueuedRowIsRetriedWhileTheProgramRuns) {
    // With a 100 ms retry interval, the 300 ms spin below lets about three retries meet the lock
    // and fail quietly, without emitting historyChanged.
    control->setPendingRetryInterval(100);
    ASSERT_TRUE(start().ok);
    QSignalSpy changed(control.get(), &RecordingController::historyChanged);
    {
        DatabaseLock lock;
        QString why;
        ASSERT_TRUE(lock.acquire(DatabaseLock::Holder::SecondConnection, dbPath,
                                 QStringLiteral("BEGIN EXCLUSIVE"), &why));
        stop();
        testenv::spin(300);  // retries meet the lock
        EXPECT_TRUE(changed.isEmpty());
    }
    // Once the lock is released at the end of the block, the next retry adds the row and
    // historyChanged carries the new table.
    ASSERT_TRUE(changed.wait(kWaitMs));
    const HistoryRows table = changed.last()[0].value<HistoryRows>();
    ASSERT_TRUE(table.valid);
    EXPECT_EQ(table.rows.size(), 1);
}

TEST_F(Controller, StopSaysWhereARescuedTakeIsAndHowMuchSoundWasLostAndWhen) {
    ASSERT_TRUE(start().ok);
    const QString rescued = dataDir + QStringLiteral("/Rec 05 03 2024 14 07 09.wav");
    // The file is moved into the data folder to mimic the engine rescuing the take there, and the
    // outcome is made to report that.
    QFile(engine.output).rename(rescued);
    engine.outcome.path = rescued;
    engine.outcome.rescued = true;
    // 44100·2 + 22050 = 110250 frames. At 44100 frames per second that is the "2.5 seconds"
    // expected below.
    engine.outcome.framesDropped = 44100 * 2 + 22050;
    engine.outcome.framesLost = 44100 * 36;
    // Two losses of 30 s and 6 s add up to the 36.0 s total. The warning names each loss by hour
    // and minute: 14:09 and 14:12.
    engine.outcome.lost = {{QDateTime(QDate(2024, 3, 5), QTime(14, 9, 30)), 44100 * 30},
                           {QDateTime(QDate(2024, 3, 5), QTime(14, 12, 1)), 44100 * 6}};
    const StopResult stopped = stop();
    EXPECT_TRUE(stopped.saved);
    EXPECT_EQ(stopped.path, rescued);
    EXPECT_TRUE(stopped.warning.contains(QStringLiteral("saved as \"%1\"").arg(rescued)))
        << stopped.warning.toStdString();
    EXPECT_TRUE(stopped.warning.contains(QStringLiteral("2.5 seconds of sound were lost")));
    EXPECT_TRUE(
        stopped.warning.contains(QStringLiteral("36.0 seconds of sound were lost at 14:09 and "
                                                "14:12")))
        << stopped.warning.toStdString();
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0].filepath, rescued) << "the row points where the file really is";
    EXPECT_EQ(engine.rescueFolder, dataDir);
}

TEST_F(Controller, ADeletedDestinationIsReportedOnceWhileRecording) {
    ASSERT_TRUE(start().ok);
    QSignalSpy lost(control.get(), &RecordingController::outputFolderLost);
    // At least one check passes while the folder still exists, and it must stay silent.
    testenv::spin(RecordingController::kOutputCheckMs + 300);
    EXPECT_TRUE(lost.isEmpty());
    ASSERT_TRUE(QDir(dest).removeRecursively());
    EXPECT_TRUE(lost.wait(RecordingController::kOutputCheckMs * 3));
    // Two further intervals pass after the first report, yet exactly one signal is allowed: the
    // loss is reported once, and recording continues.
    testenv::spin(RecordingController::kOutputCheckMs * 2);
    EXPECT_EQ(lost.size(), 1);
    EXPECT_TRUE(lost[0][0].toString().contains(QStringLiteral("goes on")));
    EXPECT_TRUE(control->isRecording());
    stop();
}

// A look at the folder that fails for another reason than "no such file" (no permission, a stale
// network handle) is no sign that it vanished.
TEST_F(Controller, AFolderThatCannotBeLookedAtIsNotTakenForGone) {
    // The value is static so the lambda can read it without capturing anything.
    static int failWith = 0;
    fscalls::setStatFunction([](const char*, struct stat*) {
        errno = failWith;
        return -1;
    });
    // The real stat call is put back even when an ASSERT leaves the test early.
    struct Restore {
        ~Restore() { fscalls::setStatFunction(nullptr); }
    } restore;
    // For each of these errors, two or more checks fail with that error, yet no loss may be
    // reported.
    for (const int error : {EACCES, ESTALE, EIO}) {
        SCOPED_TRACE(error);
        failWith = error;
        ASSERT_TRUE(start().ok);
        QSignalSpy lost(control.get(), &RecordingController::outputFolderLost);
        testenv::spin(RecordingController::kOutputCheckMs * 2 + 300);
        EXPECT_TRUE(lost.isEmpty());
        stop();
    }
    // Only "no such file" counts as the folder being gone, so this time the signal must come
    // within three intervals.
    failWith = ENOENT;
    ASSERT_TRUE(start().ok);
    QSignalSpy lost(control.get(), &RecordingController::outputFolderLost);
    EXPECT_TRUE(lost.wait(RecordingController::kOutputCheckMs * 3));
    stop();
}

}  // namespace
