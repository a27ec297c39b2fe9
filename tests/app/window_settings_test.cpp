/*
 * Drives the main window through its settings file, Data.ini in the data folder. Each test writes
 * that file or changes controls, then opens, closes or drops the window, and checks both the
 * controls and the file's text. The SettingsWindow helpers only write and read the file; open()
 * builds the window from it, and the window writes it back on closeWindow() and also as each
 * choice is made. Covered are the defaults, round trips, remembering the input device, letter
 * case, out-of-range and garbage values, a file that cannot be written, window placement and
 * width, and typing into the editable lists.
 */
#include "WindowFixture.h"

#include "widgets/Tag.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QRandomGenerator>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace {

class SettingsWindow : public WindowTest {
protected:
    // The settings file sits directly in dataDir, so a test that breaks dataDir also breaks this
    // path.
    QString iniPath() const { return dataDir + QStringLiteral("/Data.ini"); }
    void writeIni(const QByteArray& text) {
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray readIni() const {
        QFile f(iniPath());
        // A missing or unreadable file reads as empty, so checks with contains() fail instead of
        // crashing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(SettingsWindow, FirstRunUsesTheDefaultsAndCloseWritesEveryKeyInOrder) {
    // With no settings file: the window at 0,0, the music folder in native separators, the first
    // input and skin, mp3, and the expanded form with tag 0. Closing writes all seven sections in
    // the order shown.
    open();
    EXPECT_EQ(w->pos(), QPoint(0, 0));
    EXPECT_EQ(
        w->form().edtDestination->text(),
        QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::MusicLocation)));
    EXPECT_EQ(w->form().cmbDevice->currentIndex(), 0);
    EXPECT_EQ(w->form().cmdformat->currentText(), QStringLiteral("mp3"));
    EXPECT_FALSE(w->form().tsopenfolder->isChecked());
    EXPECT_EQ(w->form().cmbSkin->currentIndex(), 0);
    EXPECT_EQ(w->form().ribbon->ColorSchemeAccent(), rcsaPurple);
    EXPECT_EQ(tagOf(w->form().btnMore), 0);
    EXPECT_TRUE(w->form().gbSecond->isVisibleTo(w.get()));
    const QString music = w->form().edtDestination->text();
    closeWindow();
    const QString expected =
        QStringLiteral(
            "[Form]\nLeft=0\nTop=0\n\n[Directory]\nDestination=%1\nfolder=0\n\n"
            "[DEVICE]\nDevID=0\nDevKey=id:Mic A\nDevName=Mic A\n\n[FORMAT]\nOutput=0\n\n"
            "[SKIN]\nid=0\n\n"
            "[FORMSIZE]\ncollapse=0\n\n[TIMER]\nStopAfter=0\nStartAt=\n")
            .arg(music);
    QString text = QString::fromUtf8(readIni());
    // The writer may put spaces around "=", so they are removed before comparing; trimming ignores
    // a trailing blank line.
    text.replace(QStringLiteral(" = "), QStringLiteral("="));
    EXPECT_EQ(text.trimmed(), expected.trimmed());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(SettingsWindow, ChangedChoicesComeBackAtTheNextStart) {
    open();
    w->move(40, 60);
    w->form().edtDestination->setText(QStringLiteral("/srv/audio"));
    w->form().cmbDevice->setCurrentIndex(1);
    // Format index 2 is flac and skin 3 is Orange. The More click collapses the form (tag 1,
    // gbSecond hidden), and all of this must come back after close and reopen.
    w->form().cmdformat->setCurrentIndex(2);
    w->form().tsopenfolder->setChecked(true);
    w->form().cmbSkin->setCurrentIndex(3);
    w->form().btnMore->click();
    closeWindow();
    open();
    EXPECT_EQ(w->pos(), QPoint(40, 60));
    EXPECT_EQ(w->form().edtDestination->text(), QStringLiteral("/srv/audio"));
    EXPECT_EQ(w->form().cmbDevice->currentIndex(), 1);
    EXPECT_EQ(w->form().cmdformat->currentText(), QStringLiteral("flac"));
    EXPECT_TRUE(w->form().tsopenfolder->isChecked());
    EXPECT_EQ(w->form().cmbSkin->currentText(), QStringLiteral("Orange"));
    EXPECT_EQ(w->form().ribbon->ColorSchemeAccent(), rcsaOrange);
    EXPECT_EQ(tagOf(w->form().btnMore), 1);
    EXPECT_FALSE(w->form().gbSecond->isVisibleTo(w.get()));
}

// Every choice reaches Data.ini as it is made, not only at close: a crash, a power cut or a killed
// session keeps them. (The window goes away here without its close query, as in a crash.)
TEST_F(SettingsWindow, ChoicesAreSavedAsTheyAreMadeAndSurviveACrash) {
    open();
    w->form().edtDestination->setText(QStringLiteral("/srv/takes"));
    w->form().cmbDevice->setCurrentIndex(1);
    w->form().cmdformat->setCurrentIndex(3);
    w->form().tsopenfolder->setChecked(true);
    w->form().cmbSkin->setCurrentIndex(4);
    w->form().btnMore->click();
    // Lets any write queued by the changes reach the file before it is read: format 3 is aac, skin
    // 4 Yellow, and input 1 Mic B.
    settle();
    const QByteArray saved = readIni();
    for (const char* line : {"Destination=/srv/takes", "DevID=1", "DevKey=id:Mic B", "Output=3",
                             "folder=1", "id=4", "collapse=1"})
        EXPECT_TRUE(saved.contains(line)) << line << "\n" << saved.toStdString();
    w.reset();  // no close query
    open();
    EXPECT_EQ(w->form().edtDestination->text(), QStringLiteral("/srv/takes"));
    EXPECT_EQ(w->form().cmbDevice->currentText(), QStringLiteral("Mic B"));
    EXPECT_EQ(w->form().cmdformat->currentText(), QStringLiteral("aac"));
    EXPECT_TRUE(w->form().tsopenfolder->isChecked());
    EXPECT_EQ(w->form().cmbSkin->currentText(), QStringLiteral("Yellow"));
    EXPECT_EQ(tagOf(w->form().btnMore), 1);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// The input is remembered by what it is (DevKey), which wins over its position (DevID): another
// device plugged in, or made the default, does not change which input is recorded.
TEST_F(SettingsWindow, TheInputIsRememberedByIdentityNotByPosition) {
    struct Case {
        const char* what;
        QByteArray ini;
        QStringList devices;
        QString selected;  // empty: none
    };
    // Mic B stored at index 1 now sits at index 2 and is still found by its key. When Mic B is
    // absent, nothing is selected rather than Mic A at index 1. Without a DevKey, index 1 is used
    // as it stands.
    const Case cases[] = {
        {"moved by a new default",
         "[DEVICE]\nDevID=1\nDevKey=id:Mic B\nDevName=Mic B\n",
         {"Headset", "Mic A", "Mic B"},
         QStringLiteral("Mic B")},
        {"absent: nothing, not its neighbour",
         "[DEVICE]\nDevID=1\nDevKey=id:Mic B\nDevName=Mic B\n",
         {"Headset", "Mic A"},
         QString()},
        {"no identity kept (an older file): the position",
         "[DEVICE]\nDevID=1\n",
         {"Headset", "Mic A"},
         QStringLiteral("Mic A")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeIni(c.ini);
        engines.recorderDevices = c.devices;
        open();
        EXPECT_EQ(w->form().cmbDevice->currentIndex() >= 0 ? w->form().cmbDevice->currentText()
                                                           : QString(),
                  c.selected);
        // Record is enabled exactly when an input is selected.
        EXPECT_EQ(w->form().btnrecord->isEnabled(), !c.selected.isEmpty());
        if (c.selected.isEmpty()) {
            EXPECT_FALSE(w->stbInput->isHidden());
            EXPECT_TRUE(
                w->stbInput->toolTip().contains(QStringLiteral("\"Mic B\" is not connected")))
                << w->stbInput->toolTip().toStdString();
            // Plugged in: chosen again by itself.
            engines.recorder->devices = {"Headset", "Mic A", "Mic B"};
            engines.recorder->announceInputs();
            EXPECT_EQ(w->form().cmbDevice->currentText(), QStringLiteral("Mic B"));
            EXPECT_TRUE(w->form().btnrecord->isEnabled());
            EXPECT_TRUE(w->stbInput->isHidden());
        }
        closeWindow();
        // The file is removed so the next case starts only from its own ini.
        QFile::remove(iniPath());
    }
}

// With no input listed when the window closes (the sound server is away), the position written
// is -1 as always, and the input chosen is still the one the next start looks for.
TEST_F(SettingsWindow, AnInputAwayAtCloseIsStillTheOneChosenNextTime) {
    open();
    w->form().cmbDevice->setCurrentIndex(1);
    // With the list emptied, no index is selected, so close writes DevID=-1; DevKey still names
    // Mic B, and the reopened window finds Mic B by that key.
    engines.recorder->devices = {};
    engines.recorder->announceInputs();
    closeWindow();
    EXPECT_TRUE(readIni().contains("DevID=-1")) << readIni().toStdString();
    EXPECT_TRUE(readIni().contains("DevKey=id:Mic B")) << readIni().toStdString();
    open();
    EXPECT_EQ(w->form().cmbDevice->currentText(), QStringLiteral("Mic B"));
}

TEST_F(SettingsWindow, NamesInOtherLetterCasesAreRead) {
    // Section and key names match whatever their letter case; ID=2 gives the green accent.
    writeIni("[form]\nleft=12\nTOP=34\n[directory]\nDESTINATION=/x\nFolder=1\n[Skin]\nID=2\n");
    open();
    EXPECT_EQ(w->pos(), QPoint(12, 34));
    EXPECT_EQ(w->form().edtDestination->text(), QStringLiteral("/x"));
    EXPECT_TRUE(w->form().tsopenfolder->isChecked());
    EXPECT_EQ(w->form().ribbon->ColorSchemeAccent(), rcsaGreen);
}

TEST_F(SettingsWindow, CollapseValuesAndTheHeightRules) {
    struct Case {
        const char* stored;
        int tag;
        int height;
    };
    for (const Case& c :
         {Case{"0", 0, 530}, Case{"1", 1, 161}, Case{"7", 1, 161}, Case{"nonsense", 0, 530}}) {
        writeIni(QByteArray("[FORMSIZE]\ncollapse=") + c.stored + "\n");
        open();
        EXPECT_EQ(tagOf(w->form().btnMore), c.tag) << c.stored;
        EXPECT_EQ(w->height(), c.height) << c.stored;
        EXPECT_EQ(w->form().gbSecond->isVisibleTo(w.get()), c.tag == 0) << c.stored;
        // Dropping the window means the next case opens a new one from its own ini.
        w.reset();
    }
}

TEST_F(SettingsWindow, MoreTwiceReturnsToTheSameStateAndHeight) {
    open();
    const int expandedHeight = w->height();
    // Collapsing sets the height to 161 and the text to "More"; a second click brings back the
    // height it had, and the width stays 579.
    w->form().btnMore->click();
    EXPECT_EQ(w->height(), 161);
    EXPECT_EQ(tagOf(w->form().btnMore), 1);
    EXPECT_EQ(w->form().btnMore->text(), QStringLiteral("More"));
    w->form().btnMore->click();
    EXPECT_EQ(w->height(), expandedHeight);
    EXPECT_EQ(tagOf(w->form().btnMore), 0);
    EXPECT_EQ(w->width(), 579);
}

TEST_F(SettingsWindow, AnEmptyDestinationStaysEmpty) {
    // A stored empty destination is kept empty instead of being replaced by the music folder
    // default.
    writeIni("[Directory]\nDestination=\n");
    open();
    EXPECT_EQ(w->form().edtDestination->text(), QString());
}

TEST_F(SettingsWindow, StoredIndexesOutsideTheListsSelectNothing) {
    // Format 9 and skin -1 select nothing, and the accent stays the purple default, while device
    // 99 falls back to the first input. On close, the lists with no selection are written as -1.
    writeIni("[FORMAT]\nOutput=9\n[SKIN]\nid=-1\n[DEVICE]\nDevID=99\n");
    open();
    EXPECT_EQ(w->form().cmdformat->currentIndex(), -1);
    EXPECT_EQ(w->form().cmbSkin->currentIndex(), -1);
    EXPECT_EQ(w->form().ribbon->ColorSchemeAccent(), rcsaPurple);
    EXPECT_EQ(w->form().cmbDevice->currentIndex(), 0);
    closeWindow();
    const QString text = QString::fromUtf8(readIni()).remove(QLatin1Char(' '));
    EXPECT_TRUE(text.contains(QStringLiteral("Output=-1")));
    EXPECT_TRUE(text.contains(QStringLiteral("id=-1")));
}

TEST_F(SettingsWindow, GarbageSettingsFileGivesTheDefaults) {
    QByteArray junk(200000, '\0');
    auto* rng = QRandomGenerator::global();
    // 200,000 random bytes, different on each run; whatever the content, the window must open with
    // the defaults.
    for (auto& b : junk) b = char(rng->bounded(256));
    writeIni(junk);
    open();
    EXPECT_EQ(w->form().cmdformat->currentIndex(), 0);
    EXPECT_EQ(w->form().cmbSkin->currentIndex(), 0);
    EXPECT_EQ(tagOf(w->form().btnMore), 0);
}

TEST_F(SettingsWindow, ASettingsFileThatCannotBeWrittenWarnsAndTheWindowStillCloses) {
    open();
    // The data folder is replaced by a file: nothing can be written there any more.
    ASSERT_TRUE(QDir(dataDir).removeRecursively());
    // A file with the data folder's name blocks creating Data.ini inside it.
    QFile blocker(dataDir);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    w->show();
    // Closing still succeeds, with exactly one warning that names the ini path, and the window
    // hides.
    EXPECT_TRUE(w->close());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("warning"));
    EXPECT_TRUE(dialogs.shown[0].text.contains(iniPath())) << dialogs.shown[0].text.toStdString();
    EXPECT_FALSE(w->isVisible());
}

TEST_F(SettingsWindow, ASecondCloseQueryWritesAgainSafely) {
    open();
    bool canClose = true;
    // Calling the close query twice writes the file twice; the second write carries the format
    // changed in between and still allows closing.
    w->FormCloseQuery(w.get(), canClose);
    w->form().cmdformat->setCurrentIndex(5);
    w->FormCloseQuery(w.get(), canClose);
    EXPECT_TRUE(canClose);
    EXPECT_TRUE(
        QString::fromUtf8(readIni()).remove(QLatin1Char(' ')).contains(QStringLiteral("Output=5")));
}

TEST_F(SettingsWindow, TheWindowKeepsItsWidthWhateverAsksToResizeIt) {
    open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    const int width = w->width();
    EXPECT_GE(width, 570);
    w->resize(400, 200);
    // The short wait lets the window system apply the resize before the width is read: width stays
    // fixed, height may change.
    QTest::qWait(50);
    EXPECT_EQ(w->width(), width);
    w->form().btnMore->click();
    EXPECT_EQ(w->width(), width) << "collapsing changes only the height";
    w->form().btnMore->click();
    EXPECT_EQ(w->width(), width);
}

TEST_F(SettingsWindow, EachSkinIndexGivesItsAccent) {
    open();
    // Skin indexes 0 to 4 give purple, blue, green, orange and yellow.
    const std::pair<int, RibbonAccent> table[] = {
        {0, rcsaPurple}, {1, rcsaBlue}, {2, rcsaGreen}, {3, rcsaOrange}, {4, rcsaYellow}};
    for (const auto& [index, accent] : table) {
        w->form().cmbSkin->setCurrentIndex(index);
        EXPECT_EQ(w->form().ribbon->ColorSchemeAccent(), accent) << index;
    }
    // Typed text that names no item leaves the accent alone.
    w->form().cmbSkin->setCurrentIndex(-1);
    w->form().cmbSkin->setEditText(QStringLiteral("Teal"));
    EXPECT_EQ(w->form().ribbon->ColorSchemeAccent(), rcsaYellow);
    // The status bar carries white text: the accent's shade that reads against it.
    EXPECT_TRUE(w->form().stbMain->styleSheet().contains(accentTextColor(rcsaYellow).name()));
}

TEST_F(SettingsWindow, ClockShowsDateAndTimeInTheStatusBar) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    clock = QDateTime(QDate(2019, 8, 5), QTime(14, 3, 9));
    // The panel stays empty until the timer handler runs. It is called directly instead of
    // waiting, and formats the fixture's clock as day, short month, year and 24-hour time after
    // "@".
    open();
    EXPECT_EQ(w->stbPanel0->text(), QString());
    w->tmrDateTimeTimer(w->tmrDateTime);
    EXPECT_EQ(w->stbPanel0->text(), QStringLiteral("Date & Time : 05 Aug 2019 @ 14:03:09"));
    QLocale::setDefault(QLocale::system());
}

TEST_F(SettingsWindow, ChangeFolderTakesAConfirmedFolderAndIgnoresCancel) {
    open();
    w->form().edtDestination->setText(QStringLiteral("/before"));
    // A cleared answer stands for Cancel and keeps the text. The first dialog starts in the
    // current directory, not at the destination; once a folder is chosen, the next dialog starts
    // there.
    dialogs.folderAnswer.reset();
    w->form().btnFolder->click();
    EXPECT_EQ(w->form().edtDestination->text(), QStringLiteral("/before"));
    EXPECT_EQ(dialogs.lastFolderStart, QDir::currentPath()) << "not primed with the destination";
    dialogs.folderAnswer = QStringLiteral("/chosen");
    w->form().btnFolder->click();
    EXPECT_EQ(w->form().edtDestination->text(), QStringLiteral("/chosen"));
    w->form().btnFolder->click();
    EXPECT_EQ(dialogs.lastFolderStart, QStringLiteral("/chosen"));
}

TEST_F(SettingsWindow, DonateShowsTheBoxAndChangesNothing) {
    open();
    const QString destination = w->form().edtDestination->text();
    // Donate shows one input dialog and nothing else, and leaves the destination as it was.
    w->form().btnDonate->click();
    const auto inputs = dialogs.ofKind(QStringLiteral("input"));
    ASSERT_EQ(inputs.size(), 1);
    EXPECT_EQ(inputs[0].title, QStringLiteral("Donate via PayPal"));
    EXPECT_TRUE(inputs[0].text.startsWith(QStringLiteral("Donate any amount via PayPal to : |")));
    EXPECT_EQ(w->form().edtDestination->text(), destination);
    EXPECT_EQ(dialogs.shown.size(), 1);
}

}  // namespace

namespace {

TEST_F(SettingsWindow, AStoredPositionOffEveryScreenIsBroughtBack) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        QPoint stored;
        bool keptAsIs;
    };
    // One position far off every screen, one mostly past the bottom right, and one inside. Each is
    // placed fully within the primary screen's available area; only the inside one is kept
    // exactly, and the far-off one is not written back on close.
    const Case cases[] = {
        {{-100000, 100000}, false},
        {{screen.right() - 100, screen.bottom() - 50}, false},  // mostly off to the bottom right
        {{screen.left() + 10, screen.top() + 20}, true},
    };
    for (const Case& c : cases) {
        writeIni(QStringLiteral("[Form]\nLeft=%1\nTop=%2\n")
                     .arg(c.stored.x())
                     .arg(c.stored.y())
                     .toUtf8());
        open();
        const QRect placed(w->pos(), w->size());
        EXPECT_TRUE(screen.contains(placed)) << c.stored.x() << "," << c.stored.y();
        if (c.keptAsIs) {
            EXPECT_EQ(w->pos(), c.stored);
        }
        closeWindow();
        const QByteArray saved = readIni();
        EXPECT_FALSE(saved.contains("100000")) << "the unreachable position is not written back";
    }
}

// Types into an editable list the way a user does: select all, then the keys.
void typeInto(QComboBox* box, const QString& text) {
    // A fatal failure returns only from this function. Ctrl+A selects the whole text, so the typed
    // keys replace it.
    QLineEdit* edit = box->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

TEST_F(SettingsWindow, TypedTextInTheListsIsTheSelectionAtOnce) {
    QString dest = testenv::makeTempDir(QStringLiteral("dest"));
    open();
    w->form().edtDestination->setText(dest);
    w->form().cmdformat->setCurrentIndex(0);  // mp3
    // Typing "wav" selects index 4 at once, and the next recording's SetOutputFile call must name
    // a .wav file. Its other arguments are matched as they stand.
    typeInto(w->form().cmdformat, QStringLiteral("wav"));
    EXPECT_EQ(w->form().cmdformat->currentIndex(), 4);
    QTest::mouseClick(w->form().btnrecord, Qt::LeftButton);
    ASSERT_TRUE(w->isRecording());
    ASSERT_TRUE(testenv::waitFor(
        [&] { return engines.recorder->count(QStringLiteral("Play")) == 1; }, 10000));
    EXPECT_TRUE(engines.recorder->calls.filter(QStringLiteral("SetOutputFile"))
                    .value(0)
                    .endsWith(QStringLiteral(".wav,3,0)")))
        << engines.recorder->calls.join(' ').toStdString();
    QTest::mouseClick(w->form().btnstop, Qt::LeftButton);
    ASSERT_TRUE(testenv::waitFor([&] { return !w->isRecording(); }, 10000));

    // Matching ignores letter case: "green" selects index 2 and its accent.
    typeInto(w->form().cmbSkin, QStringLiteral("green"));
    EXPECT_EQ(w->form().cmbSkin->currentIndex(), 2);
    EXPECT_EQ(w->form().ribbon->ColorSchemeAccent(), rcsaGreen);

    // Text that names no format selects none: Start refuses, and close saves -1.
    typeInto(w->form().cmdformat, QStringLiteral("wma"));
    EXPECT_EQ(w->form().cmdformat->currentIndex(), -1);
    EXPECT_EQ(w->form().cmdformat->currentText(), QStringLiteral("wma"))
        << "the typing stays as typed";
    dialogs.shown.clear();
    QTest::mouseClick(w->form().btnrecord, Qt::LeftButton);
    EXPECT_FALSE(w->isRecording());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("output format")));
    closeWindow();
    EXPECT_TRUE(readIni().contains("Output=-1")) << readIni().toStdString();
    EXPECT_TRUE(readIni().contains("id=2"));
}

}  // namespace

namespace {

// The path is "/tmp" plus 21 parts of "/" and 200 d's, 4,225 characters long, and each name stays
// under the usual 255-byte limit. The field keeps it whole, Start refuses with "too long" and
// sends no Play, and close saves it back whole.
TEST_F(SettingsWindow, ALongDestinationIsKeptWholeAndStartSaysWhenItIsTooLong) {
    // Deeper than the system's path limit (4096 bytes), in names short enough to be valid.
    QString deep = QStringLiteral("/tmp");
    while (deep.size() < 4200) deep += QStringLiteral("/") + QString(200, u'd');
    writeIni(QStringLiteral("[Directory]\nDestination=%1\n").arg(deep).toUtf8());
    open();
    EXPECT_EQ(w->form().edtDestination->text(), deep)
        << "cut to " << w->form().edtDestination->text().size();
    engines.recorder->calls.clear();
    QTest::mouseClick(w->form().btnrecord, Qt::LeftButton);
    EXPECT_FALSE(w->isRecording());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("too long")))
        << dialogs.shown[0].text.toStdString();
    EXPECT_EQ(engines.recorder->count(QStringLiteral("Play")), 0);
    closeWindow();
    EXPECT_TRUE(readIni().contains(deep.toUtf8())) << "the whole path is saved back";
}

}  // namespace
