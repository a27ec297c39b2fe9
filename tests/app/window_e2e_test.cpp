/*
 * Runs the window on the real engine against the test sound server, and checks what lands on disk:
 * decoded audio, rows in records.db, Data.ini and the recovery journal. Some tests drive the
 * window directly through the EndToEnd fixture's openReal, startTake and stopTake. Others start
 * window_record_child as a separate process, stop it with signals and follow it through its stdout
 * report lines, read with nextLine. Child and window share dataDir, so a window opened after a
 * killed child finds that child's pending journal.
 */
#include "AudioProbe.h"
#include "RecoveryJournal.h"
#include "WindowFixture.h"
#include "sound_server_util.h"
#include "widgets/LevelMeter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>

#include <csignal>

namespace {

// The real window on the real engine and the test sound server.
class EndToEnd : public WindowTest {
protected:
    QString dest = testenv::makeTempDir(QStringLiteral("dest"));

    // Each test is gated by VOSPA_REQUIRE_SOUND_SERVER before it runs.
    void SetUp() override { VOSPA_REQUIRE_SOUND_SERVER(); }

    TfrmVospaRecorder* openReal(int formatIndex) {
        WindowServices s = services();
        // The fixture's engine and clock are replaced by the real ones, so names come from the
        // current time.
        s.createEngine = [] { return CreateEngine(); };
        s.now = [] { return QDateTime::currentDateTime(); };
        w = std::make_unique<TfrmVospaRecorder>(std::move(s));
        w->form().edtDestination->setText(dest);
        w->form().cmdformat->setCurrentIndex(formatIndex);
        // The engine hears of the inputs in the background.
        EXPECT_TRUE(testenv::waitFor(
            [&] { return w->form().cmbDevice->findText(QStringLiteral("ToneMic")) >= 0; }, 5000));
        w->form().cmbDevice->setCurrentIndex(
            w->form().cmbDevice->findText(QStringLiteral("ToneMic")));
        EXPECT_EQ(w->form().cmbDevice->currentText(), QStringLiteral("ToneMic"));
        settle();
        return w.get();
    }
    // Start, and wait until the take runs; false (with the box's text) when it did not start.
    bool startTake() {
        w->form().btnrecord->click();
        // Ends as soon as the take either reaches the Recording phase or stops again, as after a
        // failed start. A timeout also yields false.
        if (!testenv::waitFor(
                [&] {
                    return !w->isRecording() ||
                           w->recordingControl()->phase() == RecordingController::Phase::Recording;
                },
                10000))
            return false;
        return w->isRecording();
    }
    // Stop, and wait until the take is saved.
    void stopTake() {
        w->form().btnstop->click();
        EXPECT_TRUE(testenv::waitFor([&] { return !w->isRecording(); }, 15000));
        settle();
    }
    QList<HistoryRow> rows() {
        QList<HistoryRow> out;
        // Opens records.db afresh on each call, so rows written by a child process are seen too.
        HistoryDb db;
        EXPECT_TRUE(db.open(dataDir + QStringLiteral("/records.db")));
        EXPECT_TRUE(db.readAll(&out));
        return out;
    }
};

TEST_F(EndToEnd, StartPauseResumeStopGivesThreeSecondsOfToneInTheHistory) {
    openReal(0);
    ASSERT_TRUE(startTake()) << (dialogs.shown.isEmpty() ? ""
                                                         : dialogs.shown[0].text.toStdString());
    // Two seconds recorded, one second paused, one more recorded: about three seconds should be in
    // the file.
    testenv::spin(2000);
    w->form().btnPause->click();
    testenv::spin(1000);
    w->form().btnPause->click();
    testenv::spin(1000);
    stopTake();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown[0].text.toStdString();
    const DecodedAudio audio = decodeAudioFile(w->recFileName);
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    EXPECT_TRUE(testenv::lengthOfRun(audio.durationSeconds(), 3.0));
    // The duration shown is the file's.
    EXPECT_EQ(w->form().lbldur->text(),
              QStringLiteral("Duration : 0:%1").arg(int(audio.durationSeconds())));
    EXPECT_NEAR(dominantFrequency(audio.mono, audio.sampleRate), 440.0, 3.0);
    // No gap longer than 0.1 seconds, so the pause left no silence at its seam.
    EXPECT_LT(longestSilence(audio.mono, audio.sampleRate), 0.1);
    const auto history = rows();
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].filepath, w->recFileName);
    ASSERT_EQ(w->form().grpRecent->itemCount(), 1);
    EXPECT_EQ(w->form().grpRecent->itemCaption(0), QFileInfo(w->recFileName).fileName());
}

TEST_F(EndToEnd, ClosingDuringARecordingKeepsACompleteFile) {
    // Format index 2, the same index the later child test uses for flac.
    openReal(2);
    ASSERT_TRUE(startTake());
    testenv::spin(1500);
    const QString path = w->recFileName;
    // Closing mid-take must still leave a decodable file of about 1.5 seconds and one history row.
    closeWindow();
    const DecodedAudio audio = decodeAudioFile(path);
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    EXPECT_TRUE(testenv::lengthOfRun(audio.durationSeconds(), 1.5));
    const auto history = rows();
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].filepath, path);
}

// The child's next report line that starts with `prefix`, the ones before it skipped; empty when
// none comes in time or the child ends.
QString nextLine(QProcess& child, const QString& prefix, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    // Reads every complete line that is already buffered, skipping those without the prefix, and
    // polls for more in 100 ms steps. It gives up once the child has ended and its buffered lines
    // are used up.
    while (t.elapsed() < ms) {
        while (child.canReadLine()) {
            const QString line = QString::fromUtf8(child.readLine()).trimmed();
            if (line.startsWith(prefix)) return line;
        }
        if (child.state() == QProcess::NotRunning) break;
        child.waitForReadyRead(100);
    }
    return {};
}

// Starts window_record_child recording into `format`; returns the recording's path.
QString startChild(QProcess& child, const QString& dataDir, const QString& dest, int format) {
    child.start(QStringLiteral(VOSPA_RECORD_CHILD), {dataDir, dest, QString::number(format)});
    if (!child.waitForStarted()) return {};
    // "recording " is 10 characters, so mid(10) leaves the path; an empty line yields an empty
    // path.
    return nextLine(child, QStringLiteral("recording ")).mid(10);
}

TEST_F(EndToEnd, TerminationSignalsCloseTheWindowTheNormalWay) {
    // Each signal must give a normal exit with code 0, no pending journal, a written Data.ini, a
    // complete file of about 1.5 seconds, and the take in the history.
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        QProcess child;
        const QString path = startChild(child, dataDir, dest, 0);
        ASSERT_FALSE(path.isEmpty()) << child.readAllStandardError().toStdString();
        QThread::msleep(1500);
        ::kill(pid_t(child.processId()), sig);
        ASSERT_TRUE(child.waitForFinished(10000)) << sig;
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << sig;
        EXPECT_EQ(child.exitCode(), 0) << sig;
        EXPECT_FALSE(RecoveryJournal(dataDir).pending().has_value()) << sig;
        EXPECT_TRUE(QFile::exists(dataDir + QStringLiteral("/Data.ini"))) << sig;
        const DecodedAudio audio = decodeAudioFile(path);
        ASSERT_TRUE(audio.ok) << audio.error.toStdString();
        EXPECT_TRUE(testenv::lengthOfRun(audio.durationSeconds(), 1.5)) << sig;
        bool inHistory = false;
        for (const auto& row : rows()) inHistory |= row.filepath == path;
        EXPECT_TRUE(inHistory) << sig;
        QThread::sleep(1);  // the next recording must not get the same second's name
    }
}

TEST_F(EndToEnd, ARecordingKilledWithItsProcessIsRecoveredAtTheNextStart) {
    // SIGKILL gives the child no chance to finish, so its journal stays pending until the next
    // window opens.
    for (int format : {0, 4}) {  // mp3, and wav whose header needs the repair
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QStringLiteral(VOSPA_RECORD_CHILD), {dataDir, dest, QString::number(format)});
        ASSERT_TRUE(child.waitForStarted());
        const QString line = nextLine(child, QStringLiteral("recording "));
        ASSERT_FALSE(line.isEmpty()) << child.readAllStandardError().toStdString();
        const QString path = line.mid(10);
        QThread::msleep(3000);
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();
        ASSERT_TRUE(RecoveryJournal(dataDir).pending().has_value());

        dialogs.shown.clear();
        // Opening the window finds the journal: exactly one information box naming the path, the
        // take listed, and a file that decodes to more than 1.7 of the 3 seconds recorded.
        openReal(0);
        ASSERT_TRUE(testenv::waitFor(
            [&] { return !dialogs.texts(QStringLiteral("information")).isEmpty(); }, 10000));
        const auto info = dialogs.texts(QStringLiteral("information"));
        ASSERT_EQ(info.size(), 1) << format;
        EXPECT_TRUE(info[0].contains(path));
        bool listed = false;
        for (int i = 0; i < w->form().grpRecent->itemCount(); ++i)
            listed |= w->form().grpRecent->itemCaption(i) == QFileInfo(path).fileName();
        EXPECT_TRUE(listed) << format;
        const DecodedAudio audio = decodeAudioFile(path);
        ASSERT_TRUE(audio.ok) << audio.error.toStdString();
        EXPECT_GT(audio.durationSeconds(), 1.7) << format;
        EXPECT_NEAR(dominantFrequency(audio.mono, audio.sampleRate), 440.0, 3.0);
        // Closes the window before the next format's child starts.
        w.reset();
    }
}

TEST_F(EndToEnd, AWindowStartedDuringAnotherProcesssRecordingLeavesItAlone) {
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QStringLiteral(VOSPA_RECORD_CHILD), {dataDir, dest, QStringLiteral("4")});  // wav
    ASSERT_TRUE(child.waitForStarted());
    const QString line = nextLine(child, QStringLiteral("recording "));
    ASSERT_FALSE(line.isEmpty()) << child.readAllStandardError().toStdString();
    const QString path = line.mid(10);
    QThread::msleep(1500);

    // The child is still alive, so its journal must stay pending with no box and no history row.
    openReal(0);
    settle();
    EXPECT_TRUE(dialogs.ofKind(QStringLiteral("information")).isEmpty())
        << "a live recording is not a crashed one";
    EXPECT_EQ(w->form().grpRecent->itemCount(), 0);
    EXPECT_TRUE(RecoveryJournal(dataDir).pending().has_value());
    w.reset();

    ::kill(pid_t(child.processId()), SIGTERM);
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitCode(), 0);
    const QByteArray childErrors = child.readAllStandardError();
    // The child must exit cleanly, with no "warning:" on its stderr after the other window came
    // and went.
    EXPECT_FALSE(childErrors.contains("warning:")) << childErrors.toStdString();
    const auto saved = rows();
    ASSERT_EQ(saved.size(), 1) << "the recording process adds its own row";
    EXPECT_EQ(saved[0].filepath, path);
    const DecodedAudio audio = decodeAudioFile(path);
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    EXPECT_GT(audio.durationSeconds(), 1.4);
}

TEST_F(EndToEnd, ASilentInputIsNamedAfterFiveSecondsWhileTheRecordingGoesOn) {
    openReal(0);
    const int silent = w->form().cmbDevice->findText(QStringLiteral("Silence"));
    ASSERT_GE(silent, 0) << "the test server's silent source is not listed";
    w->form().cmbDevice->setCurrentIndex(silent);
    ASSERT_TRUE(startTake());
    // Silent for 3 seconds: no warning yet. The warning must then appear within 4 more seconds,
    // bracketing the five-second threshold.
    testenv::spin(3000);
    // isVisibleTo is used because the window itself is never shown.
    EXPECT_FALSE(w->stbSilence->isVisibleTo(w.get()));
    EXPECT_TRUE(testenv::waitFor([&] { return w->stbSilence->isVisibleTo(w.get()); }, 4000));
    EXPECT_TRUE(w->stbSilence->text().contains(QStringLiteral("Silence")));
    EXPECT_TRUE(w->isRecording());
    stopTake();
    EXPECT_FALSE(w->stbSilence->isVisibleTo(w.get()));
}

TEST_F(EndToEnd, TheMeterFollowsTheRealInput) {
    openReal(0);
    ASSERT_TRUE(startTake());
    // The test tone is a 440 Hz sine at about -6 dBFS.
    EXPECT_TRUE(testenv::waitFor([&] { return w->lvlMeter->levelDb(0) > -12.0; }, 2000))
        << w->lvlMeter->levelDb(0);
    EXPECT_LT(w->lvlMeter->levelDb(0), -3.0);
    EXPECT_FALSE(w->lvlMeter->clipLit(0));
    // Six seconds is past the five-second silence threshold, so a live tone must raise no warning.
    testenv::spin(6000);
    EXPECT_FALSE(w->stbSilence->isVisibleTo(w.get())) << "a live input raises no warning";
    stopTake();
}

// The sound server crashes and comes back: the window's list refills by itself, the chosen input
// is chosen again and Start is back, without anyone pressing Refresh; the choice survives the
// close. The real window and engine in a child process.
TEST_F(EndToEnd, AfterTheSoundServerCameBackTheListRefillsAndTheChoiceIsKept) {
    PrivateServer server;
    ASSERT_TRUE(server.found()) << "PULSE_SERVER is not a private server of the test scripts";
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(VOSPA_RECORD_CHILD),
                {dataDir, dest, QStringLiteral("0"), QStringLiteral("idle")});
    ASSERT_TRUE(child.waitForStarted());
    // Kills the child on any early return; it is dismissed once the child has ended by itself.
    auto end = qScopeGuard([&] {
        child.kill();
        child.waitForFinished();
    });
    // The next report of the list that says `what`, the others skipped.
    auto listSays = [&](const QString& what, int ms) {
        // Each nextLine call gets the full timeout, so the total wait can exceed ms when other
        // device lines keep coming.
        for (QString line; !(line = nextLine(child, QStringLiteral("devices "), ms)).isEmpty();)
            if (line.contains(what)) return true;
        return false;
    };
    ASSERT_TRUE(listSays(QStringLiteral(" selected ToneMic start 1"), 10000));
    bool serverUp = true;
    // Restarts the server if the test leaves while it is down, so later tests still have it.
    auto restore = qScopeGuard([&] {
        if (!serverUp) server.start();
    });
    ASSERT_TRUE(server.kill());
    serverUp = false;
    EXPECT_TRUE(listSays(QStringLiteral("devices 0 selected - start 0"), 10000))
        << "the list did not follow the server away";
    ASSERT_TRUE(server.start());
    serverUp = true;
    EXPECT_TRUE(listSays(QStringLiteral(" selected ToneMic start 1"), 15000))
        << "the list did not come back by itself";
    ::kill(pid_t(child.processId()), SIGTERM);
    ASSERT_TRUE(child.waitForFinished(10000));
    end.dismiss();
    EXPECT_EQ(child.exitCode(), 0);
    QFile ini(dataDir + QStringLiteral("/Data.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The chosen input survived the close as DevKey=mic.
    EXPECT_TRUE(ini.readAll().contains("DevKey=mic"));
}

// A choice made in the window is on disk right away: killing the process (a crash, a power cut)
// does not take it with it.
TEST_F(EndToEnd, ChoicesMadeInTheWindowSurviveItsKill) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child chooses flac and this destination, as a user would on the Settings page.
    child.start(QStringLiteral(VOSPA_RECORD_CHILD),
                {dataDir, dest, QStringLiteral("2"), QStringLiteral("idle")});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_FALSE(nextLine(child, QStringLiteral("devices ")).isEmpty());
    const QString iniPath = dataDir + QStringLiteral("/Data.ini");
    // Reads the whole file on each call, or an empty array when the file cannot be opened.
    auto saved = [&] {
        QFile ini(iniPath);
        if (!ini.open(QIODevice::ReadOnly)) return QByteArray();
        return ini.readAll();
    };
    // Polls until all three choices are written, before the kill can take anything with it.
    EXPECT_TRUE(testenv::waitFor(
        [&] {
            const QByteArray text = saved();
            return text.contains("Output=2") && text.contains("DevKey=mic") &&
                   text.contains("Destination=" + dest.toUtf8());
        },
        5000))
        << saved().toStdString();
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished();
    EXPECT_TRUE(saved().contains("Output=2")) << saved().toStdString();
    // The -1 default means a missing key fails the comparison instead of passing.
    EXPECT_EQ(Settings(iniPath).ReadInteger(QStringLiteral("FORMAT"), QStringLiteral("Output"), -1),
              2);
}

}  // namespace
