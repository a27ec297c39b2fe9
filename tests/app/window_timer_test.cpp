// The timer on the Settings page: a take that ends by itself at its set length, and one that
// starts by itself at a set time, on the window's own clock (the test's).
#include "WindowFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QTimeEdit>

namespace {

// Adds a per-test destination directory and a reader for the saved settings file to the window
// fixture.
class TimerWindow : public WindowTest {
protected:
    QString dest = testenv::makeTempDir(QStringLiteral("dest"));

    // Clears the dialogs seen while opening, so later checks on dialogs.shown count only what the
    // test itself caused.
    TfrmVospaRecorder* openReady() {
        open();
        w->form().edtDestination->setText(dest);
        dialogs.shown.clear();
        return w.get();
    }
    QByteArray readIni() const {
        QFile f(dataDir + QStringLiteral("/Data.ini"));
        // Gives empty bytes when Data.ini cannot be opened, so the contains() checks then fail
        // instead of erroring.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(TimerWindow, StopAfterEndsTheTakeAtItsRecordedLengthPausesLeftOut) {
    openReady();
    w->form().chkStopAfter->setChecked(true);
    w->form().edtStopAfter->setTime(QTime(0, 2));  // two minutes
    w->form().btnrecord->click();
    ASSERT_TRUE(testenv::waitFor(
        [&] { return w->recordingControl()->phase() == RecordingController::Phase::Recording; },
        10000));
    // The test sets the fake recorder's frame count directly: 44100 frames per second × 60 is one
    // recorded minute.
    engines.recorder->frames = 44100 * 60;
    w->form().btnPause->click();
    // A long pause: the clock runs on, the recorded time does not.
    testenv::spin(300);
    EXPECT_TRUE(w->isRecording());
    w->form().btnPause->click();
    // 44100 × 119 is one second short of the 2:00 limit, so the window must still be recording.
    engines.recorder->frames = 44100 * 119;
    testenv::spin(200);
    EXPECT_TRUE(w->isRecording()) << "stopped before its length";
    // Runs the duration timer's handler by hand so lbldur shows the limit now rather than on its
    // next tick.
    w->tmrDurTimer(w->tmrDur);
    EXPECT_TRUE(w->form().lbldur->text().endsWith(QStringLiteral(" / 2:00")))
        << w->form().lbldur->text().toStdString();
    // 44100 × 120 is exactly two minutes of frames, which reaches the limit.
    engines.recorder->frames = 44100 * 120;
    ASSERT_TRUE(testenv::waitFor([&] { return !w->isRecording(); }, 5000));
    settle();
    EXPECT_EQ(engines.recorder->count(QStringLiteral("Stop")), 1);
    EXPECT_EQ(dbRows().size(), 1) << "saved as by a click on Stop";
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // The limit is stored in seconds: two minutes gives 120.
    EXPECT_TRUE(readIni().contains("StopAfter=120")) << readIni().toStdString();
}

TEST_F(TimerWindow, StartAtStartsOnceAtItsTimeAndSaysItBefore) {
    openReady();  // the window's clock shows 14:07:09
    w->form().chkStartAt->setChecked(true);
    w->form().edtStartAt->setTime(QTime(14, 8));
    settle();
    EXPECT_TRUE(!w->stbTimer->isHidden());
    EXPECT_EQ(w->stbTimer->text(), QStringLiteral("Recording starts at 14:08"));
    EXPECT_TRUE(readIni().contains("StartAt=14:08")) << readIni().toStdString();
    // Spinning does not move the window's clock, which only the test advances, so it stays before
    // 14:08 and nothing starts.
    testenv::spin(1200);
    EXPECT_FALSE(w->isRecording());
    // 14:07:09 plus 55 seconds is 14:08:04, just past the set start time.
    clock = clock.addSecs(55);  // 14:08:04
    ASSERT_TRUE(testenv::waitFor(
        [&] { return w->recordingControl()->phase() == RecordingController::Phase::Recording; },
        3000));
    EXPECT_EQ(engines.recorder->count(QStringLiteral("Play")), 1);
    EXPECT_FALSE(!w->stbTimer->isHidden());
    EXPECT_FALSE(w->form().chkStartAt->isChecked()) << "used once";
    w->form().btnstop->click();
    ASSERT_TRUE(testenv::waitFor([&] { return !w->isRecording(); }, 5000));
    settle();
    // A start time that was used is saved as an empty value; either line ending is accepted.
    EXPECT_TRUE(readIni().contains("StartAt=\n") || readIni().contains("StartAt=\r\n"))
        << readIni().toStdString();
    // A second wait shows the start does not repeat: Play stays at one call.
    testenv::spin(1200);
    EXPECT_EQ(engines.recorder->count(QStringLiteral("Play")), 1);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(TimerWindow, AStartTheComputerSleptThroughIsMissedAndSaid) {
    openReady();
    w->form().chkStartAt->setChecked(true);
    w->form().edtStartAt->setTime(QTime(14, 30));
    // One jump of three hours from 14:07 to 17:07 passes 14:30 unseen, which must bring a notice
    // instead of a late start.
    clock = clock.addSecs(3 * 3600);  // woke at 17:07
    ASSERT_TRUE(testenv::waitFor([&] { return !dialogs.shown.isEmpty(); }, 3000));
    EXPECT_EQ(engines.recorder->count(QStringLiteral("Play")), 0);
    ASSERT_EQ(dialogs.texts(QStringLiteral("notice")).size(), 1);
    EXPECT_TRUE(dialogs.texts(QStringLiteral("notice"))[0].contains(QStringLiteral("14:30")));
    EXPECT_FALSE(!w->stbTimer->isHidden());
    EXPECT_FALSE(w->form().chkStartAt->isChecked());
}

TEST_F(TimerWindow, TheTimerIsReadBackFromTheSettingsFile) {
    QFile f(dataDir + QStringLiteral("/Data.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 5400 seconds must show as 1:30 in the stop-after field.
    f.write("[TIMER]\nStopAfter=5400\nStartAt=06:45\n");
    f.close();
    open();
    EXPECT_TRUE(w->form().chkStopAfter->isChecked());
    EXPECT_EQ(w->form().edtStopAfter->time(), QTime(1, 30));
    EXPECT_TRUE(w->form().chkStartAt->isChecked());
    EXPECT_EQ(w->form().edtStartAt->time(), QTime(6, 45));
    EXPECT_EQ(w->stbTimer->text(), QStringLiteral("Recording starts at 06:45"));
    // Destroys the window so the next open() reads the rewritten file.
    w.reset();
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Empty values must leave both boxes unchecked, the stop-after time disabled and the status
    // text hidden.
    f.write("[TIMER]\nStopAfter=\nStartAt=\n");
    f.close();
    open();
    EXPECT_FALSE(w->form().chkStopAfter->isChecked());
    EXPECT_FALSE(w->form().edtStopAfter->isEnabled());
    EXPECT_FALSE(w->form().chkStartAt->isChecked());
    EXPECT_FALSE(!w->stbTimer->isHidden());
}

}  // namespace
