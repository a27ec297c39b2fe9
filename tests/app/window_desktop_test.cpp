// The window seen from the rest of the desktop: its tray icon and menu, the notice when a take
// ends while the user works elsewhere, and what rests while the window is out of sight.
#include "WindowFixture.h"

#include "RecorderTray.h"
#include "widgets/Tag.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimeEdit>

namespace {

// Fixture for tray and notice tests. openReady leaves the window unshown, which the notice test
// relies on as "the user works elsewhere".
class DesktopWindow : public WindowTest {
protected:
    QString dest = testenv::makeTempDir(QStringLiteral("dest"));

    TfrmVospaRecorder* openReady() {
        open();
        w->form().edtDestination->setText(dest);
        dialogs.shown.clear();
        return w.get();
    }
    // Opens the tray's menu and clicks `action` in it, as the user does.
    void clickInMenu(QAction* action) {
        // The popup position is arbitrary; only the action's rectangle inside the menu matters for
        // the click.
        QMenu* menu = w->tray()->menu();
        menu->popup(QPoint(10, 10));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        // A click on a disabled action would do nothing silently, so the state is asserted first
        // and the failure names the action.
        ASSERT_TRUE(action->isEnabled()) << action->text().toStdString() << " is disabled";
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        // The menu closes after a click; waiting for that keeps the next popup from finding it
        // still open.
        EXPECT_TRUE(testenv::waitFor([&] { return !menu->isVisible(); }, 2000));
    }
    // What the menu offers when it opens: Start, Pause/Resume and Stop enabled, and the second
    // one's caption.
    std::tuple<bool, bool, bool, QString> offered() {
        // The states are read while the menu is open, as a user would see them, then the menu is
        // hidden again.
        QMenu* menu = w->tray()->menu();
        menu->popup(QPoint(10, 10));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        std::tuple<bool, bool, bool, QString> result{
            w->tray()->startAction()->isEnabled(), w->tray()->pauseAction()->isEnabled(),
            w->tray()->stopAction()->isEnabled(), w->tray()->pauseAction()->text()};
        menu->hide();
        return result;
    }
    QString toolTip() const { return w->tray()->trayIcon()->toolTip(); }
};

TEST_F(DesktopWindow, TrayMenuRecordsPausesAndStopsAsTheButtonsDo) {
    // Must be set before openReady, otherwise w->tray() is null.
    withTray = true;
    openReady();
    ASSERT_NE(w->tray(), nullptr);
    RecorderTray* tray = w->tray();
    using T = std::tuple<bool, bool, bool, QString>;
    // Idle offers only Start, and the second action reads "Pause".
    EXPECT_EQ(offered(), T(true, false, false, QStringLiteral("Pause")));
    EXPECT_TRUE(toolTip().endsWith(QStringLiteral("\nNot recording"))) << toolTip().toStdString();

    clickInMenu(tray->startAction());
    waitRecording();
    EXPECT_EQ(tray->state(), RecorderTray::State::Recording);
    EXPECT_EQ(offered(), T(false, true, true, QStringLiteral("Pause")));
    // 65 seconds of frames shows as "1:05" in the tooltip, and the pause message later keeps that
    // same time.
    engines.recorder->frames = 44100 * 65;
    w->tmrDurTimer(w->tmrDur);
    EXPECT_TRUE(toolTip().endsWith(QStringLiteral("\nRecording 1:05"))) << toolTip().toStdString();

    clickInMenu(tray->pauseAction());
    EXPECT_EQ(w->form().btnPause->text(), QStringLiteral("Resume"));
    EXPECT_EQ(tray->state(), RecorderTray::State::Paused);
    EXPECT_EQ(offered(), T(false, true, true, QStringLiteral("Resume")));
    EXPECT_TRUE(toolTip().endsWith(QStringLiteral("\nPaused at 1:05"))) << toolTip().toStdString();
    // The three states look different in the tray.
    const QImage idle = RecorderTray::iconFor(RecorderTray::State::Idle).pixmap(22).toImage();
    const QImage rec = RecorderTray::iconFor(RecorderTray::State::Recording).pixmap(22).toImage();
    const QImage paused = RecorderTray::iconFor(RecorderTray::State::Paused).pixmap(22).toImage();
    EXPECT_NE(idle, rec);
    EXPECT_NE(rec, paused);
    EXPECT_NE(idle, paused);

    clickInMenu(tray->pauseAction());
    EXPECT_EQ(w->form().btnPause->text(), QStringLiteral("Pause"));
    EXPECT_EQ(tray->state(), RecorderTray::State::Recording);

    // Stop from the tray must save exactly one row and call the engine's Stop exactly once.
    clickInMenu(tray->stopAction());
    ASSERT_TRUE(testenv::waitFor([&] { return !w->isRecording(); }, 10000));
    settle();
    EXPECT_EQ(dbRows().size(), 1);
    EXPECT_EQ(engines.recorder->count(QStringLiteral("Stop")), 1);
    EXPECT_EQ(tray->state(), RecorderTray::State::Idle);
    EXPECT_EQ(offered(), T(true, false, false, QStringLiteral("Pause")));
}

TEST_F(DesktopWindow, TrayShowsTheWindowAndQuitSavesTheRunningTakeFirst) {
    withTray = true;
    openReady();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // Minimising counts as out of sight; Show in the tray menu must undo the minimise and bring
    // the window back into sight.
    w->showMinimized();
    ASSERT_TRUE(testenv::waitFor([&] { return w->outOfSight(); }, 2000));
    clickInMenu(w->tray()->showAction());
    EXPECT_FALSE(w->isMinimized());
    EXPECT_TRUE(testenv::waitFor([&] { return !w->outOfSight(); }, 2000));

    w->form().btnrecord->click();
    waitRecording();
    // Quit during a running take must save it before hiding the window; the single row checked
    // below proves the save.
    clickInMenu(w->tray()->quitAction());
    ASSERT_TRUE(testenv::waitFor([&] { return !w->isVisible(); }, 10000));
    settle();
    EXPECT_EQ(dbRows().size(), 1) << "the take was saved before the window closed";
}

TEST_F(DesktopWindow, NoticeOutsideOnlyWhenTheWindowIsNotTheActiveOne) {
    openReady();
    // Not shown, so not active: the user works elsewhere.
    w->form().btnrecord->click();
    waitRecording();
    w->form().btnstop->click();
    ASSERT_TRUE(testenv::waitFor([&] { return !w->isRecording(); }, 10000));
    settle();
    // The take lasts "0:01" by the fixture's engine. The notice has no body and carries the
    // destination folder so it can be opened.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].summary,
              QStringLiteral("Recording saved: Rec 05 03 2024 14 07 09.mp3 (0:01)"));
    EXPECT_TRUE(notices[0].body.isEmpty()) << notices[0].body.toStdString();
    EXPECT_EQ(notices[0].folder, dest);
    // "Show in Folder" opens the take's folder.
    emit notifier->showFolderWanted(notices[0].folder);
    settle();
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_EQ(dialogs.shown.last().kind, QStringLiteral("open"));
    EXPECT_EQ(dialogs.shown.last().text, dest);

    // The window in front: its own display says it all.
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // Advanced so the second take gets a different name from the first.
    clock = clock.addSecs(5);
    w->form().btnrecord->click();
    waitRecording();
    w->form().btnstop->click();
    ASSERT_TRUE(testenv::waitFor([&] { return !w->isRecording(); }, 10000));
    settle();
    // Still one: the take made with the window active added no notice.
    EXPECT_EQ(notices.size(), 1);
}

TEST_F(DesktopWindow, AFailedTakeIsToldOutsideByTheFirstSentenceOfItsBox) {
    openReady();
    w->form().btnrecord->click();  // a take to create the engine's fake
    waitRecording();
    w->form().btnstop->click();
    ASSERT_TRUE(testenv::waitFor([&] { return !w->isRecording(); }, 10000));
    settle();
    // Cleared so only the failed start's notice and box are counted.
    notices.clear();
    dialogs.shown.clear();
    engines.recorder->startFailure = QStringLiteral("the device is busy");
    clock = clock.addSecs(5);
    w->form().btnrecord->click();
    ASSERT_TRUE(testenv::waitFor([&] { return !w->isRecording(); }, 10000));
    settle();
    ASSERT_EQ(notices.size(), 1);
    ASSERT_FALSE(dialogs.shown.isEmpty());
    const QString box = dialogs.shown.last().text;
    EXPECT_TRUE(box.startsWith(notices[0].summary)) << box.toStdString();
    // The summary must end with a full stop or else contain no line break, so a multi-line box is
    // cut at its first sentence.
    EXPECT_TRUE(notices[0].summary.endsWith(QLatin1Char('.')) ||
                !notices[0].summary.contains(QLatin1Char('\n')))
        << notices[0].summary.toStdString();
    // A take that never started has no folder to show.
    EXPECT_TRUE(notices[0].folder.isEmpty());
}

TEST_F(DesktopWindow, OutOfSightTheMeterIndicatorAndClockRestAndTheSetLengthStillEndsTheTake) {
    openReady();
    w->form().chkStopAfter->setChecked(true);
    // A two-minute set length, which the frames set further down reach while the window is
    // minimised.
    w->form().edtStopAfter->setTime(QTime(0, 2));
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->form().btnrecord->click();
    waitRecording();
    EXPECT_TRUE(w->tmrLevel->isActive());
    EXPECT_TRUE(w->tmrDateTime->isActive());

    w->showMinimized();
    ASSERT_TRUE(testenv::waitFor([&] { return w->outOfSight(); }, 2000));
    EXPECT_FALSE(w->tmrLevel->isActive());
    EXPECT_FALSE(w->tmrDateTime->isActive());
    const QString clockShown = w->stbPanel0->text();
    // Moving the clock on means a clock label updated while hidden would differ from clockShown.
    // The spy then proves that the level timer never fires during 1.2 seconds out of sight.
    clock = clock.addSecs(30);
    QSignalSpy levelTicks(w->tmrLevel, &QTimer::timeout);
    testenv::spin(1200);
    EXPECT_EQ(levelTicks.size(), 0);
    EXPECT_EQ(w->stbPanel0->text(), clockShown);
    EXPECT_TRUE(w->isRecording());

    // Back in sight: the clock is right at once and the meter runs again.
    w->showNormal();
    ASSERT_TRUE(testenv::waitFor([&] { return !w->outOfSight(); }, 2000));
    // Differs at once on return, because the clock moved 30 seconds while the window was
    // minimised.
    EXPECT_NE(w->stbPanel0->text(), clockShown);
    EXPECT_TRUE(w->tmrLevel->isActive());
    EXPECT_TRUE(w->tmrDateTime->isActive());

    // Out of sight again when the take reaches its set length: it ends on time all the same.
    w->showMinimized();
    ASSERT_TRUE(testenv::waitFor([&] { return w->outOfSight(); }, 2000));
    // 44100 × 119 + 22050 frames is 119.5 seconds, half a second short of the two-minute length,
    // so the take must still be running.
    engines.recorder->frames = 44100 * 119 + 22050;
    testenv::spin(1200);
    EXPECT_TRUE(w->isRecording()) << "ended before its length";
    // 44100 × 120 frames is exactly 120 seconds, so the take must end within 1.5 seconds even
    // though the window is minimised.
    engines.recorder->frames = 44100 * 120;
    ASSERT_TRUE(testenv::waitFor([&] { return !w->isRecording(); }, 1500));
    settle();
    EXPECT_EQ(engines.recorder->count(QStringLiteral("Stop")), 1);
    EXPECT_EQ(dbRows().size(), 1);
}

}  // namespace
