/*
 * Tests the window's Recent Records gallery against its history database. Each test seeds rows or
 * prepares the database file and the recording folder, then opens the window. It drives Clear,
 * Preview, Location and Stop through their actions or a real double-click. It then checks the
 * gallery's items, caption and checked position, the boxes recorded by the fake dialog service,
 * and the calls logged by the fake player and recorder. Some tests change the database from a
 * second connection and call refreshHistory(); others plant a damaged or foreign file and require
 * that it stays byte-for-byte unchanged.
 */
#include "HistoryFixture.h"

#include <QListWidget>
#include <QProcess>
#include <QTest>

#include "widgets/Gallery.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// With no rows the caption has no bracketed count, and opening an empty database raises no box.
TEST_F(HistoryWindow, EmptyHistoryShowsNoItemsAndThePlainCaption) {
    open();
    EXPECT_TRUE(w->historyAvailable());
    EXPECT_EQ(w->form().grpRecent->itemCount(), 0);
    EXPECT_EQ(w->form().grpRecent->caption(), QStringLiteral("Recent Records"));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// seedThree() stores a.mp3, b.mp3 and c.mp3; the gallery lists them in the same order as dbRows(),
// and the caption counts them as [3].
TEST_F(HistoryWindow, RowsBecomeItemsOldestFirst) {
    seedThree();
    open();
    EXPECT_EQ(captions(), (QStringList{"a.mp3", "b.mp3", "c.mp3"}));
    EXPECT_EQ(w->form().grpRecent->caption(), QStringLiteral("Recent Records [3]"));
    const QList<HistoryRow> rows = dbRows();
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Each item's tag is its row id, which lets a command find the database record from a
        // gallery position alone.
        EXPECT_EQ(w->form().grpRecent->itemTag(i), rows[i].id);
        // Image index 11 is the same value the layout tests read from the group's imageTag().
        EXPECT_EQ(w->form().grpRecent->itemImageIndex(i), 11);
        EXPECT_TRUE(
            w->form().grpRecent->itemDescription(i).startsWith(QStringLiteral("Recorded on : ")));
    }
    // Nothing is checked after loading, so Preview and Location warn until the user picks an item.
    EXPECT_EQ(w->form().grpRecent->checkedIndex(), -1);
}

TEST_F(HistoryWindow, DescriptionShowsTheStoredTimeWithoutZoneAndNoTimeAtMidnight) {
    // The UK locale fixes the day/month/year order of the shown date, so the expected strings do
    // not depend on the machine running the test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    seedThree();
    open();
    EXPECT_EQ(w->form().grpRecent->itemDescription(0),
              QStringLiteral("Recorded on : 01/03/2024 09:30:15"));
    // The third seeded row shows its date with no time part, while the first keeps hours, minutes
    // and seconds.
    EXPECT_EQ(w->form().grpRecent->itemDescription(2), QStringLiteral("Recorded on : 03/03/2024"));
    // Restoring the system locale keeps later tests from inheriting the UK format.
    QLocale::setDefault(QLocale::system());
}

TEST_F(HistoryWindow, CheckedPositionSurvivesARebuildAndNeverPointsPastTheEnd) {
    seedThree();
    open();
    w->form().grpRecent->setCheckedIndex(1);
    {
        HistoryDb other;  // another program, or this one's own history thread
        // A second HistoryDb opens the same file by path and adds d.mp3; the braces end its
        // lifetime before the window rereads.
        ASSERT_TRUE(other.open(w->dbPath));
        ASSERT_TRUE(other.addRecord(makeRecording(QStringLiteral("d.mp3"))));
    }
    w->refreshHistory();
    settle();
    EXPECT_EQ(w->form().grpRecent->itemCount(), 4);
    // The checked position is kept by index: d.mp3 is appended at index 3, so index 1 still names
    // b.mp3 after the rebuild.
    EXPECT_EQ(w->form().grpRecent->checkedIndex(), 1);
    EXPECT_EQ(w->form().grpRecent->itemCaption(1), QStringLiteral("b.mp3"));
    EXPECT_EQ(w->form().grpRecent->caption(), QStringLiteral("Recent Records [4]"));

    // After every row has gone the remembered position names nothing: no item is checked and
    // the caption shows no stale count.
    w->form().grpRecent->setCheckedIndex(3);
    {
        // Index 3 was checked just before the clear, so after the rebuild the kept position would
        // lie past an empty list.
        HistoryDb other;
        ASSERT_TRUE(other.open(w->dbPath));
        ASSERT_TRUE(other.clear());
    }
    w->refreshHistory();
    settle();
    EXPECT_EQ(w->form().grpRecent->itemCount(), 0);
    // With zero items, the kept position 3 becomes -1 rather than pointing past the end.
    EXPECT_EQ(w->form().grpRecent->checkedIndex(), -1);
    EXPECT_EQ(w->form().grpRecent->caption(), QStringLiteral("Recent Records"));
}

// Clear on zero items shows a single information box and never asks for confirmation.
TEST_F(HistoryWindow, ClearOnAnEmptyGallerySaysNothingToClear) {
    open();
    w->form().btnClear->trigger();
    settle();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("information"));
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Information"));
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Nothing to clear!"));
}

TEST_F(HistoryWindow, ClearAskedNoKeepsEverythingAndYesEmptiesTheHistoryOnly) {
    seedThree();
    open();
    const QString confirmText = QStringLiteral(
        "All history records will be cleared form this list. \nYou will still have your recorded "
        "files on your hard disk. \n\nContinue?");
    // confirmAnswers queues the replies the fake dialog service gives to confirm boxes; false here
    // is the user's No, so nothing may be removed.
    dialogs.confirmAnswers = {false};
    w->form().btnClear->trigger();
    settle();
    // Exactly one confirm box is asked for per Clear, with the text and title given above.
    ASSERT_EQ(dialogs.ofKind(QStringLiteral("confirm")).size(), 1);
    EXPECT_EQ(dialogs.ofKind(QStringLiteral("confirm"))[0].text, confirmText);
    EXPECT_EQ(dialogs.ofKind(QStringLiteral("confirm"))[0].title, QStringLiteral("Confirm"));
    EXPECT_EQ(w->form().grpRecent->itemCount(), 3);

    // Answering yes empties both the gallery and the database table.
    dialogs.confirmAnswers = {true};
    w->form().btnClear->trigger();
    settle();
    EXPECT_EQ(w->form().grpRecent->itemCount(), 0);
    EXPECT_TRUE(dbRows().isEmpty());
    // The recording files themselves must still be on disk after the history is cleared.
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
        EXPECT_TRUE(QFile::exists(recDir + QLatin1Char('/') + QLatin1String(name))) << name;
}

TEST_F(HistoryWindow, PreviewAndLocationWithoutACheckedItemWarn) {
    seedThree();
    open();
    // Preview (btnopen) and Location (btnLoc) both refuse with the same warning while checkedIndex
    // is -1; the recorded boxes are emptied before each action so each is counted alone.
    for (QAction* action : {w->form().btnopen, w->form().btnLoc}) {
        dialogs.shown.clear();
        action->trigger();
        ASSERT_EQ(dialogs.shown.size(), 1) << action->objectName().toStdString();
        EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("warning"));
        EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Warning"));
        EXPECT_EQ(dialogs.shown[0].text,
                  QStringLiteral("Please select an item for this operation!"));
    }
    // The warning comes before any attempt to open a file on the player.
    EXPECT_EQ(engines.player->count(QStringLiteral("OpenSourceW")), 0);
}

TEST_F(HistoryWindow, PreviewPlaysTheCheckedRecordOnThePlayer) {
    seedThree();
    open();
    // Previewing index 2 opens recDir/c.mp3 on the player with the logged argument 1000 and then
    // calls Play, in that order.
    w->form().grpRecent->setCheckedIndex(2);
    w->form().btnopen->trigger();
    settle();
    EXPECT_EQ(engines.player->calls,
              (QStringList{QStringLiteral("OpenSourceW(%1/c.mp3,1000)").arg(recDir), "Play"}));
    // locateKey() holds the row id, compared as text with the item's tag, which ties the preview
    // to the database row rather than to a gallery position.
    EXPECT_EQ(w->records().locateKey().toString(),
              QString::number(w->form().grpRecent->itemTag(2)));
    // Preview must never reach the recorder engine.
    EXPECT_TRUE(engines.recorder->calls.filter(QStringLiteral("OpenSourceW")).isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty());

    engines.player->calls.clear();
}

// A user's double-click: press, release, double-click, release, on the list's viewport.
void doubleClickAt(QListWidget* list, const QPoint& at) {
    // Item views take mouse input on their viewport, so every event goes there and not to the list
    // widget itself.
    QWidget* port = list->viewport();
    QTest::mousePress(port, Qt::LeftButton, {}, at);
    QTest::mouseRelease(port, Qt::LeftButton, {}, at);
    QTest::mouseDClick(port, Qt::LeftButton, {}, at);
    QTest::mouseRelease(port, Qt::LeftButton, {}, at);
}

TEST_F(HistoryWindow, ARealDoubleClickOnAnItemPreviewsThatRecord) {
    seedThree();
    open();
    // The gallery list sits on the tab labelled Recent, which must be the current page for the
    // list to be visible and laid out.
    for (int i = 0; i < w->form().cxPageControl2->count(); ++i)
        if (w->form().cxPageControl2->tabText(i) == QStringLiteral("Recent"))
            w->form().cxPageControl2->setCurrentIndex(i);
    w->show();
    // Once the window is exposed the list has a real size, so visualItemRect gives a point that
    // actually lies on the item.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QListWidget* list = w->form().grpRecent->list();
    ASSERT_TRUE(list->isVisible());
    // Index 0 is checked first, so the expectations below show that the double-click moves the
    // check to the clicked item, index 1.
    w->form().grpRecent->setCheckedIndex(0);

    doubleClickAt(list, list->visualItemRect(list->item(1)).center());
    settle();
    EXPECT_EQ(engines.player->calls,
              (QStringList{QStringLiteral("OpenSourceW(%1/b.mp3,1000)").arg(recDir), "Play"}));
    EXPECT_EQ(w->form().grpRecent->checkedIndex(), 1);

    // The empty area below the items plays nothing and asks nothing.
    engines.player->calls.clear();
    dialogs.shown.clear();
    const QRect last = list->visualItemRect(list->item(2));
    // The point lies 20 pixels below the last item's rectangle; the assertion makes sure the
    // viewport reaches that far, otherwise the click would miss the list entirely.
    const QPoint below(last.center().x(), last.bottom() + 20);
    ASSERT_LT(below.y(), list->viewport()->height()) << "no empty area to try";
    doubleClickAt(list, below);
    settle();
    // A double-click on no item neither plays a file nor raises the "select an item" warning.
    EXPECT_TRUE(engines.player->calls.isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(HistoryWindow, StopsEndsThePreview) {
    seedThree();
    open();
    w->form().grpRecent->setCheckedIndex(2);
    w->form().btnopen->trigger();
    settle();
    engines.player->calls.clear();
    // The popup's Stop command calls Stop and then Close on the player, in that order.
    w->form().btnStops->trigger();
    EXPECT_EQ(engines.player->calls, (QStringList{"Stop", "Close"}));
}

TEST_F(HistoryWindow, PreviewThatCannotPlaySaysSo) {
    seedThree();
    open();
    // failing makes the fake player fail OpenSourceW; the warning must carry both the window's own
    // phrase and the engine's error text.
    engines.player->failing = {QStringLiteral("OpenSourceW")};
    w->form().grpRecent->setCheckedIndex(0);
    w->form().btnopen->trigger();
    settle();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("warning"));
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("cannot be played")));
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("simulated fault")));
}

TEST_F(HistoryWindow, MissingFilesAreAnnouncedThenEveryMissingRowIsPruned) {
    seedThree();
    open();
    // a.mp3 is deleted and c.mp3 is then replaced by a folder of the same name, so two of the
    // three rows point at no recording file.
    ASSERT_TRUE(QFile::remove(recDir + QStringLiteral("/a.mp3")));
    // c.mp3 becomes a folder: a folder is not a recording.
    ASSERT_TRUE(QFile::remove(recDir + QStringLiteral("/c.mp3")));
    ASSERT_TRUE(QDir().mkdir(recDir + QStringLiteral("/c.mp3")));
    // The checked c.mp3 is missing, and one information box then covers every missing row, not
    // only the checked one.
    w->form().grpRecent->setCheckedIndex(2);
    w->form().btnLoc->trigger();
    settle();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("information"));
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("File was moved, deleted or changed!\nI'm now "
                                                    "clearing non existing files........"));
    // Only b.mp3 remains and the caption count drops to 1; no folder is opened because the checked
    // file was gone.
    EXPECT_EQ(captions(), (QStringList{"b.mp3"}));
    EXPECT_EQ(w->form().grpRecent->caption(), QStringLiteral("Recent Records [1]"));
    EXPECT_TRUE(dialogs.ofKind(QStringLiteral("open")).isEmpty());

    // The same through Preview, now on the one row left.
    ASSERT_TRUE(QFile::remove(recDir + QStringLiteral("/b.mp3")));
    // With b.mp3 deleted, Preview prunes the last row instead of calling OpenSourceW.
    w->form().grpRecent->setCheckedIndex(0);
    w->form().btnopen->trigger();
    settle();
    EXPECT_EQ(w->form().grpRecent->itemCount(), 0);
    EXPECT_EQ(engines.player->count(QStringLiteral("OpenSourceW")), 0);
}

TEST_F(HistoryWindow, LocationOpensTheRecordsFolder) {
    seedThree();
    open();
    w->form().grpRecent->setCheckedIndex(0);
    w->form().btnLoc->trigger();
    settle();
    // Location opens the folder that holds the checked recording, recDir itself, through the
    // dialog service's "open" record; it does not open the file.
    const auto opened = dialogs.texts(QStringLiteral("open"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], recDir);
    EXPECT_TRUE(QFileInfo(opened[0]).isDir());
}

TEST_F(HistoryWindow, AFileThatIsNoDatabaseWarnsOnceAndTheWindowCarriesOn) {
    QFile junk(dataDir + QStringLiteral("/records.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' make a records.db that cannot be read as a database.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    open();
    // The failure is reported once, when the window opens.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].text.startsWith(
        QStringLiteral("Failed to open the 'history database!'\n")))
        << "the database's own reason follows on a second line";
    // The second line of the text must hold more than three characters, so an empty reason from
    // the database would fail.
    EXPECT_GT(dialogs.shown[0].text.split(QLatin1Char('\n')).value(1).size(), 3);
    // With history unavailable the gallery stays empty, and Clear falls into the "Nothing to
    // clear!" case.
    EXPECT_FALSE(w->historyAvailable());
    EXPECT_EQ(w->form().grpRecent->itemCount(), 0);
    dialogs.shown.clear();
    w->form().btnClear->trigger();
    settle();
    EXPECT_EQ(dialogs.texts(QStringLiteral("information")), QStringList{"Nothing to clear!"});
}

TEST_F(HistoryWindow, AForeignHistoryFileTurnsTheHistoryOffAndStaysUntouched) {
    struct Case {
        const char* what;
        const char* sql;
    };
    // One case is an older table that holds a row but lacks the path columns; the other shares
    // only the table name.
    const Case cases[] = {
        {"older table without the path columns",
         "CREATE TABLE tblData(id_data INTEGER PRIMARY KEY, filename TEXT);"
         "INSERT INTO tblData(filename) VALUES('x.mp3');"},
        {"another program's table", "CREATE TABLE tblData(key TEXT, value TEXT);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString db = dataDir + QStringLiteral("/records.db");
        QFile::remove(db);
        QProcess sqlite;
        // The file is built with the sqlite3 command-line tool, outside the window's own database
        // code, so the tool must be on the PATH.
        sqlite.start(QStringLiteral("sqlite3"), {db, QString::fromLatin1(c.sql)});
        ASSERT_TRUE(sqlite.waitForFinished());
        // A zero exit code confirms the SQL ran before the file's bytes are captured.
        ASSERT_EQ(sqlite.exitCode(), 0);
        QFile f(db);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The exact bytes are kept, so any write by the window fails the final comparison, even
        // one that leaves the data unchanged.
        const QByteArray before = f.readAll();
        f.close();

        dialogs.shown.clear();
        open();
        ASSERT_EQ(dialogs.shown.size(), 1);
        // The single box must name tblData's missing columns, and no rows are shown, not even the
        // row the older table holds.
        EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("tblData lacks")))
            << dialogs.shown[0].text.toStdString();
        EXPECT_EQ(w->form().grpRecent->itemCount(), 0);
        // A recording made now is kept, but nothing is written into the foreign file.
        w->form().edtDestination->setText(recDir);
        w->form().btnrecord->click();
        ASSERT_TRUE(w->isRecording());
        ASSERT_TRUE(testenv::waitFor(
            [&] { return w->recordingControl()->phase() == RecordingController::Phase::Recording; },
            10000));
        dialogs.shown.clear();
        w->form().btnstop->click();
        ASSERT_TRUE(testenv::waitFor([&] { return !w->isRecording(); }, 10000));
        settle();
        EXPECT_TRUE(QFile::exists(w->recFileName));
        // After Stop, one box says the history is not available, while the recording file itself
        // is kept.
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("not available")));
        // Preview on index 0 of the empty gallery also runs, so that path is tried on the foreign
        // file too.
        w->form().grpRecent->setCheckedIndex(0);
        w->form().btnopen->trigger();
        settle();
        // The window is destroyed before the bytes are read again, so anything it does on close is
        // also covered by the comparison.
        w.reset();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before) << "the user's file was changed";
        f.close();
        // The recording made here has a fixed name, so it is removed by name before the next case
        // records again.
        QFile::remove(recDir + QStringLiteral("/Rec 05 03 2024 14 07 09.mp3"));
    }
}

}  // namespace
