// What the user does with a record beyond the four commands: rename it in place, move it to the
// trash and back, read its details, drag it out. Real keys on the real widgets; the files on disk
// and the rows in records.db are checked after each step.
#include "HistoryFixture.h"

#include "RecentRecords.h"

#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <unistd.h>

namespace {

// Helpers for the record tests, built on HistoryWindow. They drive the Recent page the way a user
// does, with clicks and keys on the real list, and they make recordings on disk. Each helper runs
// the event loop before returning, so the checks that follow see the finished result.
class RecordsWindow : public HistoryWindow {
protected:
    // The window on screen and active on its Recent page: keys reach only a shown window.
    TfrmVospaRecorder* open() {
        // The page switch, show and activation come after the base open, because key clicks only
        // reach widgets in a shown, active window. EXPECT rather than ASSERT lets a failed
        // activation be reported without leaving the helper early.
        HistoryWindow::open();
        w->form().cxPageControl2->setCurrentWidget(w->form().cxTabSheet4);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w.get();
    }
    QListWidget* list() const { return w->form().grpRecent->list(); }

    // Checks item `index` with a click and leaves the focus on the list, as a user would.
    void clickItem(int index) {
        QListWidget* l = list();
        // The item is scrolled into view first: in a long list, an item outside the viewport has a
        // rect outside it, and the click would miss.
        l->scrollToItem(l->item(index));
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {},
                          l->visualItemRect(l->item(index)).center());
        // A fatal failure here returns only from this helper; the calling test goes on unless it
        // checks for that.
        ASSERT_EQ(w->form().grpRecent->checkedIndex(), index);
        // Keys sent after this go to the list itself, and the F2, Delete, arrow and Space keys in
        // the tests rely on that.
        l->setFocus();
    }
    QLineEdit* editor() const {
        // The inline editor is found by its object name among the viewport's children; null means
        // F2 opened no editor.
        return list()->viewport()->findChild<QLineEdit*>(QStringLiteral("galleryItemEditor"));
    }
    // F2, the whole name replaced by what is typed, then `finish` (Return or Escape).
    void renameByKeys(int index, const QString& typed, Qt::Key finish = Qt::Key_Return) {
        clickItem(index);
        QTest::keyClick(list(), Qt::Key_F2);
        QLineEdit* edit = editor();
        ASSERT_NE(edit, nullptr) << "F2 opens no editor";
        ASSERT_TRUE(edit->isVisible());
        // An empty name cannot be typed, so Backspace removes the selected name instead. This
        // relies on F2 selecting the whole name, which the first test checks.
        if (typed.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, finish);
        // Lets the rename, the database update and any warning dialog finish before the caller
        // checks.
        settle();
    }
    // Start and Stop as the user clicks them, until the take is saved and listed.
    void recordATake() {
        w->form().btnrecord->click();
        // Stop is clicked only once the controller reports the Recording phase, waiting up to 10
        // seconds, so a real take exists to be saved.
        ASSERT_TRUE(testenv::waitFor(
            [&] { return w->recordingControl()->phase() == RecordingController::Phase::Recording; },
            10000));
        w->form().btnstop->click();
        ASSERT_TRUE(testenv::waitFor([&] { return !w->isRecording(); }, 10000));
        settle();
    }
    QString trashFiles() const {
        // The trash follows the freedesktop layout under XDG_DATA_HOME: moved files go to files/
        // and their .trashinfo records to info/.
        return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files");
    }
    void settleRecords() {
        settle();
        // settle() alone is not enough here, because records() does its work in the background and
        // settled() turns true only when that work is done. The wait gives up after 10 seconds.
        EXPECT_TRUE(testenv::waitFor([&] { return w->records().settled(); }, 10000));
    }
    // `seconds` of 16-bit stereo at 44100 Hz as a complete wav file.
    QString makeWav(const QString& name, int seconds) {
        const QString path = recDir + QLatin1Char('/') + name;
        // writeCutOffWav is given 44100 * seconds; the header it writes is then patched below so
        // the file reads as complete.
        EXPECT_TRUE(testenv::writeCutOffWav(path, 44100 * seconds));
        // The sizes a finished file carries.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        // Encodes v as four little-endian bytes, lowest first, the order RIFF stores its sizes in.
        auto le32 = [](quint32 v) {
            const char bytes[] = {char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff),
                                  char(v >> 24 & 0xff)};
            return QByteArray(bytes, 4);
        };
        // Data bytes are 44100 frames a second times 4 bytes a frame (2 channels of 16 bits). For
        // 65 seconds: 44100 * 4 * 65 = 11,466,000.
        const quint32 data = quint32(44100) * 4 * quint32(seconds);
        // Offset 4 holds the RIFF size, which is the data size plus the 36 header bytes after that
        // field; offset 40 holds the data chunk size. For 65 seconds that is 11,466,036 and
        // 11,466,000.
        f.seek(4);
        f.write(le32(data + 36));
        f.seek(40);
        f.write(le32(data));
        return path;
    }
};

// F2 on the middle of the three seeded records opens an editor holding the base name, fully
// selected, so typing replaces it and Return commits. The file on disk and its row both change,
// while the row keeps its id slot, date and list position, and stays checked.
TEST_F(RecordsWindow, F2RenamesTheFileAndItsRowTogether) {
    seedThree();
    open();
    clickItem(1);
    QTest::keyClick(list(), Qt::Key_F2);
    QLineEdit* edit = editor();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("b")) << "the name without its extension";
    EXPECT_EQ(edit->selectedText(), QStringLiteral("b")) << "all of it selected";
    QTest::keyClicks(edit, QStringLiteral("Interview"));
    QTest::keyClick(edit, Qt::Key_Return);
    settle();

    EXPECT_FALSE(QFileInfo::exists(recDir + QStringLiteral("/b.mp3")));
    EXPECT_TRUE(QFileInfo(recDir + QStringLiteral("/Interview.mp3")).isFile());
    const QList<HistoryRow> rows = dbRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].filename, QStringLiteral("Interview.mp3"));
    EXPECT_EQ(rows[1].filepath, recDir + QStringLiteral("/Interview.mp3"));
    EXPECT_EQ(rows[1].filedir, recDir);
    EXPECT_EQ(rows[1].dateCreated, QStringLiteral("2024-03-02 10:00:00"));
    EXPECT_EQ(captions(), (QStringList{"a.mp3", "Interview.mp3", "c.mp3"}));
    EXPECT_EQ(w->form().grpRecent->checkedIndex(), 1);
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // The new name previews.
    w->form().btnopen->trigger();
    settle();
    EXPECT_TRUE(engines.player->calls.contains(
        QStringLiteral("OpenSourceW(%1/Interview.mp3,1000)").arg(recDir)));
}

// Escape after typing cancels: the editor is hidden or gone, and neither the file nor the row has
// changed.
TEST_F(RecordsWindow, EscapeLeavesEverythingAsItWas) {
    seedThree();
    open();
    renameByKeys(1, QStringLiteral("Other"), Qt::Key_Escape);
    // editor() returns null once the editor is destroyed, so a missing editor counts as hidden.
    EXPECT_EQ(editor() ? editor()->isVisible() : false, false);
    EXPECT_TRUE(QFileInfo::exists(recDir + QStringLiteral("/b.mp3")));
    EXPECT_EQ(dbRows()[1].filename, QStringLiteral("b.mp3"));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(RecordsWindow, RefusedNamesChangeNothing) {
    struct Case {
        const char* what;
        QString typed;
        QString warningHas;
    };
    // "c" clashes with the existing c.mp3. 300 characters is more than the 255-byte name limit of
    // common Linux file systems, and the expected text is the generic rename failure, so that
    // refusal comes from the rename itself.
    const Case cases[] = {
        {"empty", QString(), QStringLiteral("type a name")},
        {"only spaces", QStringLiteral("   "), QStringLiteral("type a name")},
        {"a separator", QStringLiteral("x/y"), QStringLiteral("cannot hold")},
        {"a Windows separator", QStringLiteral("x\\y"), QStringLiteral("cannot hold")},
        {"a file that exists", QStringLiteral("c"), QStringLiteral("already exists")},
        {"the parent folder", QStringLiteral(".."), QStringLiteral("cannot be used")},
        {"longer than the file system takes", QString(300, QLatin1Char('x')),
         QStringLiteral("could not be renamed")},
    };
    seedThree();
    open();
    // The cases run one after another on the same window, so each case also shows that the refusal
    // before it left nothing behind.
    for (const Case& c : cases) {
        // Dialogs are cleared for each case, so the count of exactly one warning belongs to that
        // case.
        dialogs.shown.clear();
        renameByKeys(1, c.typed);
        const QStringList warnings = dialogs.texts(QStringLiteral("warning"));
        ASSERT_EQ(warnings.size(), 1) << c.what;
        EXPECT_TRUE(warnings[0].contains(c.warningHas))
            << c.what << ": " << warnings[0].toStdString();
        EXPECT_TRUE(QFileInfo::exists(recDir + QStringLiteral("/b.mp3"))) << c.what;
        EXPECT_EQ(QDir(recDir).entryList(QDir::Files).size(), 3) << c.what;
        const QList<HistoryRow> rows = dbRows();
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows[1].filename, QStringLiteral("b.mp3")) << c.what;
        EXPECT_EQ(rows[1].filepath, recDir + QStringLiteral("/b.mp3")) << c.what;
    }
}

TEST_F(RecordsWindow, AFolderThatRefusesTheRenameKeepsTheRow) {
    seedThree();
    open();
    // Root ignores permission bits, so a read-only folder would not make the rename fail. Instead,
    // the file operations' rename is replaced with one that always reports an error.
    const bool root = ::geteuid() == 0;
    if (root) {
        // Permissions do not stop root: the file system's answer is given instead.
        RecentRecords::FileOps ops = RecentRecords::systemFileOps();
        ops.rename = [](const QString&, const QString&, QString* error) {
            *error = QStringLiteral("Permission denied");
            return false;
        };
        w->records().setFileOps(ops);
    } else {
        // Read and execute only: the folder can still be listed, but no entry in it can be
        // renamed.
        QFile::setPermissions(recDir, QFile::ReadOwner | QFile::ExeOwner);
    }
    renameByKeys(1, QStringLiteral("Interview"));
    // Write permission comes back before the checks, so a failing ASSERT below still leaves the
    // folder writable.
    QFile::setPermissions(recDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QStringList warnings = dialogs.texts(QStringLiteral("warning"));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("could not be renamed")))
        << warnings[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(recDir + QStringLiteral("/b.mp3")));
    EXPECT_EQ(dbRows()[1].filename, QStringLiteral("b.mp3"));
}

// The history holds each file name once, so a name taken by a row in another folder is refused,
// even though no such file exists in recDir.
TEST_F(RecordsWindow, ANameAnotherRecordHoldsIsRefused) {
    seedThree();
    open();
    // Another program holds the name in the history already (file names are unique there).
    {
        // A second connection to the same database file stands in for the other program.
        HistoryDb other;
        ASSERT_TRUE(other.open(w->dbPath));
        ASSERT_TRUE(other.addRecord(QStringLiteral("/elsewhere/Interview.mp3")));
    }
    renameByKeys(1, QStringLiteral("Interview"));
    const QStringList warnings = dialogs.texts(QStringLiteral("warning"));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(recDir + QStringLiteral("/b.mp3")));
    EXPECT_FALSE(QFileInfo::exists(recDir + QStringLiteral("/Interview.mp3")));
    EXPECT_EQ(dbRows()[1].filename, QStringLiteral("b.mp3"));
}

TEST_F(RecordsWindow, AFailedRowUpdateGivesTheFileItsNameBack) {
    seedThree();
    open();
    const QString dbPath = w->dbPath;
    const int id = dbRows()[1].id;
    // Another program removes the row while the file is being renamed: the row's update then
    // finds nothing to change.
    RecentRecords::FileOps ops = RecentRecords::systemFileOps();
    const auto rename = ops.rename;
    // The flag lives in a shared_ptr because the lambda is copied into FileOps, and every copy
    // must see the same flag. Only the first call, the forward rename, deletes the row; the call
    // that renames the file back goes straight to the system rename.
    auto first = std::make_shared<bool>(true);
    ops.rename = [rename, dbPath, id, first](const QString& from, const QString& to,
                                             QString* error) {
        if (*first) {
            *first = false;
            HistoryDb other;
            // If the open or delete fails, the rename reports failure, so a broken setup shows up
            // as the wrong warning instead of passing.
            if (!other.open(dbPath) || !other.deleteRecord(id)) return false;
        }
        return rename(from, to, error);
    };
    w->records().setFileOps(ops);
    renameByKeys(1, QStringLiteral("Interview"));
    const QStringList warnings = dialogs.texts(QStringLiteral("warning"));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("keeps its name")))
        << warnings[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(recDir + QStringLiteral("/b.mp3")));
    EXPECT_FALSE(QFileInfo::exists(recDir + QStringLiteral("/Interview.mp3")));
}

// Delete on the checked record trashes it with no dialog. The file moves to the trash, the row and
// list item go, and the status bar shows a notice and an undo button beside the clock. Ctrl+Z on
// the window then restores both, with the old id, date and index, removes the .trashinfo, and
// hides the notice and button.
TEST_F(RecordsWindow, DeleteMovesToTheTrashAndCtrlZPutsFileAndRowBack) {
    seedThree();
    open();
    const HistoryRow before = dbRows()[1];
    clickItem(1);
    QTest::keyClick(list(), Qt::Key_Delete);
    settleRecords();

    EXPECT_TRUE(dialogs.shown.isEmpty()) << "no confirmation";
    EXPECT_FALSE(QFileInfo::exists(before.filepath));
    EXPECT_TRUE(QFileInfo::exists(trashFiles() + QStringLiteral("/b.mp3")));
    EXPECT_EQ(captions(), (QStringList{"a.mp3", "c.mp3"}));
    EXPECT_EQ(dbRows().size(), 2);
    EXPECT_EQ(w->stbNotice->text(), QStringLiteral("Moved \"b.mp3\" to the trash"));
    EXPECT_TRUE(w->stbNotice->isVisible());
    EXPECT_TRUE(w->stbPanel0->isVisible()) << "the clock stays";
    EXPECT_TRUE(w->btnUndoTrash->isVisible());

    QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
    settleRecords();
    EXPECT_TRUE(QFileInfo(before.filepath).isFile());
    EXPECT_FALSE(QFileInfo::exists(trashFiles() + QStringLiteral("/b.mp3")));
    EXPECT_FALSE(QFileInfo::exists(qEnvironmentVariable("XDG_DATA_HOME") +
                                   QStringLiteral("/Trash/info/b.mp3.trashinfo")));
    const QList<HistoryRow> rows = dbRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].id, before.id);
    EXPECT_EQ(rows[1].filepath, before.filepath);
    EXPECT_EQ(rows[1].dateCreated, before.dateCreated);
    EXPECT_EQ(w->form().grpRecent->checkedIndex(), 1);
    EXPECT_FALSE(w->btnUndoTrash->isVisible());
    EXPECT_FALSE(w->stbNotice->isVisible());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(RecordsWindow, UndoButtonAfterTheNeighboursChanged) {
    seedThree();
    open();
    const HistoryRow b = dbRows()[1];
    clickItem(1);
    w->form().btnTrash->trigger();
    settleRecords();
    // Meanwhile another copy adds a take and the user trashes nothing else; a neighbour goes.
    {
        HistoryDb other;
        ASSERT_TRUE(other.open(w->dbPath));
        ASSERT_TRUE(other.addRecord(makeRecording(QStringLiteral("d.mp3"))));
        // dbRows()[0] is a at this point, since b is already gone, so the list becomes c, d.
        ASSERT_TRUE(other.deleteRecord(dbRows()[0].id));
    }
    w->refreshHistory();
    settleRecords();
    ASSERT_EQ(captions(), (QStringList{"c.mp3", "d.mp3"}));
    QTest::mouseClick(w->btnUndoTrash, Qt::LeftButton);
    settleRecords();
    // b comes back with its original id, and since its date is the earliest left, it sorts first.
    EXPECT_EQ(captions(), (QStringList{"b.mp3", "c.mp3", "d.mp3"})) << "back in its date's place";
    EXPECT_EQ(dbRows()[0].id, b.id);
    EXPECT_TRUE(QFileInfo(b.filepath).isFile());
}

TEST_F(RecordsWindow, UndoWhenTheIdWasTakenKeepsTheDate) {
    seedThree();
    open();
    const HistoryRow b = dbRows()[1];
    clickItem(1);
    QTest::keyClick(list(), Qt::Key_Delete);
    settleRecords();
    // e is dated after all three. It is then deleted and restored under b's id, which
    // restoreRecord reports back through `id`.
    seedRows({{makeRecording(QStringLiteral("e.mp3")), QStringLiteral("2024-04-01 10:00:00")}});
    {
        // The new row takes b's id.
        HistoryDb other;
        ASSERT_TRUE(other.open(w->dbPath));
        const QList<HistoryRow> rows = dbRows();
        HistoryRow e = rows.last();
        ASSERT_TRUE(other.deleteRecord(e.id));
        e.id = b.id;
        int id = 0;
        ASSERT_TRUE(other.restoreRecord(e, &id));
        ASSERT_EQ(id, b.id);
    }
    // With its old id taken, b comes back under a new id but keeps its date, so it sorts between a
    // and c again: a, b, c, e.
    QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
    settleRecords();
    const QList<HistoryRow> rows = dbRows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1].filename, QStringLiteral("b.mp3"));
    EXPECT_NE(rows[1].id, b.id);
    EXPECT_EQ(rows[1].dateCreated, b.dateCreated);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(RecordsWindow, WithoutATrashTheUserIsAskedOnceBeforeDeletingForGood) {
    // Runs answer No, then Yes, each on a freshly emptied folder, a new database and a new window.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        QDir(recDir).removeRecursively();
        QDir().mkpath(recDir);
        QFile::remove(dataDir + QStringLiteral("/records.db"));
        seedThree();
        open();
        RecentRecords::FileOps ops = RecentRecords::systemFileOps();
        // moveToTrash always fails, standing in for a disk with no trash.
        ops.moveToTrash = [](const QString&, QString*, QString* error) {
            *error = QStringLiteral("no trash on this disk");
            return false;
        };
        w->records().setFileOps(ops);
        // The single queued answer replies to the one confirmation. No keeps the file and the row,
        // Yes deletes both for good, and in neither case is anything left to undo.
        dialogs.confirmAnswers = {yes};
        clickItem(1);
        QTest::keyClick(list(), Qt::Key_Delete);
        settleRecords();
        settleRecords();
        ASSERT_EQ(dialogs.ofKind(QStringLiteral("confirm")).size(), 1);
        EXPECT_TRUE(dialogs.texts(QStringLiteral("confirm"))[0].contains(
            QStringLiteral("Delete it for good?")));
        EXPECT_EQ(QFileInfo::exists(recDir + QStringLiteral("/b.mp3")), !yes);
        EXPECT_EQ(dbRows().size(), yes ? 2 : 3);
        EXPECT_FALSE(w->records().canUndo());
        // The window is dropped so the next pass opens a new one on the reseeded files.
        w.reset();
        dialogs.shown.clear();
    }
}

TEST_F(RecordsWindow, ThePreviewedRecordIsStoppedBeforeItGoesToTheTrash) {
    seedThree();
    open();
    clickItem(1);
    w->form().btnopen->trigger();
    settle();
    // The calls are cleared after the preview opens, so only what Delete causes is compared: Stop,
    // then Close, before the file leaves the folder.
    engines.player->calls.clear();
    QTest::keyClick(list(), Qt::Key_Delete);
    settleRecords();
    EXPECT_EQ(engines.player->calls, (QStringList{"Stop", "Close"}));
    EXPECT_FALSE(QFileInfo::exists(recDir + QStringLiteral("/b.mp3")));
}

// With the destination field focused on another page, Delete removes the character after the
// cursor (here the first one) and touches no record, even though one is checked.
TEST_F(RecordsWindow, DeleteInATextFieldDeletesTextNotARecord) {
    seedThree();
    open();
    clickItem(1);
    w->form().cxPageControl2->setCurrentWidget(w->form().cxTabSheet6);
    w->form().edtDestination->setFocus();
    w->form().edtDestination->setCursorPosition(0);
    const QString text = w->form().edtDestination->text();
    QTest::keyClick(w->form().edtDestination, Qt::Key_Delete);
    settleRecords();
    EXPECT_EQ(w->form().edtDestination->text(), text.mid(1));
    EXPECT_EQ(dbRows().size(), 3);
    EXPECT_TRUE(QFileInfo::exists(recDir + QStringLiteral("/b.mp3")));
}

TEST_F(RecordsWindow, TooltipTellsLengthSizeFormatAndFolderReadInTheBackground) {
    // The locale is fixed so sizes and lengths format the same way on every machine; it is reset
    // at the end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Three rows: a complete 65-second wav, a 5-byte recording whose length cannot be read, and a
    // row whose file was never created.
    seedRows({{makeWav(QStringLiteral("long.wav"), 65), QStringLiteral("2024-03-01 09:00:00")},
              {makeRecording(QStringLiteral("broken.mp3")), QStringLiteral("2024-03-02 09:00:00")},
              {recDir + QStringLiteral("/gone.ogg"), QStringLiteral("2024-03-03 09:00:00")}});
    open();
    auto hover = [&](int index) {
        QListWidget* l = list();
        const QPoint at = l->visualItemRect(l->item(index)).center();
        // A ToolTip help event at the item's centre is what a real hover sends; itemToolTip then
        // returns the text held for that index.
        QHelpEvent event(QEvent::ToolTip, at, l->viewport()->mapToGlobal(at));
        QApplication::sendEvent(l->viewport(), &event);
        return w->form().grpRecent->itemToolTip(index);
    };
    // The length is read in the background, so the first hover shows "reading..." and later hovers
    // return the finished text.
    EXPECT_TRUE(hover(0).contains(QStringLiteral("Length: reading...")));
    // Each item is hovered once, so all three reads start before the wait.
    for (int i : {0, 1, 2}) hover(i);
    EXPECT_TRUE(testenv::waitFor(
        [&] {
            for (int i : {0, 1, 2})
                if (hover(i).contains(QStringLiteral("reading..."))) return false;
            return true;
        },
        10000));
    // 65 seconds shows as 0:01:05. The size is decimal megabytes: 11,466,000 data bytes plus the
    // 44-byte header is about 11.47 million bytes, shown as 11.5 MB.
    EXPECT_EQ(hover(0), QStringLiteral("long.wav\nLength: 0:01:05\nSize: 11.5 MB\nFormat: "
                                       "wav\nFolder: %1")
                            .arg(recDir))
        << hover(0).toStdString();
    const QString broken = hover(1);
    EXPECT_TRUE(broken.contains(QStringLiteral("Length: unknown (")) &&
                broken.contains(QStringLiteral("Size: 5 bytes")))
        << broken.toStdString();
    EXPECT_TRUE(hover(2).contains(QStringLiteral("Length: unknown (the file is not there)")))
        << hover(2).toStdString();
    QLocale::setDefault(QLocale::system());
}

TEST_F(RecordsWindow, AnItemDragsOutAsItsFile) {
    seedThree();
    open();
    QListWidget* l = list();
    const QModelIndex index = l->model()->index(1, 0);
    // The caller owns the QMimeData the model returns, hence the unique_ptr. It must hold exactly
    // b.mp3 as a local file URL.
    std::unique_ptr<QMimeData> data(l->model()->mimeData({index}));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(recDir + QStringLiteral("/b.mp3"))});
    EXPECT_TRUE(l->dragEnabled());
    EXPECT_EQ(l->model()->supportedDragActions() & Qt::CopyAction, Qt::CopyAction);
}

TEST_F(RecordsWindow, APreviewShowsWhatPlaysAndIsSteeredByKeys) {
    seedThree();
    open();
    EXPECT_FALSE(w->stbPreview->isVisible());
    clickItem(1);
    // The double-click on the checked item starts the preview.
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {},
                       list()->visualItemRect(list()->item(1)).center());
    // These values are set before settle(), so the preview line built while the event loop runs
    // shows them. 12400 ms shows as 0:12 (seconds are cut, not rounded) and 65000 ms as 1:05.
    engines.player->lengthMs = 65000;
    engines.player->positionMs = 12400;
    settle();
    ASSERT_TRUE(engines.player->calls.contains(QStringLiteral("Play")));
    EXPECT_TRUE(w->stbPreview->isVisible());
    EXPECT_TRUE(w->btnPreviewStop->isVisible());
    EXPECT_EQ(w->stbPreview->text(), QStringLiteral("Playing b.mp3  0:12 / 1:05"));
    // The line moves on by itself each second.
    engines.player->positionMs = 13500;
    // The spy waits up to 3 seconds for tmrPreview's next tick, after which the line shows the new
    // 13500 ms as 0:13.
    QSignalSpy tick(w->tmrPreview, &QTimer::timeout);
    ASSERT_TRUE(tick.wait(3000));
    EXPECT_EQ(w->stbPreview->text(), QStringLiteral("Playing b.mp3  0:13 / 1:05"));

    engines.player->calls.clear();
    // Each arrow seeks 5000 ms from the current position: 13500 + 5000 = 18500, then 13500, 8500
    // and 3500, and 3500 - 5000 is held at 0. The player's position follows each seek, as the
    // Paused line at 0:00 confirms.
    QTest::keyClick(list(), Qt::Key_Right);
    QTest::keyClick(list(), Qt::Key_Left);
    QTest::keyClick(list(), Qt::Key_Left);
    QTest::keyClick(list(), Qt::Key_Left);
    QTest::keyClick(list(), Qt::Key_Left);
    EXPECT_EQ(engines.player->calls,
              (QStringList{"Seek(18500)", "Seek(13500)", "Seek(8500)", "Seek(3500)", "Seek(0)"}));
    EXPECT_EQ(w->form().grpRecent->checkedIndex(), 1) << "the keys steer the preview, not the list";
    engines.player->calls.clear();
    // Space toggles the preview: Pause first, then Resume.
    QTest::keyClick(list(), Qt::Key_Space);
    EXPECT_EQ(engines.player->calls, QStringList{"Pause"});
    EXPECT_EQ(w->stbPreview->text(), QStringLiteral("Paused b.mp3  0:00 / 1:05"));
    QTest::keyClick(list(), Qt::Key_Space);
    EXPECT_EQ(engines.player->calls, (QStringList{"Pause", "Resume"}));

    // The Stop beside the line is the menu's Stop.
    engines.player->calls.clear();
    QTest::mouseClick(w->btnPreviewStop, Qt::LeftButton);
    EXPECT_EQ(engines.player->calls, (QStringList{"Stop", "Close"}));
    EXPECT_FALSE(w->stbPreview->isVisible());
    EXPECT_FALSE(w->btnPreviewStop->isVisible());
    // With nothing playing, the keys are the list's again.
    engines.player->calls.clear();
    // With the preview stopped, Space goes to the list and causes no player call.
    QTest::keyClick(list(), Qt::Key_Space);
    EXPECT_TRUE(engines.player->calls.isEmpty());

    // The end of the file clears the line.
    w->form().btnopen->trigger();
    settle();
    EXPECT_TRUE(w->stbPreview->isVisible());
    // The end of playback hides the line and stops the timer at once, with no settle needed.
    engines.player->endPlayback();
    EXPECT_FALSE(w->stbPreview->isVisible());
    EXPECT_FALSE(w->tmrPreview->isActive());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(RecordsWindow, ATakeJustSavedCanBeRenamedAndTrashed) {
    open();
    const QString dest = testenv::makeTempDir(QStringLiteral("dest"));
    w->form().edtDestination->setText(dest);
    // ASSERT_NO_FATAL_FAILURE ends the test when an ASSERT inside recordATake failed, which on its
    // own would end only the helper.
    ASSERT_NO_FATAL_FAILURE(recordATake());
    ASSERT_EQ(w->form().grpRecent->itemCount(), 1);
    renameByKeys(0, QStringLiteral("Take one"));
    EXPECT_TRUE(dialogs.shown.isEmpty())
        << dialogs.texts(QStringLiteral("warning")).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/Take one.mp3")));
    // value(0) gives a default row instead of failing when the table is empty.
    EXPECT_EQ(dbRows().value(0).filename, QStringLiteral("Take one.mp3"));
    clickItem(0);
    QTest::keyClick(list(), Qt::Key_Delete);
    settleRecords();
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/Take one.mp3")));
    EXPECT_TRUE(dbRows().isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(RecordsWindow, ANewTakeIsScrolledIntoViewAndTheCheckedRecordStays) {
    QList<QPair<QString, QString>> rows;
    for (int i = 0; i < 40; ++i)
        rows.append({makeRecording(QStringLiteral("r%1.mp3").arg(i)),
                     QStringLiteral("2024-03-01 10:%1:00").arg(i, 2, 10, QLatin1Char('0'))});
    seedRows(rows);
    open();
    clickItem(0);
    // The checked first item is in view before the take is recorded.
    ASSERT_TRUE(list()->viewport()->rect().intersects(list()->visualItemRect(list()->item(0))));
    w->form().edtDestination->setText(testenv::makeTempDir(QStringLiteral("dest")));
    ASSERT_NO_FATAL_FAILURE(recordATake());
    ASSERT_EQ(w->form().grpRecent->itemCount(), 41);
    // The new take is the newest, so it is item 40, the last. It must be fully in view after
    // recording, while the check stays on item 0.
    const QRect last = list()->visualItemRect(list()->item(40));
    EXPECT_TRUE(list()->viewport()->rect().contains(last)) << "the new take is in view";
    EXPECT_EQ(w->form().grpRecent->checkedIndex(), 0) << "the record the user chose stays chosen";
}

}  // namespace
