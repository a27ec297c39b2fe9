// The window as a screen reader and a keyboard-only user meet it: names that follow what the
// window shows, the meter's value, what is announced, the keys of More and of the records, the
// labels that name their controls, and contrast in every accent.
#include "HistoryFixture.h"

#include "widgets/Accent.h"
#include "widgets/Announcer.h"
#include "widgets/Gallery.h"
#include "widgets/LevelMeter.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTest>

namespace {

// Returns null when Qt has no accessibility interface for the object. Callers that dereference the
// result directly rely on the widget having one.
QAccessibleInterface* accessible(QObject* o) {
    return QAccessible::queryAccessibleInterface(o);
}
QString nameOf(QObject* o) {
    QAccessibleInterface* i = accessible(o);
    return i ? i->text(QAccessible::Name) : QStringLiteral("<none>");
}

// Fixture whose tests drive the window by keyboard. QTest key clicks only arrive when the window
// is shown and active, so every test opens it through openShown.
class AccessWindow : public HistoryWindow {
protected:
    // Initialised per fixture instance, so each test records into its own fresh folder.
    QString dest = testenv::makeTempDir(QStringLiteral("dest"));

    // Shown and active: keys reach only the active window.
    TfrmVospaRecorder* openShown() {
        HistoryWindow::open();
        // Set after open so that takes made by the test land in this test's own folder.
        w->form().edtDestination->setText(dest);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        // Drops anything recorded while opening, so later checks of dialogs.shown see only what
        // the test itself caused.
        dialogs.shown.clear();
        return w.get();
    }
    QListWidget* list() const { return w->form().grpRecent->list(); }
};

// Walks a whole take by shortcut: Ctrl+R, Ctrl+P twice, then Ctrl+S. Each step is checked through
// lastAnnouncement and through the accessible name a screen reader reads.
TEST_F(AccessWindow, NamesFollowWhatTheWindowShowsAndEachTakeIsAnnounced) {
    openShown();
    const auto& f = w->form();
    EXPECT_EQ(accessible(w->stbAnnounce)->role(), QAccessible::AlertMessage);
    // The announcer stays hidden until it has something to say, then becomes visible with its text
    // as its name.
    EXPECT_TRUE(w->stbAnnounce->isHidden()) << "nothing said yet";

    QTest::keyClick(w.get(), Qt::Key_R, Qt::ControlModifier);
    waitRecording();
    EXPECT_EQ(w->stbAnnounce->lastAnnouncement(), QStringLiteral("Recording started"));
    EXPECT_TRUE(w->stbAnnounce->isVisible());
    EXPECT_EQ(nameOf(w->stbAnnounce), QStringLiteral("Recording started"));
    EXPECT_EQ(nameOf(f.lblFileInfo), f.lblFileInfo->text());
    EXPECT_TRUE(nameOf(f.lblFileInfo).contains(QStringLiteral("Rec 05 03 2024 14 07 09.mp3")));
    // 44100 × 22 frames is 22 seconds at 44.1 kHz, so the duration label reads "0:22".
    engines.recorder->frames = 44100 * 22;
    // Calls the timer's slot directly, so the label updates without waiting for a real tick.
    w->tmrDurTimer(w->tmrDur);
    EXPECT_EQ(nameOf(f.lbldur), QStringLiteral("Duration : 0:22"));

    // The meter: a value in dBFS between its floor and full scale.
    QAccessibleValueInterface* meter = accessible(w->lvlMeter)->valueInterface();
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->minimumValue().toDouble(), LevelMeter::kFloorDb);
    EXPECT_EQ(meter->maximumValue().toDouble(), 0.0);
    // The louder channel, 0.5, is 20·log10(0.5) ≈ -6.02 dBFS. The test expects the accessible
    // value to be exactly -6.0.
    w->lvlMeter->setLevels(0.5f, 0.25f);  // -6 dBFS the louder
    EXPECT_EQ(meter->currentValue().toDouble(), -6.0);

    QTest::keyClick(w.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(nameOf(f.btnPause), QStringLiteral("Resume"));
    EXPECT_EQ(w->stbAnnounce->lastAnnouncement(), QStringLiteral("Recording paused"));
    QTest::keyClick(w.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(nameOf(f.btnPause), QStringLiteral("Pause"));
    EXPECT_EQ(w->stbAnnounce->lastAnnouncement(), QStringLiteral("Recording resumed"));

    // 44100 × 65 frames is 65 seconds, which the saved announcement shows as "1:05".
    engines.recorder->outcome.framesWritten = 44100 * 65;
    QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(testenv::waitFor([&] { return !w->isRecording(); }, 10000));
    settle();
    EXPECT_EQ(w->stbAnnounce->lastAnnouncement(),
              QStringLiteral("Saved Rec 05 03 2024 14 07 09.mp3, 1:05"));
    EXPECT_EQ(nameOf(w->stbAnnounce), w->stbAnnounce->lastAnnouncement());
}

TEST_F(AccessWindow, AFailedStartIsAnnouncedByTheFirstSentenceOfItsBox) {
    openShown();
    QTest::keyClick(w.get(), Qt::Key_R, Qt::ControlModifier);  // makes the engine's fake
    waitRecording();
    QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(testenv::waitFor([&] { return !w->isRecording(); }, 10000));
    settle();
    engines.recorder->startFailure = QStringLiteral("the device is busy");
    // Moving the clock on before the second Ctrl+R gives the retry a moment other than the first
    // take's.
    clock = clock.addSecs(5);
    QTest::keyClick(w.get(), Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(testenv::waitFor([&] { return !w->isRecording(); }, 10000));
    settle();
    ASSERT_FALSE(dialogs.shown.isEmpty());
    const QString said = w->stbAnnounce->lastAnnouncement();
    EXPECT_FALSE(said.isEmpty());
    // The announcement must be the opening of the error box's text and a single line (checked
    // next), not the whole box.
    EXPECT_TRUE(dialogs.shown.last().text.startsWith(said)) << said.toStdString();
    EXPECT_FALSE(said.contains(QLatin1Char('\n')));
}

TEST_F(AccessWindow, CtrlMFoldsAndUnfoldsAndTheFocusNeverStaysOnAHiddenControl) {
    openShown();
    const auto& f = w->form();
    QAccessibleInterface* more = accessible(f.btnMore);
    EXPECT_TRUE(more->state().expandable);
    EXPECT_TRUE(more->state().expanded);
    EXPECT_TRUE(f.btnMore->toolTip().contains(QStringLiteral("Ctrl+M")));

    // Puts the focus on a control on one of the pages, so folding has a chance of hiding the
    // focused widget.
    f.cxPageControl2->setCurrentWidget(f.cxTabSheet6);
    f.edtDestination->setFocus();
    ASSERT_TRUE(f.edtDestination->hasFocus());
    const int tall = w->height();
    // The key goes to the focused child rather than the window, so Ctrl+M must work from inside
    // the form.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_LT(w->height(), tall);
    EXPECT_TRUE(f.gbSecond->isHidden());
    EXPECT_TRUE(more->state().collapsed);
    EXPECT_FALSE(more->state().expanded);
    QWidget* focus = QApplication::focusWidget();
    // No focus at all, or focus on the window itself, are both accepted; only a hidden focus owner
    // fails.
    EXPECT_TRUE(focus == nullptr || focus == w.get() || focus->isVisible())
        << "the focus stayed on " << focus->objectName().toStdString();

    QTest::keyClick(w.get(), Qt::Key_M, Qt::ControlModifier);
    // Unfolding must restore exactly the height measured before folding.
    EXPECT_EQ(w->height(), tall);
    EXPECT_TRUE(more->state().expanded);
}

TEST_F(AccessWindow, AWindowThatStartsFoldedUnfoldsByKeyboard) {
    // Written before openShown, so the window reads collapse=1 at start-up and opens folded.
    // WriteOnly truncates any earlier file.
    QFile ini(dataDir + QStringLiteral("/Data.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[FORMSIZE]\ncollapse=1\n");
    ini.close();
    openShown();
    ASSERT_TRUE(w->form().gbSecond->isHidden());
    EXPECT_TRUE(accessible(w->form().btnMore)->state().collapsed);
    QTest::keyClick(w.get(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(w->form().gbSecond->isVisible());
}

TEST_F(AccessWindow, RecordsTakeTheirCommandsFromTheKeyboard) {
    seedThree();
    openShown();
    const auto& f = w->form();
    f.cxPageControl2->setCurrentWidget(f.cxTabSheet4);
    EXPECT_EQ(nameOf(list()), QStringLiteral("Recent Records"));
    QAccessibleInterface* items = accessible(list());
    ASSERT_NE(items, nullptr);
    QListWidget* l = list();
    l->setFocus();
    // Record 1 is the one that Enter later plays, b.mp3 by the expected player calls.
    f.grpRecent->setCheckedIndex(1);
    const QString description = f.grpRecent->itemDescription(1);
    EXPECT_TRUE(description.startsWith(QStringLiteral("Recorded on : ")));
    // The description a screen reader gets through AccessibleDescriptionRole must be the same text
    // as itemDescription.
    EXPECT_EQ(l->item(1)->data(Qt::AccessibleDescriptionRole).toString(), description);

    // Shift+F10 and the Menu key open the records' menu at the checked record.
    for (const QKeyCombination key : {QKeyCombination(Qt::ShiftModifier, Qt::Key_F10),
                                      QKeyCombination(Qt::NoModifier, Qt::Key_Menu)}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        QTest::keyClick(l, key.key(), key.keyboardModifiers());
        ASSERT_TRUE(testenv::waitFor([&] { return f.rMenu->isVisible(); }, 2000));
        // The item's rectangle is mapped to global coordinates so it can be compared with the
        // popup menu's screen geometry.
        const QRect item(l->viewport()->mapToGlobal(l->visualItemRect(l->item(1)).topLeft()),
                         l->visualItemRect(l->item(1)).size());
        // A two-pixel tolerance allows for menu frame and margin differences.
        EXPECT_LE(std::abs(f.rMenu->geometry().top() - item.bottom()), 2)
            << "the menu opens below the checked record";
        // Hidden by hand so the next key in the loop opens the menu afresh.
        f.rMenu->hide();
    }

    // A rebuild of the list (a take added, a record renamed) leaves the focus on the checked
    // record, not on the bare list.
    // (A menu closed by the test, not by a key, leaves the offscreen window inactive.)
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    l->setFocus();
    ASSERT_TRUE(l->hasFocus());
    // Rebuilds the list the way an added take or a rename does, then checks that focus, current
    // row and checked record all survive.
    w->refreshHistory();
    settle();
    EXPECT_TRUE(l->hasFocus());
    EXPECT_EQ(l->currentRow(), 1);
    EXPECT_EQ(f.grpRecent->checkedIndex(), 1);

    // Enter previews the checked record, as a double-click does.
    QTest::keyClick(l, Qt::Key_Return);
    settle();
    // A preview is exactly two player calls: opening b.mp3 from the records folder, then Play.
    EXPECT_EQ(engines.player->calls,
              (QStringList{QStringLiteral("OpenSourceW(%1/b.mp3,1000)").arg(recDir), "Play"}));
}

TEST_F(AccessWindow, EachLabelNamesTheControlBelowIt) {
    openShown();
    const auto& f = w->form();
    const struct {
        QWidget* control;
        const char* label;
    } cases[] = {{f.cmbDevice, "Input Device"},
                 {f.cmdformat, "Output Format"},
                 {f.cmbSkin, "Skin"},
                 {f.edtDestination, "Destination Folder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Exactly one Label relation is required, so a control named by two labels fails as surely
        // as one named by none.
        const auto labelledBy = accessible(c.control)->relations(QAccessible::Label);
        ASSERT_EQ(labelledBy.size(), 1);
        EXPECT_EQ(labelledBy[0].first->text(QAccessible::Name), QString::fromUtf8(c.label));
    }
}

// Every text drawn on the accent or in it, and the records' two lines, against what is behind
// them, in all five accents.
TEST(Contrast, EveryTextReadsAtLeastFourAndAHalfToOne) {
    for (RibbonAccent accent : {rcsaYellow, rcsaBlue, rcsaGreen, rcsaOrange, rcsaPurple}) {
        SCOPED_TRACE(int(accent));
        const QColor forText = accentTextColor(accent);
        // White text drawn on the accent fill, then text in the accent colour on the palette's
        // Base background.
        EXPECT_GE(contrastRatio(Qt::white, forText), kMinTextContrast) << "white on the accent";
        EXPECT_GE(contrastRatio(forText, QApplication::palette().color(QPalette::Base)),
                  kMinTextContrast)
            << "captions in the accent";
    }
    for (bool checked : {false, true}) {
        for (bool hover : {false, true}) {
            SCOPED_TRACE(
                QStringLiteral("checked %1 hover %2").arg(checked).arg(hover).toStdString());
            const QPalette palette = QApplication::palette();
            const GalleryGroup::ItemColors c = GalleryGroup::itemColors(palette, checked, hover);
            // An invalid background means the item paints none, so the Base colour is what lies
            // behind its text.
            const QColor ground =
                c.background.isValid() ? c.background : palette.color(QPalette::Base);
            EXPECT_GE(contrastRatio(c.caption, ground), kMinTextContrast);
            EXPECT_GE(contrastRatio(c.description, ground), kMinTextContrast);
        }
    }
    // The measure itself: black on white is 21:1, a colour on itself 1:1.
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    // Any colour against itself gives 1:1, whatever colour is chosen.
    EXPECT_NEAR(contrastRatio(QColor(0x7E, 0x38, 0x78), QColor(0x7E, 0x38, 0x78)), 1.0, 0.001);
}

}  // namespace
