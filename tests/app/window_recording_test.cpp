#include "WindowFixture.h"

#include "RecordingPath.h"
#include "RecoveryJournal.h"
#include "widgets/ActivityIndicator.h"
#include "widgets/Tag.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

class RecordingWindow : public WindowTest {
protected:
    QString dest = testenv::makeTempDir(QStringLiteral("dest"));

    TfrmVospaRecorder* openReady(int formatIndex = 0) {
        open();
        w->form().edtDestination->setText(dest);
        w->form().cmdformat->setCurrentIndex(formatIndex);
        dialogs.shown.clear();
        return w.get();
    }
    QString expectedPath(const QString& ext, const QString& suffix = QString()) const {
        return dest + QStringLiteral("/Rec 05 03 2024 14 07 09") + suffix + QLatin1Char('.') + ext;
    }
    int historyRows() { return int(dbRows().size()); }
    // Start as the user does, then waits for the take's answer (it runs, or a box said why not).
    void start() {
        w->form().btnrecord->click();
        EXPECT_TRUE(testenv::waitFor(
            [&] { return w->recordingControl()->phase() != RecordingController::Phase::Preparing; },
            10000));
        testenv::spin(20);
    }
    // Stop as the user does, then waits until the take is saved and the window idle again.
    void stop() {
        w->form().btnstop->click();
        EXPECT_TRUE(testenv::waitFor([&] { return !w->isRecording(); }, 10000));
        settle();
    }
    // Buttons, timer and indicator as one comparable state.
    std::tuple<bool, bool, bool, bool, bool, QString, int> state() const {
        return {w->form().btnrecord->isEnabled(), w->form().btnPause->isEnabled(),
                w->form().btnstop->isEnabled(),   w->tmrDur->isActive(),
                w->form().aiload->isActive(),     w->form().btnPause->text(),
                tagOf(w->form().btnPause)};
    }
    static std::tuple<bool, bool, bool, bool, bool, QString, int> idle() {
        return {true, false, false, false, false, QStringLiteral("Pause"), 0};
    }
};

struct FormatCase {
    int index;
    const char* ext;
    int code;
};

TEST_F(RecordingWindow, StartCallsTheEngineInOrderForEveryFormat) {
    const FormatCase cases[] = {{0, "mp3", 1}, {1, "ogg", 2}, {2, "flac", 5},
                                {3, "aac", 8}, {4, "wav", 3}, {5, "pcm", 4}};
    for (const auto& c : cases) {
        openReady(c.index);
        w->form().cmbDevice->setCurrentIndex(1);
        engines.recorder->calls.clear();
        start();
        const QString path = expectedPath(QString::fromLatin1(c.ext));
        // The input by the identity its item carries, not by its position.
        EXPECT_EQ(
            engines.recorder->calls,
            (QStringList{"SelectInputById(id:Mic B)",
                         "OpenSource(wavein://src=microphone;volume=100;,1000)",
                         QStringLiteral("SetOutputFile(%1,%2,0)").arg(path).arg(c.code), "Play"}))
            << c.ext;
        EXPECT_EQ(w->recFileName, path);
        EXPECT_EQ(w->form().lblFileInfo->text(),
                  QStringLiteral("Filename : Rec 05 03 2024 14 07 09.") + QLatin1String(c.ext));
        stop();
        QFile::remove(path);
        w.reset();
    }
}

TEST_F(RecordingWindow, StateTableThroughStartPauseResumeStop) {
    openReady();
    EXPECT_EQ(state(), idle());
    start();
    EXPECT_TRUE(w->isRecording());
    EXPECT_EQ(state(), std::make_tuple(false, true, true, true, true, QStringLiteral("Pause"), 0));
    w->form().btnPause->click();
    EXPECT_EQ(state(),
              std::make_tuple(false, true, true, false, false, QStringLiteral("Resume"), 1));
    w->form().btnPause->click();
    EXPECT_EQ(state(), std::make_tuple(false, true, true, true, true, QStringLiteral("Pause"), 0));
    EXPECT_EQ(engines.recorder->count(QStringLiteral("Pause")), 1);
    EXPECT_EQ(engines.recorder->count(QStringLiteral("Resume")), 1);
    // Stop while paused: while the take is saved nothing can be pressed and the window says
    // why; then the pause button is back in its first state.
    engines.recorder->finishAtOnce = false;
    w->form().btnPause->click();
    w->form().btnstop->click();
    EXPECT_TRUE(w->isSaving());
    EXPECT_FALSE(w->form().btnrecord->isEnabled());
    EXPECT_FALSE(w->form().btnPause->isEnabled());
    EXPECT_FALSE(w->form().btnstop->isEnabled());
    EXPECT_FALSE(w->tmrDur->isActive());
    EXPECT_FALSE(w->stbSaving->isHidden());
    EXPECT_EQ(w->stbSaving->text(), QStringLiteral("Saving the recording..."));
    EXPECT_FALSE(w->stbPanel0->isHidden()) << "the clock stays";
    testenv::spin(200);
    EXPECT_TRUE(w->isSaving()) << "saving is over only when the engine says so";
    engines.recorder->finishSaving();
    EXPECT_TRUE(testenv::waitFor([&] { return !w->isRecording(); }, 10000));
    settle();
    EXPECT_EQ(state(), idle());
    EXPECT_TRUE(w->stbSaving->isHidden());
    EXPECT_EQ(engines.recorder->calls.last(), QStringLiteral("Stop"));
    EXPECT_EQ(historyRows(), 1);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// The engine first, the button after: a Pause the engine refused leaves the window saying what
// the recording really does.
TEST_F(RecordingWindow, APauseTheEngineRefusedChangesNothing) {
    openReady();
    start();
    engines.recorder->failing = {QStringLiteral("Pause")};
    w->form().btnPause->click();
    EXPECT_EQ(state(), std::make_tuple(false, true, true, true, true, QStringLiteral("Pause"), 0));
    ASSERT_EQ(dialogs.ofKind(QStringLiteral("warning")).size(), 1);
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("could not be paused")));
    engines.recorder->failing.clear();
    w->form().btnPause->click();
    engines.recorder->failing = {QStringLiteral("Resume")};
    w->form().btnPause->click();
    EXPECT_EQ(state(),
              std::make_tuple(false, true, true, false, false, QStringLiteral("Resume"), 1));
    engines.recorder->failing.clear();
    stop();
}

// The duration is the time the file holds, not the timer's ticks: a stall of the program or of
// the sound server shows as time not recorded.
TEST_F(RecordingWindow, DurationCaptionShowsTheRecordedTime) {
    openReady();
    start();
    FakeEngine& engine = *engines.recorder;
    engine.frames = 65 * 44100;
    w->tmrDurTimer(w->tmrDur);
    EXPECT_EQ(w->form().lbldur->text(), QStringLiteral("Duration : 1:5"));
    // Ticks that bring no audio leave it where it is.
    for (int i = 0; i < 30; ++i) w->tmrDurTimer(w->tmrDur);
    EXPECT_EQ(w->form().lbldur->text(), QStringLiteral("Duration : 1:5"));
    engine.frames = 3600 * 44100 + 44099;
    w->tmrDurTimer(w->tmrDur);
    EXPECT_EQ(w->form().lbldur->text(), QStringLiteral("Duration : 60:0"));
    // At the end it shows the saved take's length.
    engine.outcome.framesWritten = 3601 * 44100;
    stop();
    EXPECT_EQ(w->form().lbldur->text(), QStringLiteral("Duration : 60:1"));
    // The next recording starts afresh.
    engine.frames = 44100;
    start();
    w->tmrDurTimer(w->tmrDur);
    EXPECT_EQ(w->form().lbldur->text(), QStringLiteral("Duration : 0:1"));
    stop();
}

struct PathCase {
    const char* destination;
    QDateTime when;
    const char* ext;
    const char* expected;
};

TEST(RecordingPath, ComposedFromFolderTimestampAndExtension) {
    const PathCase cases[] = {
        {"/home/u/Music", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), "mp3",
         "/home/u/Music/Rec 05 03 2024 14 07 09.mp3"},
        {"/home/u/Music", QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58)), "flac",
         "/home/u/Music/Rec 31 12 1999 23 59 58.flac"},
        {"/home/u/Music", QDateTime(QDate(2025, 1, 2), QTime(0, 0, 0)), "pcm",
         "/home/u/Music/Rec 02 01 2025 00 00 00.pcm"},
        // Typed with a trailing separator: both stay, as typed.
        {"/home/u/Music/", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), "wav",
         "/home/u/Music//Rec 05 03 2024 14 07 09.wav"},
        {"/", QDateTime(QDate(2024, 3, 5), QTime(9, 1, 2)), "ogg", "//Rec 05 03 2024 09 01 02.ogg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(composeRecordingPath(QString::fromUtf8(c.destination), c.when,
                                       QString::fromLatin1(c.ext)),
                  QString::fromUtf8(c.expected))
            << c.destination;
}

TEST(RecordingPath, FirstFreeNameCountsUpBeforeTheExtension) {
    QSet<QString> taken{QStringLiteral("/m/Rec 1.mp3"), QStringLiteral("/m/Rec 1 (2).mp3")};
    auto isTaken = [&](const QString& p) { return taken.contains(p); };
    EXPECT_EQ(firstFreeRecordingPath(QStringLiteral("/m/Rec 2.mp3"), isTaken),
              QStringLiteral("/m/Rec 2.mp3"));
    EXPECT_EQ(firstFreeRecordingPath(QStringLiteral("/m/Rec 1.mp3"), isTaken),
              QStringLiteral("/m/Rec 1 (3).mp3"));
    EXPECT_EQ(
        firstFreeRecordingPath(QStringLiteral("/m.d/Rec"),
                               [](const QString& p) { return p == QLatin1String("/m.d/Rec"); }),
        QStringLiteral("/m.d/Rec (2)"));
}

TEST_F(RecordingWindow, SecondRecordingInTheSameSecondGetsItsOwnName) {
    openReady();
    start();
    stop();
    start();
    stop();
    EXPECT_EQ(w->recFileName, expectedPath(QStringLiteral("mp3"), QStringLiteral(" (2)")));
    EXPECT_EQ(historyRows(), 2);
    // A name the history holds is skipped even when its file is gone.
    ASSERT_TRUE(QFile::remove(expectedPath(QStringLiteral("mp3"))));
    start();
    stop();
    EXPECT_EQ(w->recFileName, expectedPath(QStringLiteral("mp3"), QStringLiteral(" (3)")));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(RecordingWindow, EngineFailuresAtStartWarnAndLeaveNothingBehind) {
    for (const char* op : {"OpenSource", "SetOutputFile", "Play"}) {
        openReady();
        engines.recorder->failing = {QString::fromLatin1(op)};
        engines.recorder->writeFileOnPlay = false;
        start();
        settle();
        ASSERT_EQ(dialogs.shown.size(), 1) << op;
        EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("warning")) << op;
        EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("simulated fault"))) << op;
        EXPECT_FALSE(w->isRecording()) << op;
        EXPECT_EQ(state(), idle()) << op;
        EXPECT_TRUE(QDir(dest).entryList(QDir::Files).isEmpty()) << op;
        EXPECT_EQ(historyRows(), 0) << op;
        w.reset();
    }
}

TEST_F(RecordingWindow, StopWithoutAFileAddsNoRowAndSaysSo) {
    openReady();
    engines.recorder->writeFileOnPlay = false;  // the engine "records" but writes nothing
    start();
    stop();
    EXPECT_EQ(historyRows(), 0);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("could not be saved")));
}

TEST_F(RecordingWindow, MissingChoicesAreRefusedBeforeTheEngineIsTouched) {
    struct Case {
        const char* what;
        std::function<void(TfrmVospaRecorder*)> arrange;
        const char* message;
    };
    const Case cases[] = {
        {"empty destination",
         [](TfrmVospaRecorder* w) { w->form().edtDestination->setText(QString()); },
         "destination folder"},
        {"no format", [](TfrmVospaRecorder* w) { w->form().cmdformat->setCurrentIndex(-1); },
         "output format"},
    };
    for (const auto& c : cases) {
        openReady();
        engines.recorder->calls.clear();
        c.arrange(w.get());
        w->form().btnrecord->click();
        ASSERT_EQ(dialogs.shown.size(), 1) << c.what;
        EXPECT_TRUE(dialogs.shown[0].text.contains(QLatin1String(c.message))) << c.what;
        EXPECT_TRUE(engines.recorder->calls.isEmpty()) << c.what;
        EXPECT_EQ(state(), idle()) << c.what;
        w.reset();
    }
}

TEST_F(RecordingWindow, DestinationIsCreatedWhenMissingOrRefusedWhenItCannotBe) {
    openReady();
    const QString nested = dest + QStringLiteral("/new/sub");
    w->form().edtDestination->setText(nested);
    start();
    EXPECT_TRUE(w->isRecording());
    EXPECT_TRUE(w->recFileName.startsWith(nested + QLatin1Char('/')));
    stop();

    QFile blocker(dest + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    w->form().edtDestination->setText(dest + QStringLiteral("/file/sub"));
    dialogs.shown.clear();
    start();
    EXPECT_FALSE(w->isRecording());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("could not be created")));
}

TEST_F(RecordingWindow, EngineErrorEndsTheRecordingLikeStopAndNamesTheCause) {
    openReady();
    start();
    engines.recorder->raise(EngineErrorCode::DeviceLost,
                            QStringLiteral("The input device ToneMic vanished."));
    EXPECT_TRUE(testenv::waitFor([&] { return !w->isRecording(); }, 10000));
    settle();
    EXPECT_EQ(state(), idle());
    EXPECT_EQ(historyRows(), 1);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("ToneMic vanished")));
    // A late second report about the same recording changes nothing.
    engines.recorder->raise(EngineErrorCode::WriteFailed, QStringLiteral("late"));
    EXPECT_EQ(dialogs.shown.size(), 1);
}

TEST_F(RecordingWindow, ClosingDuringARecordingFinishesAndKeepsIt) {
    openReady();
    start();
    w->form().btnPause->click();
    const QString path = w->recFileName;
    // The close waits for the take to be saved, with the event loop running.
    engines.recorder->finishAtOnce = false;
    w->show();
    EXPECT_FALSE(w->close()) << "closed before the take was saved";
    EXPECT_TRUE(w->isSaving());
    EXPECT_TRUE(w->isVisible());
    engines.recorder->finishSaving();
    // Then it closes by itself.
    EXPECT_TRUE(testenv::waitFor([&] { return !w->isVisible(); }, 10000));
    w.reset();
    HistoryDb db;
    ASSERT_TRUE(db.open(dataDir + QStringLiteral("/records.db")));
    QList<HistoryRow> rows;
    ASSERT_TRUE(db.readAll(&rows));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].filepath, path);
    EXPECT_FALSE(RecoveryJournal(dataDir).pending().has_value());
}

TEST_F(RecordingWindow, OpenOutputFolderOnlyWhenItIsAnExistingFolder) {
    openReady();
    w->form().tsopenfolder->setChecked(true);
    start();
    stop();
    EXPECT_EQ(dialogs.texts(QStringLiteral("open")), QStringList{dest});

    // Edited during the recording to something that is no folder: nothing is opened.
    dialogs.shown.clear();
    start();
    w->form().edtDestination->setText(dest + QStringLiteral("/Rec 05 03 2024 14 07 09.mp3"));
    stop();
    EXPECT_TRUE(dialogs.texts(QStringLiteral("open")).isEmpty());
}

TEST_F(RecordingWindow, ACutOffRecordingIsRecoveredAtTheNextStart) {
    openReady(4);
    start();
    const QString path = w->recFileName;
    ASSERT_TRUE(RecoveryJournal(dataDir).pending().has_value());
    // The process dies here: no Stop, no close query. (A test cannot kill itself: the note is
    // taken over as a dead process's.)
    engines.recorder->calls.clear();
    engines.recorder->finishAtOnce = false;
    w.reset();
    ASSERT_TRUE(testenv::writeCutOffWav(path, 44100));
    open();
    settle();
    const auto info = dialogs.ofKind(QStringLiteral("information"));
    ASSERT_EQ(info.size(), 1);
    EXPECT_TRUE(info[0].text.contains(path));
    EXPECT_EQ(w->form().grpRecent->itemCount(), 1);
    EXPECT_EQ(w->form().grpRecent->itemCaption(0), QFileInfo(path).fileName());
    EXPECT_FALSE(RecoveryJournal(dataDir).pending().has_value());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(44);
    const quint32 dataSize = quint8(head[40]) | quint8(head[41]) << 8 | quint8(head[42]) << 16 |
                             quint32(quint8(head[43])) << 24;
    EXPECT_EQ(dataSize, 44100u * 4u) << "the wav header sizes were repaired";
    // Starting again finds nothing more to recover.
    w.reset();
    dialogs.shown.clear();
    open();
    settle();
    EXPECT_TRUE(dialogs.ofKind(QStringLiteral("information")).isEmpty());
}

struct DeviceCase {
    const char* what;
    QStringList devices;
    int keep;
    int expectedIndex;
    bool startEnabled;
};

TEST_F(RecordingWindow, DeviceListKeepsTheIndexOrFallsBackToTheFirst) {
    const DeviceCase cases[] = {
        {"two devices, none kept", {"A", "B"}, -1, 0, true},
        {"kept index 1", {"A", "B"}, 1, 1, true},
        {"kept index past the end", {"A", "B"}, 5, 0, true},
        {"duplicate names keep their places", {"Same", "Same", "Other"}, 1, 1, true},
        {"no devices", {}, 0, -1, false},
    };
    for (const auto& c : cases) {
        engines.recorderDevices = c.devices;
        QFile ini(dataDir + QStringLiteral("/Data.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[DEVICE]\nDevID=%1\n").arg(c.keep).toUtf8());
        ini.close();
        open();
        QStringList listed;
        for (int i = 0; i < w->form().cmbDevice->count(); ++i)
            listed << w->form().cmbDevice->itemText(i);
        EXPECT_EQ(listed, c.devices) << c.what;
        EXPECT_EQ(w->form().cmbDevice->currentIndex(), c.expectedIndex) << c.what;
        EXPECT_EQ(w->form().btnrecord->isEnabled(), c.startEnabled) << c.what;
        w.reset();
        QFile::remove(dataDir + QStringLiteral("/Data.ini"));
    }
}

// The list follows the system's; the chosen input is kept by what it is, never by its place, and
// Start is never enabled while a take runs.
TEST_F(RecordingWindow, RefreshKeepsTheChosenInputByIdentityAndNeverEnablesStartWhileRecording) {
    engines.recorderDevices = {"A", "B", "C"};
    openReady();
    w->form().cmbDevice->setCurrentIndex(1);
    EXPECT_EQ(w->chosenInputId(), QStringLiteral("id:B"));

    // A device came before it: B is still the one chosen, at its new place.
    engines.recorder->devices = {"New", "A", "B", "C"};
    w->form().btnrefresh->click();
    EXPECT_EQ(w->form().cmbDevice->currentText(), QStringLiteral("B"));
    EXPECT_EQ(w->form().cmbDevice->currentIndex(), 2);
    EXPECT_TRUE(w->form().btnrecord->isEnabled());

    // Other devices in its place: nothing is chosen rather than one the user did not choose.
    engines.recorder->devices = {"X", "Y", "Z"};
    w->form().btnrefresh->click();
    EXPECT_EQ(w->form().cmbDevice->itemText(1), QStringLiteral("Y"));
    EXPECT_EQ(w->form().cmbDevice->currentIndex(), -1);
    EXPECT_FALSE(w->form().btnrecord->isEnabled());
    EXPECT_TRUE(w->stbInput->isVisible() || !w->stbInput->isHidden());
    EXPECT_TRUE(w->stbInput->toolTip().contains(QStringLiteral("\"B\" is not connected")))
        << w->stbInput->toolTip().toStdString();

    // The user picks another: that one is chosen now.
    w->form().cmbDevice->setCurrentIndex(0);
    EXPECT_EQ(w->chosenInputId(), QStringLiteral("id:X"));
    EXPECT_TRUE(w->form().btnrecord->isEnabled());
    EXPECT_TRUE(w->stbInput->isHidden());

    start();
    w->form().btnrefresh->click();
    EXPECT_FALSE(w->form().btnrecord->isEnabled());
    stop();
    EXPECT_TRUE(w->form().btnrecord->isEnabled());

    engines.recorder->devices = {};
    w->form().btnrefresh->click();
    EXPECT_EQ(w->form().cmbDevice->count(), 0);
    EXPECT_EQ(w->form().cmbDevice->currentIndex(), -1);
    EXPECT_FALSE(w->form().btnrecord->isEnabled());
}

TEST_F(RecordingWindow, ALostInputIsNotReplacedAndIsChosenAgainWhenItIsBack) {
    engines.recorderDevices = {"Speakers monitor", "USB Mic"};
    openReady();
    w->form().cmbDevice->setCurrentIndex(1);
    start();
    ASSERT_TRUE(w->isRecording());
    // The USB microphone is pulled out mid-recording; the system says so.
    engines.recorder->devices = {"Speakers monitor"};
    engines.recorder->announceInputs();
    engines.recorder->raise(EngineErrorCode::DeviceLost,
                            QStringLiteral("The input device \"USB Mic\" was removed"));
    EXPECT_TRUE(testenv::waitFor([&] { return !w->isRecording(); }, 10000));
    settle();
    EXPECT_EQ(historyRows(), 1) << "the take up to the loss is kept";
    EXPECT_EQ(w->form().cmbDevice->count(), 1) << "the list follows the system's";
    EXPECT_EQ(w->form().cmbDevice->currentIndex(), -1) << "another input took the lost one's place";
    EXPECT_FALSE(w->form().btnrecord->isEnabled());
    EXPECT_TRUE(w->stbInput->toolTip().contains(QStringLiteral("\"USB Mic\" is not connected")));

    // Plugged in again: chosen again by itself, and Start records it.
    engines.recorder->devices = {"USB Mic", "Speakers monitor"};
    engines.recorder->announceInputs();
    EXPECT_EQ(w->form().cmbDevice->currentText(), QStringLiteral("USB Mic"));
    EXPECT_TRUE(w->form().btnrecord->isEnabled());
    EXPECT_TRUE(w->stbInput->isHidden());
    engines.recorder->calls.clear();
    start();
    EXPECT_EQ(engines.recorder->count(QStringLiteral("SelectInputById(id:USB Mic)")), 1);
    stop();

    // A list filled before a device vanished and not yet refilled: Start refuses rather than
    // record what sits at the chosen position now.
    engines.recorder->devices = {"Speakers monitor"};
    dialogs.shown.clear();
    engines.recorder->calls.clear();
    start();
    settle();
    EXPECT_FALSE(w->isRecording());
    EXPECT_EQ(engines.recorder->count(QStringLiteral("Play")), 0);
    ASSERT_EQ(dialogs.ofKind(QStringLiteral("warning")).size(), 1);
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("no longer available")));
    EXPECT_EQ(w->form().cmbDevice->count(), 1);
    EXPECT_EQ(w->form().cmbDevice->currentIndex(), -1);
}

// The list follows the system's while idle and while recording: the server gone (empty list, and
// why) and back (the chosen input again), a new default that comes first.
TEST_F(RecordingWindow, TheListFollowsTheSystemAndKeepsTheChoiceWhileTheServerIsAway) {
    engines.recorderDevices = {"Mic A", "Mic B"};
    openReady();
    w->form().cmbDevice->setCurrentIndex(1);
    FakeEngine& engine = *engines.recorder;

    engine.devices = {};
    engine.unavailableReason = QStringLiteral("No sound server is running");
    engine.announceInputs();
    EXPECT_EQ(w->form().cmbDevice->count(), 0);
    EXPECT_FALSE(w->form().btnrecord->isEnabled());
    EXPECT_EQ(w->stbInput->toolTip(), QStringLiteral("No sound server is running"));
    EXPECT_EQ(w->chosenInputId(), QStringLiteral("id:Mic B")) << "the choice is kept";

    engine.devices = {"Headset", "Mic A", "Mic B"};
    engine.unavailableReason.clear();
    engine.announceInputs();
    EXPECT_EQ(w->form().cmbDevice->count(), 3);
    EXPECT_EQ(w->form().cmbDevice->currentText(), QStringLiteral("Mic B"));
    EXPECT_TRUE(w->form().btnrecord->isEnabled());
    EXPECT_TRUE(w->stbInput->isHidden());

    start();
    engine.devices = {"Mic B", "Headset"};
    engine.announceInputs();
    EXPECT_EQ(w->form().cmbDevice->currentText(), QStringLiteral("Mic B"));
    EXPECT_FALSE(w->form().btnrecord->isEnabled()) << "Start while recording";
    stop();
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(RecordingWindow, ADeletedDestinationIsSaidAtOnceWithoutStoppingTheRecording) {
    openReady();
    start();
    ASSERT_TRUE(w->isRecording());
    ASSERT_TRUE(QDir(dest).removeRecursively());
    EXPECT_TRUE(testenv::waitFor(
        [&] { return !dialogs.ofKind(QStringLiteral("notice")).isEmpty(); }, 3000));
    EXPECT_TRUE(dialogs.ofKind(QStringLiteral("warning")).isEmpty()) << "nothing modal";
    EXPECT_TRUE(w->isRecording());
    EXPECT_TRUE(w->form().btnstop->isEnabled());
}

// A take from the microphone and the system audio at once names both in the status bar; when one
// of them goes the window says so once, in a box that does not wait and on the status bar, and
// the box at Stop tells what the take holds from then on.
TEST_F(RecordingWindow, ATakeOfTwoInputsNamesThemAndSaysOnceWhenOneGoes) {
    openReady();
    engines.recorder->inputs = QStringLiteral("Mic A and Monitor of Speakers");
    start();
    ASSERT_TRUE(w->isRecording());
    EXPECT_FALSE(w->stbInput->isHidden());
    EXPECT_EQ(w->stbInput->text(), QStringLiteral("Recording Mic A and Monitor of Speakers"));

    const QString told =
        QStringLiteral("The microphone was disconnected; system audio is still being recorded");
    emit engines.recorder->recordingPartLost(told);
    ASSERT_EQ(dialogs.ofKind(QStringLiteral("notice")).size(), 1);
    EXPECT_EQ(dialogs.ofKind(QStringLiteral("notice")).first().text, told);
    // The line is cut to the room the clock leaves; its tooltip holds all of it.
    EXPECT_EQ(w->stbInput->toolTip(), told);
    EXPECT_TRUE(told.startsWith(w->stbInput->text().chopped(1))) << qPrintable(w->stbInput->text());
    EXPECT_TRUE(w->isRecording()) << "the take goes on";

    engines.recorder->outcome.partLost = QStringLiteral(
        "The microphone was disconnected at 14:07 (the device was removed): from "
        "then on the recording holds system audio only.");
    dialogs.shown.clear();
    stop();
    ASSERT_EQ(dialogs.ofKind(QStringLiteral("warning")).size(), 1);
    EXPECT_TRUE(dialogs.ofKind(QStringLiteral("warning"))
                    .first()
                    .text.contains(engines.recorder->outcome.partLost));
    EXPECT_TRUE(w->stbInput->isHidden());
    EXPECT_EQ(historyRows(), 1);
}

}  // namespace
