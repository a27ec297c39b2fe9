// Using the window by hand: the recording keys, names for assistive technology, the input level
// meter and the warning that nothing has been heard.

#include "WindowFixture.h"

#include "widgets/Announcer.h"
#include "widgets/LevelMeter.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

namespace {

// Tests here need a destination folder and a shown, active window, because keyboard shortcuts only
// reach the active window.
class KeysWindow : public WindowTest {
protected:
    // Each test gets its own new temporary folder as the recording destination.
    QString dest = testenv::makeTempDir(QStringLiteral("dest"));

    // The destination is set after open(), so recordings land in dest. EXPECT is used instead of
    // ASSERT because a fatal assertion cannot sit in a function that returns a value.
    TfrmVospaRecorder* openShown() {
        open();
        w->form().edtDestination->setText(dest);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w.get();
    }
    // Every key is sent with Ctrl held, so press(Qt::Key_R) means Ctrl+R.
    void press(int key) { QTest::keyClick(w.get(), Qt::Key(key), Qt::ControlModifier); }
};

TEST_F(KeysWindow, CtrlRPAndSActAsTheButtonsAndOnlyWhenTheyAreEnabled) {
    openShown();
    // Idle: Pause and Stop are disabled, so their keys do nothing.
    press(Qt::Key_P);
    press(Qt::Key_S);
    EXPECT_EQ(engines.recorder->count(QStringLiteral("Pause")), 0);
    EXPECT_EQ(engines.recorder->count(QStringLiteral("Stop")), 0);

    // Ctrl+R marks the window as recording at once, but the engine's Play arrives later, hence the
    // wait of up to ten seconds.
    press(Qt::Key_R);
    ASSERT_TRUE(w->isRecording());
    ASSERT_TRUE(testenv::waitFor(
        [&] { return engines.recorder->count(QStringLiteral("Play")) == 1; }, 10000));
    press(Qt::Key_R);  // Start is disabled while recording
    // Spinning the event loop for 50 ms gives a second Play time to appear if the disabled button
    // had fired.
    testenv::spin(50);
    EXPECT_EQ(engines.recorder->count(QStringLiteral("Play")), 1);

    // Ctrl+P toggles: the first press pauses and relabels the button Resume, the second resumes
    // and restores Pause.
    press(Qt::Key_P);
    EXPECT_EQ(w->form().btnPause->text(), QStringLiteral("Resume"));
    EXPECT_EQ(engines.recorder->count(QStringLiteral("Pause")), 1);
    press(Qt::Key_P);
    EXPECT_EQ(w->form().btnPause->text(), QStringLiteral("Pause"));
    EXPECT_EQ(engines.recorder->count(QStringLiteral("Resume")), 1);

    press(Qt::Key_S);
    ASSERT_TRUE(testenv::waitFor([&] { return !w->isRecording(); }, 10000));
    settle();
    EXPECT_TRUE(QFile::exists(w->recFileName));
    // Stopping by key must also add the recording to the gallery.
    EXPECT_EQ(w->form().grpRecent->itemCount(), 1) << "Stop by key saves like the button";

    // Each button's tooltip must name its shortcut.
    for (auto [button, key] :
         {std::pair{w->form().btnrecord, "Ctrl+R"}, std::pair{w->form().btnPause, "Ctrl+P"},
          std::pair{w->form().btnstop, "Ctrl+S"}})
        EXPECT_TRUE(button->toolTip().contains(QLatin1String(key))) << key;
}

TEST_F(KeysWindow, EveryControlHasAnAccessibleName) {
    openShown();
    QStringList unnamed;
    // Each tab is made current in turn because widgets on hidden pages are not visible, and the
    // loop skips controls that are not visible.
    for (int page = 0; page < w->form().cxPageControl2->count(); ++page) {
        w->form().cxPageControl2->setCurrentIndex(page);
        const auto widgets = w->findChildren<QWidget*>();
        for (QWidget* c : widgets) {
            // Counted as controls: buttons, combo boxes, spin boxes, free-standing line edits,
            // level meters and the four named widgets.
            const bool control =
                qobject_cast<QAbstractButton*>(c) || qobject_cast<QComboBox*>(c) ||
                qobject_cast<QAbstractSpinBox*>(c) ||
                // A combo box's or spin box's own text field is part of it.
                (qobject_cast<QLineEdit*>(c) && !qobject_cast<QComboBox*>(c->parent()) &&
                 !qobject_cast<QAbstractSpinBox*>(c->parent())) ||
                qobject_cast<LevelMeter*>(c) || c == w->form().lblFileInfo ||
                c == w->form().lbldur || c == w->form().bvgcRecent || c == w->form().tsopenfolder;
            if (!control || !c->isVisible()) continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
            // A visible control with no accessible interface or a blank name is listed by class
            // and object name, so the failure message shows them all.
            if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
                unnamed << c->metaObject()->className() + QStringLiteral(" ") + c->objectName();
        }
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QStringLiteral(", ")).toStdString();
    // The device selector must also carry a non-empty accessible description.
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(w->form().cmbDevice)
                     ->text(QAccessible::Description)
                     .isEmpty());
}

TEST_F(KeysWindow, TheMeterShowsTheEnginesPeaksOnlyWhileRecording) {
    openShown();
    // btnMore's geometry is kept so that, after the meter has run, the test can show the layout
    // has not moved.
    const QRect layoutBefore = w->form().btnMore->geometry();
    EXPECT_FALSE(w->lvlMeter->isShowingLevels());
    // Peaks are linear per channel: 0.5 gives 20·log10(0.5) ≈ -6.02 dB, and 1.0 gives 0 dB, which
    // lights the clip mark on channel 1 only.
    engines.recorder->setPeaks(0.5f, 1.0f);
    testenv::spin(200);
    EXPECT_FALSE(w->lvlMeter->isShowingLevels()) << "idle shows no level";

    w->form().btnrecord->click();
    ASSERT_TRUE(testenv::waitFor([&] { return w->lvlMeter->isShowingLevels(); }, 1000));
    EXPECT_NEAR(w->lvlMeter->levelDb(0), -6.02, 0.05);
    EXPECT_NEAR(w->lvlMeter->levelDb(1), 0.0, 0.05);
    EXPECT_TRUE(w->lvlMeter->clipLit(1));
    EXPECT_FALSE(w->lvlMeter->clipLit(0));

    engines.recorder->setPeaks(0.1f, 0.1f);
    testenv::spin(150);
    // 0.1 gives -20 dB at once, while the held peak stays at -6.02 from the earlier reading.
    EXPECT_NEAR(w->lvlMeter->levelDb(0), -20.0, 0.05);
    EXPECT_NEAR(w->lvlMeter->heldPeakDb(0), -6.02, 0.05) << "the peak is held";
    EXPECT_TRUE(w->lvlMeter->clipLit(1)) << "the clip mark stays lit for a second";

    w->form().btnPause->click();
    EXPECT_FALSE(w->lvlMeter->isShowingLevels()) << "paused shows no level";
    w->form().btnPause->click();
    // Resuming waits up to a second because levels only return on a later meter update.
    EXPECT_TRUE(testenv::waitFor([&] { return w->lvlMeter->isShowingLevels(); }, 1000));
    w->form().btnstop->click();
    EXPECT_FALSE(w->lvlMeter->isShowingLevels());
    EXPECT_EQ(w->form().btnMore->geometry(), layoutBefore);
    EXPECT_FALSE(w->lvlMeter->geometry().intersects(w->form().btnMore->geometry()));
    // The meter must lie wholly inside gbMain.
    EXPECT_TRUE(w->form().gbMain->rect().contains(w->lvlMeter->geometry()));
}

TEST_F(KeysWindow, FiveSilentSecondsWarnWithoutStoppingAndSoundClearsTheWarning) {
    // The fake clock lets advanceClock() step time, so the five-second threshold is probed at 4 s
    // and again at 5.1 s.
    useFakeClock = true;
    openShown();
    engines.recorder->setPeaks(0.0f, 0.0005f);  // about -66 dBFS: nothing a microphone would give
    w->form().btnrecord->click();
    ASSERT_TRUE(w->isRecording());
    advanceClock(4000);
    EXPECT_FALSE(w->stbSilence->isVisible()) << "too early";
    advanceClock(1100);
    ASSERT_TRUE(w->stbSilence->isVisible());
    EXPECT_TRUE(w->stbSilence->text().contains(w->form().cmbDevice->currentText()));
    // A screen reader hears it as it appears.
    EXPECT_EQ(w->stbAnnounce->lastAnnouncement(),
              QStringLiteral("No sound from \"%1\": muted or wrong input?")
                  .arg(w->form().cmbDevice->currentText()));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << "the warning is not a box";
    EXPECT_TRUE(w->isRecording());

    // 0.2 (about -14 dB) counts as sound and hides the warning within 50 ms; after that, even ten
    // seconds of zero raise nothing.
    engines.recorder->setPeaks(0.2f, 0.2f);
    advanceClock(50);
    EXPECT_FALSE(w->stbSilence->isVisible());
    engines.recorder->setPeaks(0.0f, 0.0f);
    advanceClock(10000);
    EXPECT_FALSE(w->stbSilence->isVisible()) << "once sound was heard the watch is over";
    w->form().btnstop->click();
}

TEST_F(KeysWindow, PausedTimeDoesNotCountAsSilence) {
    useFakeClock = true;
    openShown();
    engines.recorder->setPeaks(0.0f, 0.0f);
    w->form().btnrecord->click();
    // Three silent seconds before Pause plus one after resuming make about four, under the
    // threshold; the next 1.1 s crosses it.
    advanceClock(3000);
    w->form().btnPause->click();
    clockMs += 30000;  // paused: the level timer does not run
    w->form().btnPause->click();
    advanceClock(1000);
    EXPECT_FALSE(w->stbSilence->isVisible()) << "about 4 s recorded so far";
    advanceClock(1100);
    EXPECT_TRUE(w->stbSilence->isVisible());
    w->form().btnstop->click();
    EXPECT_FALSE(w->stbSilence->isVisible()) << "Stop clears the warning";
}

}  // namespace
