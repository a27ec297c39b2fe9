/*
 * Checks the main window's structure against fixed tables: each named member must exist and derive
 * from a given class, the bare layout's texts must match, and placed controls must sit at exact
 * coordinates. Further tests cover combo lists, initial states, timers, tab pages, the fixed
 * window size, the popup menu, images and the About texts. The Construction tests point the data
 * folder at a nested path and check creation, the fallback used when the folder is empty, and the
 * warnings plus quit request when a file blocks it.
 */
#include "WindowFixture.h"

#include "widgets/ActivityIndicator.h"
#include "widgets/Gallery.h"
#include "widgets/ImageList.h"
#include "widgets/Tag.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

namespace {

// name is passed to findChild, and kind is tested with QObject::inherits, so an object of a
// subclass also passes.
struct MemberKind {
    const char* name;
    const char* kind;  // a class the member must be, or derive from
};

// Every member of the window by its name, with the kind of object that stands for it here.
const MemberKind kMembers[] = {
    {"ribbon", "RibbonStrip"},
    {"barMan", "QObject"},
    {"stbMain", "QStatusBar"},
    {"skin", "QObject"},
    {"dxBarManager1Bar2", "QToolBar"},
    {"imgLst32", "ImageList"},
    {"imgLst24", "ImageList"},
    {"tmrDur", "QTimer"},
    {"tmrDateTime", "QTimer"},
    {"rMenu", "QMenu"},
    {"btnClear", "QAction"},
    {"btnLoc", "QAction"},
    {"btnopen", "QAction"},
    {"btnStops", "QAction"},
    {"gbMain", "QFrame"},
    {"btnrecord", "QPushButton"},
    {"btnPause", "QPushButton"},
    {"btnstop", "QPushButton"},
    {"btnMore", "QPushButton"},
    {"gbSecond", "QFrame"},
    {"cxPageControl2", "QTabWidget"},
    {"cxTabSheet4", "QWidget"},
    {"cxTabSheet6", "QWidget"},
    {"cxTabSheet7", "QWidget"},
    {"bvgcRecent", "GalleryControl"},
    {"grpRecent", "GalleryGroup"},
    {"dxRibbonBackstageViewGalleryControl3", "GalleryControl"},
    {"dxRibbonBackstageViewGalleryGroup3", "GalleryGroup"},
    {"dxRibbonBackstageViewGalleryControl4", "GalleryControl"},
    {"dxRibbonBackstageViewGalleryGroup4", "GalleryGroup"},
    {"cxGroupBox4", "QFrame"},
    {"cxLabel7", "QLabel"},
    {"cxLabel8", "QLabel"},
    {"btnDonate", "QPushButton"},
    {"cxPageControl3", "QTabWidget"},
    {"cxTabSheet5", "QWidget"},
    {"cxMemo2", "QPlainTextEdit"},
    {"cxTabSheet8", "QWidget"},
    {"cxRichEdit2", "QTextEdit"},
    {"cxTabSheet9", "QWidget"},
    {"dxRibbonBackstageViewGalleryControl5", "GalleryControl"},
    {"dxRibbonBackstageViewGalleryGroup5", "GalleryGroup"},
    {"cxTabSheet10", "QWidget"},
    {"cxRichEdit3", "QTextEdit"},
    {"lblFileInfo", "QLabel"},
    {"lbldur", "QLabel"},
    {"tsopenfolder", "ToggleSwitch"},
    {"btnrefresh", "QPushButton"},
    {"cxLabel9", "QLabel"},
    {"cmbDevice", "QComboBox"},
    {"cxLabel11", "QLabel"},
    {"cmdformat", "QComboBox"},
    {"cxLabel10", "QLabel"},
    {"aiload", "ActivityIndicator"},
    {"edtDestination", "QLineEdit"},
    {"btnFolder", "QPushButton"},
    {"folderN", "FolderDialog"},
    {"cxLabel1", "QLabel"},
    {"cmbSkin", "QComboBox"},
};

// An empty subclass, so these tests report under their own suite name.
class WindowLayout : public WindowTest {};

TEST_F(WindowLayout, EveryMemberExistsWithItsNameAndKind) {
    open();
    for (const auto& m : kMembers) {
        // findChild searches recursively by object name, so members inside tabs and frames are
        // found; only one object per name is checked.
        QObject* o = w->findChild<QObject*>(QString::fromLatin1(m.name));
        ASSERT_NE(o, nullptr) << m.name;
        EXPECT_TRUE(o->inherits(m.kind)) << m.name << " is a " << o->metaObject()->className();
    }
    // The window's own name is checked separately, since findChild only searches its children.
    EXPECT_EQ(w->objectName(), QStringLiteral("TfrmVospaRecorder"));
}

// A property is read by name through QObject::property and compared as text.
struct TextCase {
    const char* name;
    const char* property;
    const char* expected;
};

const TextCase kTexts[] = {
    {"TfrmVospaRecorder", "windowTitle", "Vospa Audio Recorder"},
    {"ribbon", "caption", "Vospa Audio Recorder"},
    {"btnrecord", "text", "Start"},
    {"btnPause", "text", "Pause"},
    {"btnstop", "text", "Stop"},
    {"btnMore", "text", "More"},
    {"lblFileInfo", "text", "Filename :"},
    {"lbldur", "text", "Duration :"},
    {"tsopenfolder", "text", "Open output Folder on Complete"},
    {"btnrefresh", "text", "Refresh"},
    {"cxLabel9", "text", "Input Device"},
    {"cxLabel11", "text", "Output Format"},
    {"cxLabel10", "text", "Destination Folder"},
    {"btnFolder", "text", "Change Folder"},
    {"cxLabel1", "text", "Skin"},
    {"cxLabel8", "text", "Vospa Audio Recorder"},
    {"cxLabel7", "text", "V2.0 Ossery"},
    {"btnDonate", "text", "Donate"},
    {"grpRecent", "caption", "Recent Records"},
    {"dxRibbonBackstageViewGalleryGroup3", "caption", "Settings"},
    {"dxRibbonBackstageViewGalleryGroup4", "caption", "About"},
    {"dxRibbonBackstageViewGalleryGroup5", "caption", "Special Thanks to....."},
    {"btnClear", "text", "Clear"},
    {"btnLoc", "text", "Location"},
    {"btnopen", "text", "Preview"},
    {"btnStops", "text", "Stop"},
    {"btnClear", "toolTip", "Clear"},
    {"btnLoc", "toolTip", "Location"},
    {"btnopen", "toolTip", "Preview"},
    {"btnStops", "toolTip", "Stop"},
    {"edtDestination", "text", ""},
};

TEST_F(WindowLayout, CaptionsAndTexts) {
    // The layout as loaded, before any settings are applied.
    QMainWindow bare;
    // The generated Ui class is set up on a plain QMainWindow, so none of the window class's
    // constructor code runs.
    Ui::TfrmVospaRecorder ui;
    ui.setupUi(&bare);
    for (const auto& c : kTexts) {
        // The top-level window matches its own name and is not among its children, so it is tested
        // before findChild.
        QObject* o = bare.objectName() == QLatin1String(c.name)
                         ? &bare
                         : bare.findChild<QObject*>(QString::fromLatin1(c.name));
        ASSERT_NE(o, nullptr) << c.name;
        EXPECT_EQ(o->property(c.property).toString(), QString::fromUtf8(c.expected))
            << c.name << "." << c.property;
    }
    // The layout's own starting selections are wav for the format and Purple for the skin.
    EXPECT_EQ(ui.cmdformat->currentText(), QStringLiteral("wav"));
    EXPECT_EQ(ui.cmbSkin->currentText(), QStringLiteral("Purple"));
}

TEST_F(WindowLayout, ItemListsAndEditableSelectors) {
    open();
    // Collects each entry's text in index order.
    auto items = [](QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    };
    EXPECT_EQ(items(w->form().cmdformat), (QStringList{"mp3", "ogg", "flac", "aac", "wav", "pcm"}));
    EXPECT_EQ(items(w->form().cmbSkin),
              (QStringList{"Purple", "Blue", "Green", "Orange", "Yellow"}));
    // All three selectors are editable, yet text typed into them is never added as an item, and
    // their drop-downs show up to 8 entries.
    for (QComboBox* box : {w->form().cmdformat, w->form().cmbSkin, w->form().cmbDevice}) {
        EXPECT_TRUE(box->isEditable()) << box->objectName().toStdString();
        EXPECT_EQ(box->maxVisibleItems(), 8);
        EXPECT_EQ(box->insertPolicy(), QComboBox::NoInsert);
    }
    // With no settings file the format list shows the first item, not the layout's "wav".
    EXPECT_EQ(w->form().cmdformat->currentText(), QStringLiteral("mp3"));
}

TEST_F(WindowLayout, InitialStatesPagesAndTimers) {
    open();
    EXPECT_TRUE(w->form().btnrecord->isEnabled());  // the fake recorder has two inputs
    EXPECT_FALSE(w->form().btnPause->isEnabled());
    EXPECT_FALSE(w->form().btnstop->isEnabled());
    EXPECT_TRUE(w->form().btnMore->isEnabled());
    EXPECT_FALSE(w->form().aiload->isActive());
    // Only the clock timer runs at start-up; the duration timer stays stopped while nothing
    // records. Both tick every 1000 ms.
    EXPECT_FALSE(w->tmrDur->isActive());
    EXPECT_TRUE(w->tmrDateTime->isActive());
    EXPECT_EQ(w->tmrDur->interval(), 1000);
    EXPECT_EQ(w->tmrDateTime->interval(), 1000);
    EXPECT_FALSE(w->form().tsopenfolder->isChecked());
    EXPECT_EQ(tagOf(w->form().btnPause), 0);
    // Current pages are compared by widget, while the tab labels below are compared by position.
    EXPECT_EQ(w->form().cxPageControl2->currentWidget(), w->form().cxTabSheet7);
    EXPECT_EQ(w->form().cxPageControl3->currentWidget(), w->form().cxTabSheet5);
    EXPECT_EQ(w->form().cxPageControl2->tabText(0), QStringLiteral("Recent"));
    EXPECT_EQ(w->form().cxPageControl2->tabText(1), QStringLiteral("Settings"));
    EXPECT_EQ(w->form().cxPageControl2->tabText(2), QStringLiteral("About"));
    const QStringList inner{"About", "EULA", "3rd-Party", "3rd Party Licences"};
    for (int i = 0; i < inner.size(); ++i)
        EXPECT_EQ(w->form().cxPageControl3->tabText(i), inner[i]);
    // The status panel stays empty until the clock's first tick, a second after start-up.
    EXPECT_EQ(w->stbPanel0->text(), QString());
    // The status panel keeps a minimum width of 200 pixels even while its text is empty.
    EXPECT_EQ(w->stbPanel0->minimumWidth(), 200);
    EXPECT_EQ(w->form().grpRecent->imageTag(), 11);
    EXPECT_EQ(w->form().grpRecent->itemCount(), 0);
    // The main buttons never take keyboard focus, whereas btnFolder can.
    for (QPushButton* b : {w->form().btnrecord, w->form().btnPause, w->form().btnstop,
                           w->form().btnMore, w->form().btnrefresh, w->form().btnDonate})
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << b->objectName().toStdString();
    EXPECT_NE(w->form().btnFolder->focusPolicy(), Qt::NoFocus);
}

TEST_F(WindowLayout, WindowFrameAndClientHeight) {
    open();
    const Qt::WindowFlags flags = w->windowFlags();
    // Minimize and the system menu are offered but maximize is not; equal minimum and maximum
    // sizes fix the window at 579 by 530.
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "the user cannot resize by the frame";
    EXPECT_EQ(w->width(), 579);
    // Expanded at start-up by the expand rule: 110 + 27 + 23 + 370.
    EXPECT_EQ(w->height(), 530);
    // The ribbon, the main frame and the status bar give 27, 110 and 23 of that height.
    EXPECT_EQ(w->form().ribbon->height(), 27);
    EXPECT_EQ(w->form().gbMain->height(), 110);
    EXPECT_EQ(w->form().stbMain->height(), 23);
}

// Expected position and size of one widget relative to its parent, as x(), y(), width() and
// height() report them.
struct GeometryCase {
    const char* name;
    int x, y, width, height;  // height -1: sized by the control
};

// Each position is relative to its widget's own parent, so controls on different pages can share
// similar numbers.
const GeometryCase kGeometry[] = {
    {"btnrecord", 3, 16, 102, 37},    {"btnPause", 131, 16, 102, 37},
    {"btnstop", 251, 16, 102, 37},    {"btnMore", 379, 16, 102, 37},
    {"aiload", 225, 82, 300, 22},     {"tsopenfolder", 10, 80, 530, 21},
    {"btnrefresh", 465, 111, 75, 23}, {"cmbDevice", 10, 139, 530, -1},
    {"cmdformat", 10, 192, 530, 24},  {"edtDestination", 10, 252, 530, -1},
    {"btnFolder", 381, 221, 159, 25}, {"cmbSkin", 381, 49, 159, 24},
    {"lblFileInfo", 6, 59, -1, -1},   {"lbldur", 6, 84, -1, -1},
    {"cxLabel9", 10, 111, -1, -1},    {"cxLabel11", 10, 169, -1, -1},
    {"cxLabel10", 10, 226, -1, -1},   {"cxLabel1", 10, 50, -1, -1},
    {"cxLabel8", 10, 3, -1, -1},      {"cxLabel7", 10, 38, -1, -1},
    {"btnDonate", 446, 26, 113, 40},
};

TEST_F(WindowLayout, GeometryOfPlacedControls) {
    open();
    for (const auto& g : kGeometry) {
        auto* widget = w->findChild<QWidget*>(QString::fromLatin1(g.name));
        ASSERT_NE(widget, nullptr) << g.name;
        EXPECT_EQ(widget->x(), g.x) << g.name;
        EXPECT_EQ(widget->y(), g.y) << g.name;
        // A value of -1 in either size skips that check; x and y are compared for every entry.
        if (g.width >= 0) {
            EXPECT_EQ(widget->width(), g.width) << g.name;
        }
        if (g.height >= 0) {
            EXPECT_EQ(widget->height(), g.height) << g.name;
        }
    }
}

TEST_F(WindowLayout, PopupMenuAndPictures) {
    open();
    QStringList order;
    // Object names are read in menu order; the separator has an empty name, hence the "" between
    // the four commands and the added ones.
    for (QAction* a : w->form().rMenu->actions()) order << a->objectName();
    // The four commands first, in their order; what was added comes after them.
    EXPECT_EQ(order, (QStringList{"btnStops", "btnopen", "btnLoc", "btnClear", "", "btnRename",
                                  "btnTrash"}));
    // The three galleries send customContextMenuRequested instead of showing Qt's default menu.
    for (GalleryControl* g : {w->form().bvgcRecent, w->form().dxRibbonBackstageViewGalleryControl3,
                              w->form().dxRibbonBackstageViewGalleryControl4})
        EXPECT_EQ(g->contextMenuPolicy(), Qt::CustomContextMenu);
    // The two image lists must hold 52 and 53 pictures.
    EXPECT_EQ(w->imgLst32->count(), 52);
    EXPECT_EQ(w->imgLst24->count(), 53);
    EXPECT_FALSE(w->form().btnrecord->icon().isNull());
    EXPECT_FALSE(w->form().btnPause->icon().isNull());
    EXPECT_FALSE(w->form().btnstop->icon().isNull());
    EXPECT_FALSE(w->form().btnMore->icon().isNull());
    EXPECT_FALSE(w->form().btnFolder->icon().isNull());
    EXPECT_FALSE(w->form().btnDonate->icon().isNull());
    for (QAction* a : w->form().rMenu->actions()) {
        // Separators carry no icon and are skipped.
        if (a->isSeparator()) continue;
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
    }
}

TEST_F(WindowLayout, AboutPageTexts) {
    open();
    // The memo must split into nine lines: title, version, blank, description, blank, developer,
    // email, blank and a final non-empty line; developer and email are checked by prefix only.
    const QStringList lines = w->form().cxMemo2->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0], QStringLiteral("Vospa Audio  Recorder"));
    EXPECT_EQ(lines[1], QStringLiteral("v2.0 Ossery"));
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[3], QStringLiteral("A utility for recording sound. Supported output format "
                                       "[ mp3, ogg, flac, aac, wav ,pcm ]"));
    EXPECT_EQ(lines[4], QString());
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("Developer : ")));
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("Email : ")));
    EXPECT_EQ(lines[7], QString());
    EXPECT_FALSE(lines[8].isEmpty());
    EXPECT_TRUE(w->form().cxMemo2->isReadOnly());
    EXPECT_TRUE(w->form().cxRichEdit2->isReadOnly());
    EXPECT_TRUE(w->form().cxRichEdit3->isReadOnly());
    const QString licences = w->form().cxRichEdit3->toPlainText();
    // The licences page must name each listed library.
    for (const char* lib : {"Qt", "FFmpeg", "LAME", "Vorbis", "FLAC", "SQLite", "SimpleIni"})
        EXPECT_TRUE(licences.contains(QLatin1String(lib))) << lib;
    EXPECT_FALSE(w->form().cxRichEdit2->toPlainText().isEmpty());
    auto* credits = w->form().dxRibbonBackstageViewGalleryGroup5;
    ASSERT_GE(credits->itemCount(), 1);
    // The credit item is addressed through the window's item member rather than by an index.
    EXPECT_EQ(credits->itemDescription(w->dxRibbonBackstageViewGalleryItem2),
              QStringLiteral("For proving us with free access to their library"));
    EXPECT_EQ(credits->itemImageIndex(w->dxRibbonBackstageViewGalleryItem2), 18);
}

// Start-up tests: each one changes dataDir or the services before the window is built.
class Construction : public WindowTest {};

TEST_F(Construction, CreatesTheDataFolderQuietly) {
    // Two nested levels that do not exist yet, so the window must create both itself.
    dataDir += QStringLiteral("/Quorvel/VospaAudioRecorder");
    open();
    EXPECT_TRUE(QFileInfo(dataDir).isDir());
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.first().text.toStdString();
    EXPECT_EQ(quitRequests, 0);
    // dbPath is the native-separator form of dataDir/records.db, and the file exists once the
    // window has opened.
    EXPECT_EQ(w->dbPath, QDir::toNativeSeparators(dataDir + QStringLiteral("/records.db")));
    EXPECT_TRUE(QFile::exists(w->dbPath));
    // Six format codes, one for each entry of the format list.
    EXPECT_EQ(w->formatCodes.size(), 6);
}

TEST_F(Construction, DefaultDataFolderIsBelowTheUsersDataLocation) {
    WindowServices s = services();
    // With dataFolder empty the window uses GenericDataLocation plus the same two-level subpath;
    // the window is built directly so that these changed services are the ones used.
    s.dataFolder.clear();
    w = std::make_unique<TfrmVospaRecorder>(std::move(s));
    const QString expected = QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/Quorvel/VospaAudioRecorder"));
    EXPECT_EQ(w->settingsDir, expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
}

TEST_F(Construction, FolderThatCannotBeCreatedWarnsAndAsksToQuit) {
    // A file stands where the folder should be.
    QFile blocker(dataDir + QStringLiteral("/Quorvel"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // dataDir now lies beneath a regular file, so creating the folder has to fail.
    dataDir += QStringLiteral("/Quorvel/VospaAudioRecorder");
    open();
    // At least two boxes appear: the folder warning first, then the database failure.
    ASSERT_GE(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("warning"));
    EXPECT_EQ(dialogs.shown[0].text,
              QStringLiteral("Failed to create settings folder! \nTry again as Administrator.\n"
                             "Application now quitting......"));
    EXPECT_TRUE(
        dialogs.shown[1].text.startsWith(QStringLiteral("Failed to open the 'history database!'")));
    // Exactly one quit is requested, yet the window object stays alive for the checks below.
    EXPECT_EQ(quitRequests, 1);
    EXPECT_TRUE(w->quitRequested());
    // Construction still ran to the end: engines, formats and devices are there.
    EXPECT_NE(engines.recorder, nullptr);
    EXPECT_NE(engines.player, nullptr);
    EXPECT_EQ(w->formatCodes.size(), 6);
    // Two entries, matching the fake recorder's two inputs.
    EXPECT_EQ(w->form().cmbDevice->count(), 2);
}

}  // namespace
