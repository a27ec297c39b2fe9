#include "TfrmVospaRecorder.h"

#include "AboutTexts.h"
#include "AppLogging.h"
#include "DetachedTask.h"
#include "Dialogs.h"
#include "RecentGallery.h"
#include "RecentRecords.h"
#include "RecordDetails.h"
#include "RecorderTray.h"
#include "RecordingFormats.h"
#include "SettingsSaver.h"
#include "SingleInstance.h"
#include "icons/Icons.h"
#include "widgets/Accessibility.h"
#include "widgets/Announcer.h"
#include "widgets/ImageList.h"
#include "widgets/LevelMeter.h"
#include "widgets/Tag.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMoveEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QSystemTrayIcon>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>

TfrmVospaRecorder* frmVospaRecorder = nullptr;

namespace {

// Box titles and the saving note are looked up when shown: the translation is installed after
// static data is made.
QString warningTitle() {
    return TfrmVospaRecorder::tr("Warning");
}
QString informationTitle() {
    return TfrmVospaRecorder::tr("Information");
}
const QString kDonationAddress = QStringLiteral("donate@quorvel.example");
// How long a passing remark stays in the status bar.
constexpr int kStatusNoteMs = 6000;
const QString kTimerSection = QStringLiteral("TIMER");
// How long the notice of a record moved to the trash offers its Undo button.
constexpr int kUndoNoticeMs = 8000;
QString savingText() {
    return TfrmVospaRecorder::tr("Saving the recording...");
}

// Position in the accent selector -> the title strip's accent.
RibbonAccent accentForSkinIndex(int index, bool* ok) {
    static constexpr RibbonAccent table[] = {rcsaPurple, rcsaBlue, rcsaGreen, rcsaOrange,
                                             rcsaYellow};
    *ok = index >= 0 && index < int(std::size(table));
    return *ok ? table[index] : rcsaPurple;
}

// An editable list whose selection follows the typed text at once, not only at Enter or when
// focus leaves: what the box shows is what Start, the accent and the saved settings use. Text
// that names no item selects nothing.
void followTypedText(QComboBox* box) {
    QObject::connect(box, &QComboBox::editTextChanged, box, [box](const QString& text) {
        const int match = box->findText(text, Qt::MatchFixedString);
        if (match == box->currentIndex()) return;
        QLineEdit* edit = box->lineEdit();
        const int cursor = edit ? edit->cursorPosition() : 0;
        box->setCurrentIndex(match);
        // Changing the selection rewrites the edit (an item's own spelling, or nothing for -1);
        // the user's typing stays as typed.
        if (edit && edit->text() != text) {
            const QSignalBlocker quiet(box);
            edit->setText(text);
            edit->setCursorPosition(cursor);
        }
    });
}

// A stored index outside the selector's items leaves the selector with nothing selected.
// Selects a time field's text when the mouse gives it the focus.
class ClickSelectsSection : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonRelease) return false;
        auto* time = qobject_cast<QDateTimeEdit*>(watched->parent());
        // After the click has placed the cursor in the hours or the minutes.
        if (time)
            QTimer::singleShot(0, time,
                               [time] { time->setSelectedSection(time->currentSection()); });
        return false;
    }
};

// A box's first sentence: what a notice outside the window says of it.
QString firstSentence(const QString& text) {
    const QString line = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    static const QRegularExpression end(QStringLiteral("[.!?](\\s|$)"));
    const QRegularExpressionMatch m = end.match(line);
    return m.hasMatch() ? line.left(m.capturedStart() + 1) : line;
}

void selectStoredIndex(QComboBox* box, int index) {
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

}  // namespace

FolderDialog::FolderDialog(Dialogs* dialogs, QObject* parent)
    : QObject(parent), Directory(QDir::currentPath()), m_dialogs(dialogs) {}

bool FolderDialog::Execute(QWidget* parent) {
    QString chosen = Directory;
    if (!m_dialogs->chooseFolder(parent, &chosen)) return false;
    Directory = chosen;
    return true;
}

TfrmVospaRecorder::TfrmVospaRecorder(WindowServices services, QWidget* parent)
    : QMainWindow(parent), m_services(std::move(services)), m_dialogs(m_services.dialogs) {
    Q_ASSERT(m_dialogs && m_services.createEngine);
    if (!m_services.now) m_services.now = [] { return QDateTime::currentDateTime(); };
    if (!m_services.requestQuit)
        m_services.requestQuit = [] {
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        };
    if (!m_services.elapsedMs) {
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        m_services.elapsedMs = [clock] { return clock->elapsed(); };
    }
    if (!m_services.trayAvailable)
        m_services.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    if (!m_services.createNotifier)
        m_services.createNotifier = [] { return std::make_unique<DesktopNotifier>(); };
    m_fileChecks = std::make_unique<DetachedTasks>();

    // 1. The layout, then the create handler.
    ui.setupUi(this);
    fillStaticContent();
    bindHandlers();
    FormCreate(this);

    // 2-4. The data folder and the paths in it.
    settingsDir = m_services.dataFolder.isEmpty() ? defaultDataFolder() : m_services.dataFolder;
    settingsDir = QDir::toNativeSeparators(settingsDir);
    dbPath = settingsDir + QDir::separator() + QStringLiteral("records.db");

    // 5. Without its folder the program cannot keep settings or history: say so and leave.
    if (!QDir().mkpath(settingsDir) || !QFileInfo(settingsDir).isDir()) {
        warn(
            tr("Failed to create settings folder! \nTry again as "
               "Administrator.\nApplication now quitting......"));
        m_quitRequested = true;
        m_services.requestQuit();
    }

    // 6-8. Settings, applied to the controls; the collapsed state through the More handler.
    ini = std::make_unique<Settings>(settingsFile());
    int deviceIndex = -1;
    readSettings(&deviceIndex);
    timerChanged();
    setTag(ui.btnMore, tagOf(ui.btnMore) == 0 ? 1 : 0);
    ui.btnMore->click();
    keepOnScreen();

    // 9-10. Engines and the format table.
    recorder = m_services.createEngine();
    player = m_services.createEngine();
    connect(player.get(), &AudioEngine::engineError, this, &TfrmVospaRecorder::onPlayerError);
    // A take that ends by itself is being saved from this moment on.
    connect(recorder.get(), &AudioEngine::recordingFinished, this,
            [this](const RecordingOutcome& outcome) {
                if (m_take == Take::Recording && outcome.started) setSavingControls();
            });
    connect(recorder.get(), &AudioEngine::inputsChanged, this, &TfrmVospaRecorder::refillDevices);
    formatCodes = formats::codes();
    m_history = std::make_unique<HistoryService>(settingsDir);
    m_records = std::make_unique<RecentRecords>(m_history.get(), player.get(), m_dialogs, this);
    // Only while a take is being made or saved: the controller keeps the last take's path after.
    m_records->setBusyFile([this] {
        return m_control && (m_control->isRecording() || m_control->isFinishing())
                   ? m_control->currentPath()
                   : QString();
    });
    connect(m_records.get(), &RecentRecords::rowsChanged, this,
            [this] { tblRecordsAfterOpen(this); });
    connect(m_records.get(), &RecentRecords::trashed, this, [this](const QString& name) {
        stbNotice->setText(tr("Moved \"%1\" to the trash").arg(name));
        stbNotice->show();
        btnUndoTrash->show();
        m_undoNoticeTimer->start();
    });
    connect(m_records.get(), &RecentRecords::restored, this, [this](int id) {
        m_undoNoticeTimer->stop();
        btnUndoTrash->hide();
        stbNotice->hide();
        showRecord(id);
    });
    connect(m_records.get(), &RecentRecords::renamed, this, [this](int id) { showRecord(id); });
    connect(m_records.get(), &RecentRecords::previewChanged, this, [this] { showPreviewLine(); });
    m_details = new RecordDetails(this);
    connect(m_details, &RecordDetails::ready, this, [this](const QString& path) {
        // A tooltip already showing for this file gets its facts now.
        QListWidget* list = ui.grpRecent->list();
        if (!QToolTip::isVisible() || !list->underMouse()) return;
        const QListWidgetItem* item = list->itemAt(list->viewport()->mapFromGlobal(QCursor::pos()));
        if (!item || ui.grpRecent->itemFile(list->row(item)) != path) return;
        const QString text = m_details->toolTip(path);
        ui.grpRecent->setItemToolTip(list->row(item), text);
        QToolTip::showText(QCursor::pos(), text, list->viewport());
    });
    m_control = std::make_unique<RecordingController>(recorder.get(), m_history.get(), settingsDir);
    connect(m_control.get(), &RecordingController::started, this,
            &TfrmVospaRecorder::onTakeStarted);
    connect(m_control.get(), &RecordingController::stopped, this,
            &TfrmVospaRecorder::onTakeStopped);
    connect(m_control.get(), &RecordingController::outputFolderLost, this,
            [this](const QString& text) { m_dialogs->notice(this, warningTitle(), text); });
    connect(m_control.get(), &RecordingController::partLost, this, [this](const QString& text) {
        m_recordingLine = text;
        updateInputNotice();
        stbAnnounce->announce(firstSentence(text));
        m_dialogs->notice(this, warningTitle(), text);
    });
    connect(m_control.get(), &RecordingController::historyChanged, this,
            &TfrmVospaRecorder::showHistory);
    connect(m_control.get(), &RecordingController::recovered, this,
            [this](const RecordingController::Recovery& r) {
                showHistory(r.table);
                if (r.found) m_dialogs->information(this, informationTitle(), r.message);
            });

    // 11-12. Devices, then the history.
    FillDeviceList(deviceIndex);
    openHistory();

    // A recording cut off by the last run's end is saved before anything else happens.
    recoverInterruptedRecording();

    // From here on every choice the user makes is written at once (in the background), so a
    // crash keeps it; closing still writes them all.
    m_settingsSaver = std::make_unique<SettingsSaver>();
    connect(m_settingsSaver.get(), &SettingsSaver::written, this,
            [this](bool ok, const QString& error) {
                if (ok && ini)
                    ini->markWritten();
                else if (!ok)
                    qCWarning(lcApp).noquote() << "settings not saved:" << error;
            });
    m_settingsReady = true;
    createTray();
}

bool TfrmVospaRecorder::isRecording() const {
    return m_take != Take::Idle;
}

bool TfrmVospaRecorder::isSaving() const {
    return m_take == Take::Saving;
}

bool TfrmVospaRecorder::settled() const {
    return m_take == Take::Idle && m_fileChecksRunning == 0 && !m_settingsTimer->isActive() &&
           m_records->settled() && (!m_settingsSaver || m_settingsSaver->idle());
}

TfrmVospaRecorder::~TfrmVospaRecorder() {
    if (frmVospaRecorder == this) frmVospaRecorder = nullptr;
    // The controller and the records answer through the history's thread: they go first.
    m_control.reset();
    m_records.reset();
    m_history.reset();
}

QString TfrmVospaRecorder::settingsFile() const {
    return settingsDir + QDir::separator() + QStringLiteral("Data.ini");
}

void TfrmVospaRecorder::fillStaticContent() {
    barMan = new QObject(this);
    barMan->setObjectName(QStringLiteral("barMan"));
    dxBarManager1Bar2 = new QToolBar(tr("Tab Area Toolbar"), this);
    dxBarManager1Bar2->setObjectName(QStringLiteral("dxBarManager1Bar2"));
    dxBarManager1Bar2->hide();
    skin = new QObject(this);
    skin->setObjectName(QStringLiteral("skin"));
    imgLst32 = new ImageList(icons::kImageCount32, 32, &icons::image32, this);
    imgLst32->setObjectName(QStringLiteral("imgLst32"));
    imgLst24 = new ImageList(icons::kImageCount24, 24, &icons::image24, this);
    imgLst24->setObjectName(QStringLiteral("imgLst24"));
    tmrDur = new QTimer(this);
    tmrDur->setObjectName(QStringLiteral("tmrDur"));
    tmrDur->setInterval(1000);
    tmrDateTime = new QTimer(this);
    tmrDateTime->setObjectName(QStringLiteral("tmrDateTime"));
    tmrDateTime->setInterval(1000);
    tmrStopAfter = new QTimer(this);
    tmrStopAfter->setObjectName(QStringLiteral("tmrStopAfter"));
    tmrStopAfter->setSingleShot(true);
    folderN = new FolderDialog(m_dialogs, this);
    folderN->setObjectName(QStringLiteral("folderN"));

    stbPanel0 = new QLabel(ui.stbMain);
    stbPanel0->setObjectName(QStringLiteral("stbPanel0"));
    // 200 px as designed; wider only when the font in use needs it for the whole clock text.
    stbPanel0->setMinimumWidth(200);
    ui.stbMain->addWidget(stbPanel0);
    ui.stbMain->setSizeGripEnabled(false);
    stbSilence = new QLabel(ui.stbMain);
    stbSilence->setObjectName(QStringLiteral("stbSilence"));
    stbSilence->hide();
    ui.stbMain->addPermanentWidget(stbSilence);
    stbInput = new QLabel(ui.stbMain);
    stbInput->setObjectName(QStringLiteral("stbInput"));
    stbInput->hide();
    ui.stbMain->addPermanentWidget(stbInput);
    // Beside the clock, not over it (a status bar message would hide the clock meanwhile).
    stbSaving = new QLabel(savingText(), ui.stbMain);
    stbSaving->setObjectName(QStringLiteral("stbSaving"));
    stbSaving->hide();
    ui.stbMain->addPermanentWidget(stbSaving);
    // The notice of a record moved to the trash and its Undo, beside the clock.
    stbNotice = new QLabel(ui.stbMain);
    stbNotice->setObjectName(QStringLiteral("stbNotice"));
    stbNotice->hide();
    ui.stbMain->addPermanentWidget(stbNotice);
    btnUndoTrash = new QToolButton(ui.stbMain);
    btnUndoTrash->setObjectName(QStringLiteral("btnUndoTrash"));
    btnUndoTrash->setText(tr("Undo"));
    btnUndoTrash->setAutoRaise(true);
    btnUndoTrash->hide();
    ui.stbMain->addPermanentWidget(btnUndoTrash);
    // "Recording starts at 14:30" while a start is set and nothing records.
    stbTimer = new QLabel(ui.stbMain);
    stbTimer->setObjectName(QStringLiteral("stbTimer"));
    stbTimer->hide();
    ui.stbMain->addPermanentWidget(stbTimer);
    tmrStartAt = new QTimer(this);
    tmrStartAt->setInterval(1000);
    // What a preview plays, where it is, and how to stop it.
    stbPreview = new QLabel(ui.stbMain);
    stbPreview->setObjectName(QStringLiteral("stbPreview"));
    stbPreview->hide();
    ui.stbMain->addPermanentWidget(stbPreview);
    btnPreviewStop = new QToolButton(ui.stbMain);
    btnPreviewStop->setObjectName(QStringLiteral("btnPreviewStop"));
    btnPreviewStop->setText(tr("Stop"));
    btnPreviewStop->setIcon(imgLst24->pixmap(10));
    btnPreviewStop->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnPreviewStop->setAutoRaise(true);
    btnPreviewStop->hide();
    ui.stbMain->addPermanentWidget(btnPreviewStop);
    stbAnnounce = new Announcer(ui.stbMain);
    stbAnnounce->setObjectName(QStringLiteral("stbAnnounce"));
    ui.stbMain->addPermanentWidget(stbAnnounce);
    tmrPreview = new QTimer(this);
    tmrPreview->setInterval(1000);
    // Keys of the preview, on the Recent page while one plays: a text field there (a rename)
    // keeps its own.
    m_previewKeys = {new QShortcut(QKeySequence(Qt::Key_Space), ui.cxTabSheet4),
                     new QShortcut(QKeySequence(Qt::Key_Left), ui.cxTabSheet4),
                     new QShortcut(QKeySequence(Qt::Key_Right), ui.cxTabSheet4)};
    for (QShortcut* key : m_previewKeys) {
        key->setContext(Qt::WidgetWithChildrenShortcut);
        key->setEnabled(false);
    }
    m_undoNoticeTimer = new QTimer(this);
    m_undoNoticeTimer->setSingleShot(true);
    m_undoNoticeTimer->setInterval(kUndoNoticeMs);
    m_settingsTimer = new QTimer(this);
    m_settingsTimer->setSingleShot(true);
    m_settingsTimer->setInterval(kSettingsSaveDelayMs);

    // The corner right of More is free in the layout: the meter takes it and moves nothing.
    lvlMeter = new LevelMeter(ui.gbMain);
    lvlMeter->setObjectName(QStringLiteral("lvlMeter"));
    // The window's width is fixed (579), so the corner's place is known: from 6 px right of More
    // to 4 px before the frame's edge.
    lvlMeter->setGeometry(ui.btnMore->geometry().right() + 7, ui.btnMore->y() + 4, 86,
                          ui.btnMore->height() - 8);
    tmrLevel = new QTimer(this);
    tmrLevel->setObjectName(QStringLiteral("tmrLevel"));
    tmrLevel->setInterval(kLevelIntervalMs);
    // The level watch runs exactly while ui.aiload is active: its tick paints both.
    ui.aiload->setFramedByOwner(true);

    setWindowIcon(icons::appIcon());
    ui.btnrecord->setIcon(imgLst32->pixmap(9));
    ui.btnPause->setIcon(imgLst32->pixmap(7));
    ui.btnstop->setIcon(imgLst32->pixmap(10));
    ui.btnMore->setIcon(icons::moreGlyph());
    ui.btnFolder->setIcon(icons::folderGlyph());
    ui.btnDonate->setIcon(icons::donateGlyph());
    ui.btnopen->setIcon(imgLst24->pixmap(8));
    ui.btnStops->setIcon(imgLst24->pixmap(10));
    ui.btnRename->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    ui.btnTrash->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    ui.btnClear->setIcon(imgLst24->pixmap(14));
    ui.btnLoc->setIcon(imgLst24->pixmap(52));
    for (QAction* a : {ui.btnClear, ui.btnLoc, ui.btnopen, ui.btnStops}) a->setParent(barMan);

    // The title strips of the Settings and About pages show only their group's caption.
    ui.dxRibbonBackstageViewGalleryGroup3->setItemsVisible(false);
    ui.dxRibbonBackstageViewGalleryGroup4->setItemsVisible(false);

    ui.cxRichEdit2->setPlainText(aboutEulaText());
    ui.cxRichEdit3->setPlainText(aboutLicencesText());
    const auto credits = aboutCredits();
    for (const auto& credit : credits) {
        const int at = ui.dxRibbonBackstageViewGalleryGroup5->addItem(credit.caption,
                                                                      credit.description, 18, 0);
        if (credit.primary) dxRibbonBackstageViewGalleryItem2 = at;
    }
}

void TfrmVospaRecorder::bindHandlers() {
    for (QComboBox* box : {ui.cmbDevice, ui.cmdformat, ui.cmbSkin}) followTypedText(box);
    connect(ui.btnrecord, &QPushButton::clicked, this, [this] { btnrecordClick(ui.btnrecord); });
    connect(ui.btnPause, &QPushButton::clicked, this, [this] { btnPauseClick(ui.btnPause); });
    connect(ui.btnstop, &QPushButton::clicked, this, [this] { btnstopClick(ui.btnstop); });
    connect(ui.btnMore, &QPushButton::clicked, this, [this] { btnMoreClick(ui.btnMore); });
    connect(ui.btnrefresh, &QPushButton::clicked, this, [this] { btnrefreshClick(ui.btnrefresh); });
    connect(ui.btnFolder, &QPushButton::clicked, this, [this] { btnFolderClick(ui.btnFolder); });
    connect(ui.btnDonate, &QPushButton::clicked, this, [this] { btnDonateClick(ui.btnDonate); });
    connect(ui.cmbSkin, &QComboBox::currentIndexChanged, this,
            [this] { cmbSkinPropertiesChange(ui.cmbSkin); });
    for (GalleryControl* g : {ui.bvgcRecent, ui.dxRibbonBackstageViewGalleryControl3,
                              ui.dxRibbonBackstageViewGalleryControl4}) {
        connect(g, &GalleryControl::doubleClicked, this, [this, g] { bvgcRecent2DblClick(g); });
        connect(g, &QWidget::customContextMenuRequested, this,
                [this, g](const QPoint& pos) { ui.rMenu->popup(g->mapToGlobal(pos)); });
    }
    connect(ui.btnClear, &QAction::triggered, this, [this] { btnClearClick(ui.btnClear); });
    connect(ui.btnLoc, &QAction::triggered, this, [this] { btnLocClick(ui.btnLoc); });
    connect(ui.btnopen, &QAction::triggered, this, [this] { btnopenClick(ui.btnopen); });
    connect(ui.btnStops, &QAction::triggered, this, [this] { btnStopsClick(ui.btnStops); });
    // Their keys work where the records are: a Delete typed in a text field deletes text.
    ui.bvgcRecent->addActions({ui.btnRename, ui.btnTrash});
    addAction(ui.btnUndo);
    connect(ui.btnRename, &QAction::triggered, this, [this] { btnRenameClick(ui.btnRename); });
    connect(ui.btnTrash, &QAction::triggered, this, [this] { btnTrashClick(ui.btnTrash); });
    connect(ui.btnUndo, &QAction::triggered, this, [this] { btnUndoClick(ui.btnUndo); });
    connect(btnUndoTrash, &QToolButton::clicked, this, [this] { btnUndoClick(btnUndoTrash); });
    // A click into a time field selects the hours or the minutes clicked on, as Tab selects the
    // hours, so typed digits replace them: the field takes no digit typed into the middle of
    // "00". Clicks land on the field's text line.
    for (QTimeEdit* edit : {ui.edtStopAfter, ui.edtStartAt})
        if (auto* line = edit->findChild<QLineEdit*>())
            line->installEventFilter(new ClickSelectsSection(edit));
    connect(ui.chkStopAfter, &QCheckBox::toggled, this, [this] { timerChanged(); });
    connect(ui.edtStopAfter, &QTimeEdit::timeChanged, this, [this] { timerChanged(); });
    connect(ui.chkStartAt, &QCheckBox::toggled, this, [this] { timerChanged(); });
    connect(ui.edtStartAt, &QTimeEdit::timeChanged, this, [this] { timerChanged(); });
    connect(tmrStartAt, &QTimer::timeout, this, [this] { tmrStartAtTimer(); });
    connect(btnPreviewStop, &QToolButton::clicked, this, [this] { ui.btnStops->trigger(); });
    connect(tmrPreview, &QTimer::timeout, this, [this] { showPreviewLine(); });
    connect(m_previewKeys[0], &QShortcut::activated, this,
            [this] { m_records->togglePreviewPause(); });
    connect(m_previewKeys[1], &QShortcut::activated, this,
            [this] { m_records->seekPreview(-RecentRecords::kSeekStepMs); });
    connect(m_previewKeys[2], &QShortcut::activated, this,
            [this] { m_records->seekPreview(RecentRecords::kSeekStepMs); });
    connect(m_undoNoticeTimer, &QTimer::timeout, this, [this] {
        btnUndoTrash->hide();
        stbNotice->hide();
    });
    connect(ui.grpRecent, &GalleryGroup::itemEdited, this, [this](int index, const QString& text) {
        m_records->rename(ui.grpRecent->itemTag(index), text);
    });
    connect(ui.grpRecent, &GalleryGroup::toolTipWanted, this, [this](int index) {
        ui.grpRecent->setItemToolTip(index, m_details->toolTip(ui.grpRecent->itemFile(index)));
    });
    connect(tmrDur, &QTimer::timeout, this, [this] { tmrDurTimer(tmrDur); });
    connect(tmrDateTime, &QTimer::timeout, this, [this] { tmrDateTimeTimer(tmrDateTime); });
    connect(ui.ribbon, &RibbonStrip::accentChanged, this, [this] { applyAccentColours(); });
    connect(tmrLevel, &QTimer::timeout, this, [this] { tmrLevelTimer(); });
    connect(tmrStopAfter, &QTimer::timeout, this, [this] { checkStopAfter(); });
    connect(m_settingsTimer, &QTimer::timeout, this, [this] {
        if (!ini || !m_settingsSaver) return;
        writeSettings();
        m_settingsSaver->save(ini->snapshot());
    });
    // The user's pick is the input wanted from now on, by its identity, wherever it is listed
    // later and even while it is unplugged.
    connect(ui.cmbDevice, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling || index < 0) return;
        m_wantedInputId = ui.cmbDevice->itemData(index).toString();
        m_wantedInputName = ui.cmbDevice->itemText(index);
        m_pendingInputIndex = -1;
        updateInputNotice();
        updateStartEnabled();
        scheduleSettingsSave();
    });
    connect(ui.edtDestination, &QLineEdit::textChanged, this, [this] { scheduleSettingsSave(); });
    connect(ui.cmdformat, &QComboBox::currentIndexChanged, this,
            [this] { scheduleSettingsSave(); });
    connect(ui.cmbSkin, &QComboBox::currentIndexChanged, this, [this] { scheduleSettingsSave(); });
    connect(ui.tsopenfolder, &QAbstractButton::toggled, this, [this] { scheduleSettingsSave(); });
    bindKeysAndNames();
}

void TfrmVospaRecorder::scheduleSettingsSave() {
    if (m_settingsReady) m_settingsTimer->start();
}

void TfrmVospaRecorder::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    scheduleSettingsSave();
}

void TfrmVospaRecorder::FormCreate(QObject*) {
    // A single fixed border with the system menu and minimise only; the size follows the
    // collapse and expand rules alone.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(579, 500);
    if (QLayout* l = layout()) l->activate();
    applyAccentColours();
    tmrDateTime->start();
}

void TfrmVospaRecorder::readSettings(int* deviceIndex) {
    const QString section_Form = QStringLiteral("Form");
    const QString section_Directory = QStringLiteral("Directory");
    move(ini->ReadInteger(section_Form, QStringLiteral("Left"), 0),
         ini->ReadInteger(section_Form, QStringLiteral("Top"), 0));
    const QString music = Settings::defaultDestination();
    ui.edtDestination->setText(
        ini->ReadString(section_Directory, QStringLiteral("Destination"), music));
    *deviceIndex = ini->ReadInteger(QStringLiteral("DEVICE"), QStringLiteral("DevID"), -1);
    // The input by identity, which wins over its position: positions change as devices come and
    // go, or when another input becomes the default.
    m_wantedInputId =
        ini->ReadString(QStringLiteral("DEVICE"), QStringLiteral("DevKey"), QString());
    m_wantedInputName =
        ini->ReadString(QStringLiteral("DEVICE"), QStringLiteral("DevName"), QString());
    selectStoredIndex(ui.cmdformat,
                      ini->ReadInteger(QStringLiteral("FORMAT"), QStringLiteral("Output"), 0));
    ui.tsopenfolder->setChecked(ini->ReadBool(section_Directory, QStringLiteral("folder"), false));
    selectStoredIndex(ui.cmbSkin,
                      ini->ReadInteger(QStringLiteral("SKIN"), QStringLiteral("id"), 0));
    setTag(ui.btnMore, ini->ReadInteger(QStringLiteral("FORMSIZE"), QStringLiteral("collapse"), 0));
    // The timer: a length in whole seconds (0: off) and a clock time (empty: off).
    const int stopAfter = ini->ReadInteger(kTimerSection, QStringLiteral("StopAfter"), 0);
    ui.chkStopAfter->setChecked(stopAfter > 0);
    if (stopAfter > 0) ui.edtStopAfter->setTime(QTime(0, 0).addSecs(std::min(stopAfter, 86399)));
    const QTime startAt =
        QTime::fromString(ini->ReadString(kTimerSection, QStringLiteral("StartAt"), QString()),
                          QStringLiteral("HH:mm"));
    ui.chkStartAt->setChecked(startAt.isValid());
    if (startAt.isValid()) ui.edtStartAt->setTime(startAt);
}

void TfrmVospaRecorder::keepOnScreen() {
    // A stored position may be off every screen (edited by hand, or a monitor since unplugged):
    // the whole window goes onto the screen that holds most of it, else the primary one.
    const QRect wanted(pos(), size());
    QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry().intersected(wanted);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    if (!best) best = QGuiApplication::primaryScreen();
    if (!best) return;
    const QRect avail = best->availableGeometry();
    const int x = std::max(avail.left(), std::min(wanted.left(), avail.right() - width() + 1));
    const int y = std::max(avail.top(), std::min(wanted.top(), avail.bottom() - height() + 1));
    if (QPoint(x, y) != pos()) {
        qCDebug(lcApp) << "stored position" << pos() << "moved onto the screen at" << QPoint(x, y);
        move(x, y);
    }
}

void TfrmVospaRecorder::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    FormCloseQuery(this, canClose);
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void TfrmVospaRecorder::FormCloseQuery(QObject*, bool& CanClose) {
    // A take still running is finished and kept, as if Stop had been pressed; the window closes
    // once it is saved (the event loop runs meanwhile, so nothing freezes).
    if (isRecording()) {
        m_closeAfterSave = true;
        if (m_take == Take::Recording) finishRecording();
        CanClose = false;
        return;
    }
    m_settingsTimer->stop();
    if (m_settingsSaver) m_settingsSaver->waitIdle();
    // A second close query in the same run writes the settings again through a fresh object.
    if (!ini) ini = std::make_unique<Settings>(settingsFile());
    writeSettings();
    QString error;
    // The window closes even when the choices cannot be saved: the user is told, not trapped.
    if (!ini->UpdateFile(&error)) warn(tr("Your settings could not be saved.\n%1").arg(error));
    ini.reset();
}

void TfrmVospaRecorder::writeSettings() {
    const QString section_Form = QStringLiteral("Form");
    const QString section_Directory = QStringLiteral("Directory");
    const QString section_Device = QStringLiteral("DEVICE");
    ini->WriteInteger(section_Form, QStringLiteral("Left"), x());
    ini->WriteInteger(section_Form, QStringLiteral("Top"), y());
    ini->WriteString(section_Directory, QStringLiteral("Destination"), ui.edtDestination->text());
    ini->WriteInteger(section_Device, QStringLiteral("DevID"), ui.cmbDevice->currentIndex());
    ini->WriteInteger(QStringLiteral("FORMAT"), QStringLiteral("Output"),
                      ui.cmdformat->currentIndex());
    ini->WriteInteger(QStringLiteral("SKIN"), QStringLiteral("id"), ui.cmbSkin->currentIndex());
    ini->WriteBool(section_Directory, QStringLiteral("folder"), ui.tsopenfolder->isChecked());
    ini->WriteInteger(QStringLiteral("FORMSIZE"), QStringLiteral("collapse"), tagOf(ui.btnMore));
    ini->WriteInteger(kTimerSection, QStringLiteral("StopAfter"), m_timer.stopAfter());
    ini->WriteString(kTimerSection, QStringLiteral("StartAt"),
                     m_timer.startAt().isValid()
                         ? m_timer.startAt().toString(QStringLiteral("HH:mm"))
                         : QString());
    // Beside the position: which input it is, kept while it is unplugged or the server is away.
    if (!m_wantedInputId.isEmpty()) {
        ini->WriteString(section_Device, QStringLiteral("DevKey"), m_wantedInputId);
        ini->WriteString(section_Device, QStringLiteral("DevName"), m_wantedInputName);
    }
}

// ---- Window behaviours ----

void TfrmVospaRecorder::btnMoreClick(QObject*) {
    if (tagOf(ui.btnMore) == 0) {
        // The focus never stays on a control that is folded away: the window takes it (the
        // upper half's buttons take no focus).
        const bool focusFoldedAway = ui.gbSecond->isAncestorOf(QApplication::focusWidget());
        setClientHeight(ui.gbMain->contentsRect().height() +
                        2 * ui.stbMain->contentsRect().height() + 5);
        ui.gbSecond->hide();
        if (focusFoldedAway) setFocus(Qt::OtherFocusReason);
        setTag(ui.btnMore, 1);
    } else {
        setClientHeight(ui.gbMain->height() + ui.ribbon->height() + ui.stbMain->height() + 370);
        ui.gbSecond->show();
        setTag(ui.btnMore, 0);
    }
    a11y::setExpanded(ui.btnMore, tagOf(ui.btnMore) == 0);
    scheduleSettingsSave();
}

void TfrmVospaRecorder::setClientHeight(int height) {
    int newWidth = width();
    int newHeight = height;
    bool resize = true;
    FormCanResize(this, newWidth, newHeight, resize);
    if (resize) setFixedSize(newWidth, newHeight);
}

void TfrmVospaRecorder::FormCanResize(QObject*, int& NewWidth, int&, bool& Resize) {
    if (NewWidth < 570) Resize = false;
}

void TfrmVospaRecorder::cmbSkinPropertiesChange(QObject*) {
    bool ok = false;
    const RibbonAccent accent = accentForSkinIndex(ui.cmbSkin->currentIndex(), &ok);
    if (ok) ui.ribbon->setColorSchemeAccent(accent);
}

void TfrmVospaRecorder::applyAccentColours() {
    const QColor c = accentColor(ui.ribbon->ColorSchemeAccent());
    // Where text meets the accent (white text on it, or captions in it) a darker shade of it
    // where the accent itself is too light to read against.
    const QColor forText = accentTextColor(ui.ribbon->ColorSchemeAccent());
    ui.stbMain->setStyleSheet(
        QStringLiteral("QStatusBar { background: %1; color: white; } QStatusBar QLabel { color: "
                       "white; }")
            .arg(forText.name()));
    for (GalleryGroup* g :
         {ui.grpRecent, ui.dxRibbonBackstageViewGalleryGroup3,
          ui.dxRibbonBackstageViewGalleryGroup4, ui.dxRibbonBackstageViewGalleryGroup5})
        g->setAccentColor(forText);
    // The lists and the read-only texts have no edges; a frame in the accent shows which of them
    // has the keyboard focus (a transparent one keeps their size the same without it).
    const struct {
        QWidget* widget;
        const char* type;
    } framed[] = {{ui.grpRecent->list(), "QListWidget"},
                  {ui.dxRibbonBackstageViewGalleryGroup5->list(), "QListWidget"},
                  {ui.cxMemo2, "QPlainTextEdit"},
                  {ui.cxRichEdit2, "QTextEdit"},
                  {ui.cxRichEdit3, "QTextEdit"}};
    for (const auto& f : framed)
        f.widget->setStyleSheet(QStringLiteral("%1 { border: 2px solid transparent; } "
                                               "%1:focus { border: 2px solid %2; }")
                                    .arg(QLatin1String(f.type), forText.name()));
    ui.tsopenfolder->setAccentColor(c);
    ui.aiload->setColor(c);
    if (lvlMeter) lvlMeter->setColor(c);
}

void TfrmVospaRecorder::tmrDateTimeTimer(QObject*) {
    // Also called by the level tick, so the clock changes in the same paint as the meter: the
    // second call in a second finds nothing to do.
    const QDateTime now = m_services.now();
    const qint64 second = now.toSecsSinceEpoch();
    if (second == m_clockSecond) return;
    m_clockSecond = second;
    stbPanel0->setText(tr("Date & Time : ") +
                       QLocale().toString(now, QStringLiteral("dd MMM yyyy' @ 'HH:mm:ss")));
    // Whatever else the status bar shows, the clock keeps room for its whole text.
    stbPanel0->setMinimumWidth(std::max(200, stbPanel0->sizeHint().width()));
}

void TfrmVospaRecorder::btnFolderClick(QObject*) {
    if (folderN->Execute(this)) ui.edtDestination->setText(folderN->Directory);
}

void TfrmVospaRecorder::btnDonateClick(QObject*) {
    // The box only shows the address so it can be copied; its answer changes nothing.
    m_dialogs->inputBox(this, tr("Donate via PayPal"), tr("Donate any amount via PayPal to : "),
                        kDonationAddress);
}

// ---- Input devices ----

void TfrmVospaRecorder::FillDeviceList(int keepIndex) {
    m_filling = true;
    ui.cmbDevice->clear();
    for (int i = 0; i < recorder->EnumerateInputs(); ++i) {
        waveInInfo = InputDeviceInfo{};
        const bool ok = recorder->GetInputInfo(i, &waveInInfo);
        // The identity goes with the item: Start records the device the item names, wherever it
        // sits in the system's list by then.
        ui.cmbDevice->addItem(ok ? waveInInfo.deviceName : tr("Input device %1").arg(i + 1),
                              ok ? waveInInfo.deviceId : QString());
    }
    if (!m_wantedInputId.isEmpty()) {
        // The input chosen before, by identity; when it is not there, nothing is: another
        // device in its place would record what the user did not choose.
        ui.cmbDevice->setCurrentIndex(ui.cmbDevice->findData(m_wantedInputId));
    } else if (keepIndex >= 0 && keepIndex < ui.cmbDevice->count()) {
        ui.cmbDevice->setCurrentIndex(keepIndex);
    } else if (ui.cmbDevice->count() >= 1) {
        ui.cmbDevice->setCurrentIndex(0);
    } else {
        ui.cmbDevice->setCurrentIndex(-1);
        // No list yet (the server is still being asked): the remembered position waits for it.
        if (keepIndex >= 0) m_pendingInputIndex = keepIndex;
    }
    m_filling = false;
    // What is selected now is what the user has chosen, unless nothing could be.
    if (m_wantedInputId.isEmpty() && ui.cmbDevice->currentIndex() >= 0) {
        m_wantedInputId = ui.cmbDevice->currentData().toString();
        m_wantedInputName = ui.cmbDevice->currentText();
        m_pendingInputIndex = -1;
    } else if (ui.cmbDevice->currentIndex() >= 0) {
        m_wantedInputName = ui.cmbDevice->currentText();
    }
    updateInputNotice();
    updateStartEnabled();
}

void TfrmVospaRecorder::btnrefreshClick(QObject*) {
    FillDeviceList(ui.cmbDevice->currentIndex());
}

void TfrmVospaRecorder::refillDevices() {
    FillDeviceList(m_pendingInputIndex);
    qCDebug(lcApp) << "device list refilled;" << ui.cmbDevice->count() << "inputs, chosen"
                   << m_wantedInputId << (ui.cmbDevice->currentIndex() >= 0 ? "listed" : "absent");
}

void TfrmVospaRecorder::updateInputNotice() {
    // A short line in the status bar (the clock keeps its room), the whole story in its tooltip.
    QString name;
    QString line;
    QString tip;
    if (m_take != Take::Idle && !m_recordingLine.isEmpty()) {
        // What a take from two inputs at once records, or which of them it goes on without.
        line = tip = m_recordingLine;
    } else if (ui.cmbDevice->currentIndex() < 0) {
        const QString why = recorder ? recorder->inputsUnavailableReason() : QString();
        if (!why.isEmpty()) {
            line = tip = why;
        } else if (!m_wantedInputId.isEmpty()) {
            name = m_wantedInputName.isEmpty() ? m_wantedInputId : m_wantedInputName;
            line = tr("\"%1\" is not connected");
            tip = tr("The input \"%1\" is not connected: it is used again as soon as it is "
                     "back. To record from another input now, choose it on the Settings page.")
                      .arg(name);
        } else if (ui.cmbDevice->count() == 0) {
            line = tip = tr("No input device found");
        }
    }
    if (line.isEmpty()) {
        stbInput->hide();
        stbInput->clear();
        stbInput->setToolTip(QString());
        return;
    }
    const QFontMetrics fm(stbInput->font());
    const int room = std::max(120, ui.stbMain->width() - stbPanel0->sizeHint().width() - 24);
    if (!name.isEmpty()) {
        const int forName = room - fm.horizontalAdvance(line.arg(QString()));
        line = line.arg(fm.elidedText(name, Qt::ElideMiddle, std::max(forName, 40)));
    }
    stbInput->setToolTip(tip);
    stbInput->setText(fm.elidedText(line, Qt::ElideRight, room));
    stbInput->show();
}

void TfrmVospaRecorder::updateStartEnabled() {
    // Start never becomes available while a take runs or is saved: it would start another.
    ui.btnrecord->setEnabled(m_take == Take::Idle && ui.cmbDevice->currentIndex() >= 0);
    updateTray();
}

// ---- Recording ----

void TfrmVospaRecorder::btnrecordClick(QObject*) {
    if (isRecording()) return;
    const int formatIndex = ui.cmdformat->currentIndex();
    StartRequest request;
    request.formatChosen =
        formatIndex >= 0 && formatIndex < formatCodes.size() && formatIndex < ui.cmdformat->count();
    if (request.formatChosen) {
        request.extension = ui.cmdformat->itemText(formatIndex);
        request.format = formatCodes.at(formatIndex);
    }
    request.destination = ui.edtDestination->text();
    request.deviceIndex = ui.cmbDevice->currentIndex();
    request.deviceId = ui.cmbDevice->currentData().toString();
    request.deviceName = ui.cmbDevice->currentText();
    request.when = m_services.now();

    QString refused;
    if (!m_control->start(request, &refused)) {
        warn(refused);
        return;
    }
    durSeconds = 0;
    setRecordingControls();
    startLevelWatch(true);
}

void TfrmVospaRecorder::onTakeStarted(const StartResult& started) {
    if (!started.ok) {
        setIdleControls();
        if (started.deviceGone) refillDevices();
        // A take started by the timer or the command line fails unseen unless told outside.
        noticeOutside({firstSentence(started.warning), QString(), QString()});
        stbAnnounce->announce(firstSentence(started.warning));
        if (!started.warning.isEmpty()) warn(started.warning);
        return;
    }
    recFileName = started.path;
    ui.lblFileInfo->setText(tr("Filename : ") + splitRecordPath(recFileName).fil);
    const QString inputs = recorder->recordingInputs();
    m_recordingLine = inputs.isEmpty() ? QString() : tr("Recording ") + inputs;
    stbAnnounce->announce(tr("Recording started"));
    updateInputNotice();
    if (!started.warning.isEmpty()) warn(started.warning);
}

void TfrmVospaRecorder::btnPauseClick(QObject*) {
    // The engine first: the button says what the recording does, so it changes only once the
    // engine has done it.
    if (tagOf(ui.btnPause) == 0) {
        if (!recorder->Pause()) {
            warn(tr("The recording could not be paused.\n") + recorder->lastError());
            return;
        }
        ui.aiload->setActive(false);
        ui.btnPause->setText(tr("Resume"));
        stbAnnounce->announce(tr("Recording paused"));
        tmrDur->stop();
        tmrStopAfter->stop();
        setTag(ui.btnPause, 1);
        stopLevelWatch();
        updateTray();
    } else {
        if (!recorder->Resume()) {
            warn(tr("The recording could not be resumed.\n") + recorder->lastError());
            return;
        }
        ui.aiload->setActive(true);
        ui.btnPause->setText(tr("Pause"));
        stbAnnounce->announce(tr("Recording resumed"));
        tmrDur->start();
        setTag(ui.btnPause, 0);
        startLevelWatch(false);
        updateTray();
        checkStopAfter();
    }
}

void TfrmVospaRecorder::tmrDurTimer(QObject*) {
    // What the file holds, not the ticks of this timer: a stall of the program or of the sound
    // server shows as the time that was not recorded.
    showDuration(recorder->recordedFrames());
    if (checkStopAfter()) return;
    updateTray();
}

void TfrmVospaRecorder::showDuration(std::int64_t frames) {
    durSeconds = qint32(frames / formats::kSampleRate);
    QString text = tr("Duration : %1:%2").arg(durSeconds / 60).arg(durSeconds % 60);
    if (m_timer.stopAfter() > 0 && m_take != Take::Idle) {
        // Where the take ends by itself, in the label's own minutes:seconds, so the two read
        // alike; tightened when the label's width would cut it.
        const int end = m_timer.stopAfter();
        const QString at =
            QStringLiteral("%1:%2").arg(end / 60).arg(end % 60, 2, 10, QLatin1Char('0'));
        const QString spaced = text + QStringLiteral(" / ") + at;
        text = ui.lbldur->fontMetrics().horizontalAdvance(spaced) <= ui.lbldur->width()
                   ? spaced
                   : text + QStringLiteral("/") + at;
    }
    ui.lbldur->setText(text);
}

QString TfrmVospaRecorder::startFromOutside() {
    if (ui.btnrecord->isEnabled()) {
        ui.btnrecord->click();
        return QString();
    }
    if (m_take == Take::Recording) return tr("a recording is already running");
    if (m_take == Take::Saving) return tr("the last recording is still being saved");
    return tr("no input device is available to record from");
}

QString TfrmVospaRecorder::pauseFromOutside() {
    if (!ui.btnPause->isEnabled()) return tr("no recording is running");
    ui.btnPause->click();
    return QString();
}

QString TfrmVospaRecorder::stopFromOutside() {
    if (!ui.btnstop->isEnabled()) return tr("no recording is running");
    ui.btnstop->click();
    return QString();
}

void TfrmVospaRecorder::bringToFront() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TfrmVospaRecorder::btnstopClick(QObject*) {
    finishRecording();
}

void TfrmVospaRecorder::finishRecording() {
    if (m_take != Take::Recording) return;
    setSavingControls();
    m_control->stop();
}

void TfrmVospaRecorder::onTakeStopped(const StopResult& stopped) {
    setIdleControls();
    // Told before the window's own box, which would take the focus.
    if (stopped.saved) {
        const QFileInfo file(stopped.path);
        const QString length =
            RecordDetails::lengthText(stopped.frames * 1000 / formats::kSampleRate);
        noticeOutside({tr("Recording saved: %1 (%2)").arg(file.fileName(), length),
                       firstSentence(stopped.warning), file.path()});
        stbAnnounce->announce(tr("Saved %1, %2").arg(file.fileName(), length));
    } else {
        noticeOutside({firstSentence(stopped.warning), QString(), QString()});
        stbAnnounce->announce(firstSentence(stopped.warning));
    }
    m_recordingLine.clear();
    updateInputNotice();
    if (stopped.started) showDuration(stopped.frames);
    if (stopped.saved) recFileName = stopped.path;
    showHistory(stopped.table);
    // The new take is the last record: it is brought into view.
    if (stopped.saved) ui.grpRecent->showItem(ui.grpRecent->itemCount() - 1);
    // The input that vanished is no longer listed; it is chosen again once it is back.
    if (stopped.deviceLost) refillDevices();
    if (!stopped.note.isEmpty()) ui.stbMain->showMessage(stopped.note, kStatusNoteMs);
    if (!stopped.warning.isEmpty()) warn(stopped.warning);
    if (stopped.saved && ui.tsopenfolder->isChecked()) openFolderLater(ui.edtDestination->text());
    if (m_closeAfterSave) {
        m_closeAfterSave = false;
        // Closed from the event loop, once whatever showed the boxes has returned.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void TfrmVospaRecorder::openFolderLater(const QString& folder) {
    // Whether it is still there is asked in the background: a folder on a stalled network share
    // must not freeze the window.
    ++m_fileChecksRunning;
    m_fileChecks->run<bool>([folder] { return QFileInfo(folder).isDir(); },
                            [this, folder](bool isDir) {
                                --m_fileChecksRunning;
                                if (isDir) m_dialogs->openFolder(folder);
                            });
}

void TfrmVospaRecorder::noticeOutside(const DesktopNotice& notice) {
    if (notice.summary.isEmpty() || isActiveWindow()) return;
    if (!m_notifier) {
        m_notifier = m_services.createNotifier();
        if (!m_notifier) return;
        connect(m_notifier.get(), &Notifier::showFolderWanted, this,
                &TfrmVospaRecorder::openFolderLater);
    }
    qCDebug(lcApp) << "notice outside the window:" << notice.summary;
    m_notifier->notify(notice);
}

void TfrmVospaRecorder::onPlayerError(int code, const QString& text) {
    if (code == int(EngineErrorCode::PlaybackNotStarted))
        warn(tr("\"%1\" cannot be played.\n%2").arg(m_records->previewPath(), text));
    else
        warn(tr("The preview stopped: %1").arg(text));
}

void TfrmVospaRecorder::startLevelWatch(bool newRecording) {
    if (newRecording) {
        m_silence.start();
        stbSilence->hide();
    }
    lvlMeter->reset();
    m_framePeak = {0.0f, 0.0f};
    m_levelTicks = 0;
    m_levelClockMs = m_services.elapsedMs();
    m_levelWatching = true;
    if (!m_outOfSight) tmrLevel->start();
}

void TfrmVospaRecorder::stopLevelWatch() {
    m_levelWatching = false;
    tmrLevel->stop();
    lvlMeter->reset();
}

void TfrmVospaRecorder::tmrLevelTimer() {
    if (checkStopAfter()) return;
    const float left = recorder->peakLevel(0);
    const float right = recorder->peakLevel(1);
    // Every tick reads the level (each reading is the peak of the last 50 ms); every
    // kTicksPerFrame-th paints, showing the loudest reading since the last frame. A frame is one
    // paint for all that moves while recording: meter, indicator, and the clock and the duration
    // when their second has changed.
    m_framePeak[0] = std::max(m_framePeak[0], left);
    m_framePeak[1] = std::max(m_framePeak[1], right);
    if (++m_levelTicks >= kTicksPerFrame) {
        m_levelTicks = 0;
        lvlMeter->setLevels(m_framePeak[0], m_framePeak[1]);
        m_framePeak = {0.0f, 0.0f};
        ui.aiload->frame();
        // The local time is dear (the time zone is looked up each time): only a new second of
        // the plain clock asks for it.
        const qint64 second = QDateTime::currentSecsSinceEpoch();
        if (second != m_tickSecond) {
            m_tickSecond = second;
            tmrDateTimeTimer(tmrDateTime);
        }
        if (m_take == Take::Recording) {
            const std::int64_t frames = recorder->recordedFrames();
            if (frames / formats::kSampleRate != durSeconds) showDuration(frames);
        }
    }
    const qint64 now = m_services.elapsedMs();
    const qint64 elapsed = now - m_levelClockMs;
    m_levelClockMs = now;
    if (!m_silence.feed(left, right, elapsed)) return;
    if (m_silence.warning()) {
        const QString device = ui.cmbDevice->currentText();
        stbSilence->setToolTip(tr("No sound from \"%1\" yet: is it muted, or is another "
                                  "input meant? The recording goes on.")
                                   .arg(device));
        // The clock keeps its room; a long device name is shortened to fit what is left.
        const QString pattern = tr("No sound from \"%1\": muted or wrong input?");
        const QFontMetrics fm(stbSilence->font());
        const int room = ui.stbMain->width() - stbPanel0->sizeHint().width() - 24;
        const int forName = room - fm.horizontalAdvance(pattern.arg(QString()));
        stbSilence->setText(
            pattern.arg(fm.elidedText(device, Qt::ElideMiddle, std::max(forName, 40))));
        if (stbSilence->isHidden()) stbAnnounce->announce(pattern.arg(device));
        stbSilence->show();
    } else {
        stbSilence->hide();
    }
}

bool TfrmVospaRecorder::checkStopAfter() {
    // The set length is reached in recorded time, pauses left out: ended as by a click on Stop.
    if (m_take != Take::Recording || !ui.btnstop->isEnabled() || m_timer.stopAfter() <= 0)
        return false;
    const std::int64_t recordedMs = recorder->recordedFrames() * 1000 / formats::kSampleRate;
    if (m_timer.stopDue(recordedMs)) {
        qCInfo(lcApp) << "the take reached its set length";
        tmrStopAfter->stop();
        btnstopClick(ui.btnstop);
        return true;
    }
    // Out of sight the meter's tick rests: the end is timed from the recorded time instead,
    // which runs with the clock while not paused (a stall only moves the end later).
    if (m_outOfSight && tagOf(ui.btnPause) == 0) {
        const std::int64_t left = std::int64_t(m_timer.stopAfter()) * 1000 - recordedMs;
        if (left < 1500) tmrStopAfter->start(int(std::max<std::int64_t>(left, 10)));
    }
    return false;
}

void TfrmVospaRecorder::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_everShown) {
        m_everShown = true;
        // Whether the window can be seen at all (minimised, or unmapped by the window manager)
        // shows only in its platform window's expose events.
        if (QWindow* handle = windowHandle()) handle->installEventFilter(this);
    }
    updateSight();
}

void TfrmVospaRecorder::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    updateSight();
}

void TfrmVospaRecorder::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) updateSight();
}

bool TfrmVospaRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && watched == windowHandle()) updateSight();
    if (event->type() == QEvent::KeyPress && watched == ui.grpRecent->list()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !ui.grpRecent->isEditing() &&
            ui.grpRecent->checkedIndex() >= 0) {
            ui.btnopen->trigger();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmVospaRecorder::updateSight() {
    // A window never shown is one being built or driven by a test: it counts as in sight.
    const QWindow* handle = windowHandle();
    const bool out =
        m_everShown && (!isVisible() || isMinimized() || (handle && !handle->isExposed()));
    if (out == m_outOfSight) return;
    m_outOfSight = out;
    qCDebug(lcApp) << (out ? "out of sight: meter, indicator and clock rest" : "in sight again");
    if (out) {
        tmrDateTime->stop();
        tmrLevel->stop();
        checkStopAfter();
        return;
    }
    tmrStopAfter->stop();
    tmrDateTimeTimer(tmrDateTime);
    tmrDateTime->start();
    if (m_levelWatching) {
        lvlMeter->reset();
        // The time away is neither sound nor silence to the silence watch.
        m_levelClockMs = m_services.elapsedMs();
        tmrLevel->start();
    }
    if (m_take == Take::Recording) showDuration(recorder->recordedFrames());
}

void TfrmVospaRecorder::createTray() {
    if (!m_services.trayAvailable()) return;
    m_tray = new RecorderTray(this);
    // Each command acts exactly as a click on its button, and only while that button is enabled.
    connect(m_tray, &RecorderTray::startWanted, this, [this] { startFromOutside(); });
    connect(m_tray, &RecorderTray::pauseWanted, this, [this] { pauseFromOutside(); });
    connect(m_tray, &RecorderTray::stopWanted, this, [this] { stopFromOutside(); });
    connect(m_tray, &RecorderTray::showWanted, this, &TfrmVospaRecorder::bringToFront);
    // As the window's close: a take still running is saved first.
    connect(m_tray, &RecorderTray::quitWanted, this, &QWidget::close);
    connect(m_tray, &RecorderTray::menuAboutToShow, this, &TfrmVospaRecorder::updateTray);
    updateTray();
    m_tray->show();
}

void TfrmVospaRecorder::updateTray() {
    if (!m_tray) return;
    RecorderTray::State state = RecorderTray::State::Idle;
    if (m_take == Take::Saving)
        state = RecorderTray::State::Saving;
    else if (m_take == Take::Recording)
        state =
            tagOf(ui.btnPause) == 1 ? RecorderTray::State::Paused : RecorderTray::State::Recording;
    m_tray->setState(state, durSeconds);
    m_tray->setCommandsEnabled(ui.btnrecord->isEnabled(), ui.btnPause->isEnabled(),
                               ui.btnstop->isEnabled());
}

void TfrmVospaRecorder::bindKeysAndNames() {
    // Each key acts exactly as a click on its button, and only while that button is enabled.
    const struct {
        QPushButton* button;
        QKeySequence key;
        QString tip;
    } keys[] = {
        {ui.btnrecord, QKeySequence(Qt::CTRL | Qt::Key_R), tr("Start recording")},
        {ui.btnPause, QKeySequence(Qt::CTRL | Qt::Key_P), tr("Pause or resume the recording")},
        {ui.btnstop, QKeySequence(Qt::CTRL | Qt::Key_S), tr("Stop and save the recording")},
        {ui.btnMore, QKeySequence(Qt::CTRL | Qt::Key_M),
         tr("Shows or hides the lower half of the window")},
    };
    for (const auto& k : keys) {
        auto* shortcut = new QShortcut(k.key, this);
        shortcut->setContext(Qt::WindowShortcut);
        QPushButton* button = k.button;
        connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isEnabled() && button->isVisible()) button->click();
        });
        button->setToolTip(
            QStringLiteral("%1 (%2)").arg(k.tip, k.key.toString(QKeySequence::NativeText)));
        button->setAccessibleDescription(button->toolTip());
    }

    // Names a screen reader speaks for controls whose own text does not say what they are. The
    // buttons and the labels whose text changes (the file name, the duration, the clock, the
    // status line's notes) are named by that text, so a change is heard; a description says what
    // they are.
    const struct {
        QWidget* widget;
        QString name;
        QString description;
    } names[] = {
        {ui.lblFileInfo, {}, tr("File name of the recording")},
        {ui.lbldur, {}, tr("Duration of the recording")},
        {ui.aiload, tr("Recording activity"), {}},
        {lvlMeter, tr("Input level"), tr("Left and right input peaks while recording")},
        {ui.cxPageControl2, tr("Pages"), {}},
        {ui.bvgcRecent, tr("Recent Records"),
         tr("Double-click a record to preview it; right-click for more")},
        {ui.grpRecent->list(), tr("Recent Records"),
         tr("Enter previews the record; Shift+F10 or the Menu key opens its commands")},
        {ui.cmbSkin, tr("Skin"), tr("Colour accent of the window")},
        {ui.tsopenfolder, tr("Open output Folder on Complete"), {}},
        {ui.cmbDevice, tr("Input Device"), tr("The input to record from")},
        {ui.btnrefresh, tr("Refresh"), tr("Lists the input devices again")},
        {ui.cmdformat, tr("Output Format"), {}},
        {ui.edtDestination, tr("Destination Folder"), tr("Where recordings are saved")},
        {ui.btnFolder, tr("Change Folder"), {}},
        {ui.btnDonate, tr("Donate"), {}},
        {ui.stbMain, tr("Status"), {}},
        {stbPanel0, {}, tr("Date and time")},
        {stbSilence, {}, tr("Silence warning")},
        {stbInput, {}, tr("Input device state")},
        {stbSaving, {}, tr("Saving state")},
        {stbPreview, {}, tr("Preview")},
        {btnPreviewStop, tr("Stop the preview"), {}},
        {stbNotice, {}, tr("Notice")},
        {ui.edtStopAfter, tr("Stop after"),
         tr("The length, in hours and minutes, after which a recording ends")},
        {ui.edtStartAt, tr("Start at"), tr("The time of day at which a recording starts")},
        {stbTimer, {}, tr("Timer")},
        {btnUndoTrash, tr("Undo"), tr("Takes the recording back out of the trash")},
    };
    for (const auto& n : names) {
        if (!n.name.isEmpty()) n.widget->setAccessibleName(n.name);
        if (!n.description.isEmpty()) n.widget->setAccessibleDescription(n.description);
    }
    // Each label names the control below it, so "Input Device, combo box, ToneMic" is heard.
    ui.cxLabel1->setBuddy(ui.cmbSkin);
    ui.cxLabel9->setBuddy(ui.cmbDevice);
    ui.cxLabel11->setBuddy(ui.cmdformat);
    ui.cxLabel10->setBuddy(ui.edtDestination);

    // The record commands from the keyboard: the menu for the checked record at its place, and
    // Enter previews it (a double-click's work).
    for (const QKeySequence& key :
         {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)}) {
        auto* shortcut = new QShortcut(key, ui.bvgcRecent);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            QListWidget* list = ui.grpRecent->list();
            const int checked = ui.grpRecent->checkedIndex();
            const QRect item = checked >= 0 ? list->visualItemRect(list->item(checked)) : QRect();
            const QPoint at = item.isValid() ? item.bottomLeft() + QPoint(40, 0)
                                             : list->viewport()->rect().center();
            ui.rMenu->popup(list->viewport()->mapToGlobal(at));
        });
    }
    ui.grpRecent->list()->installEventFilter(this);
}

void TfrmVospaRecorder::setRecordingControls() {
    m_take = Take::Recording;
    ui.btnPause->setText(tr("Pause"));
    setTag(ui.btnPause, 0);
    tmrDur->start();
    ui.aiload->setActive(true);
    ui.btnrecord->setEnabled(false);
    ui.btnPause->setEnabled(true);
    ui.btnstop->setEnabled(true);
    updateTimerNotice();
    updateTray();
}

void TfrmVospaRecorder::setSavingControls() {
    // Saving may take a while on a slow disk: nothing can be started or stopped meanwhile, and
    // the window says why.
    m_take = Take::Saving;
    tmrDur->stop();
    stopLevelWatch();
    stbSilence->hide();
    ui.aiload->setActive(false);
    ui.btnrecord->setEnabled(false);
    ui.btnPause->setEnabled(false);
    ui.btnstop->setEnabled(false);
    stbSaving->show();
    tmrStopAfter->stop();
    updateTray();
}

void TfrmVospaRecorder::setIdleControls() {
    m_take = Take::Idle;
    tmrDur->stop();
    stopLevelWatch();
    stbSilence->hide();
    stbSaving->hide();
    ui.btnPause->setEnabled(false);
    ui.btnstop->setEnabled(false);
    ui.btnPause->setText(tr("Pause"));
    setTag(ui.btnPause, 0);
    ui.aiload->setActive(false);
    updateStartEnabled();
    updateTimerNotice();
}

void TfrmVospaRecorder::recoverInterruptedRecording() {
    // In the background; its box comes once it is done.
    m_control->recover();
}

// ---- History ----

void TfrmVospaRecorder::openHistory() {
    QString error;
    HistoryRows table;
    m_historyOpen = m_history->open(dbPath, &table.rows, &error);
    if (m_historyOpen) {
        table.valid = true;
        try {
            m_records->setRows(table);
            return;
        } catch (const std::exception& e) {
            error = QString::fromLocal8Bit(e.what());
        }
    }
    // The history stays off for the rest of the session: nothing is written into a file the
    // program could not read.
    m_historyOpen = false;
    ui.grpRecent->clearItems();
    warn(tr("Failed to open the 'history database!'") +
         (error.isEmpty() ? QString() : QStringLiteral("\n") + error));
}

void TfrmVospaRecorder::showHistory(const HistoryRows& table) {
    m_records->setRows(table);
}

void TfrmVospaRecorder::refreshHistory() {
    m_records->refresh();
}

void TfrmVospaRecorder::tblRecordsAfterOpen(QObject*) {
    fillRecentGallery(ui.grpRecent, m_records->rows());
}

void TfrmVospaRecorder::btnClearClick(QObject*) {
    m_records->clear(ui.grpRecent->itemCount());
}

int TfrmVospaRecorder::checkedRecordId() const {
    const int checked = ui.grpRecent->checkedIndex();
    return checked < 0 ? -1 : ui.grpRecent->itemTag(checked);
}

void TfrmVospaRecorder::btnopenClick(QObject*) {
    m_records->preview(checkedRecordId());
}

void TfrmVospaRecorder::btnLocClick(QObject*) {
    m_records->locate(checkedRecordId());
}

void TfrmVospaRecorder::btnStopsClick(QObject*) {
    m_records->stopPreview();
}

void TfrmVospaRecorder::bvgcRecent2DblClick(QObject*) {
    ui.btnopen->trigger();
}

void TfrmVospaRecorder::btnRenameClick(QObject*) {
    const int id = checkedRecordId();
    if (!m_records->canRename(id)) return;
    ui.grpRecent->editItem(ui.grpRecent->checkedIndex(), m_records->editableName(id));
}

void TfrmVospaRecorder::btnTrashClick(QObject*) {
    m_records->moveToTrash(checkedRecordId());
}

void TfrmVospaRecorder::btnUndoClick(QObject*) {
    m_records->undo();
}

void TfrmVospaRecorder::timerChanged() {
    ui.edtStopAfter->setEnabled(ui.chkStopAfter->isChecked());
    ui.edtStartAt->setEnabled(ui.chkStartAt->isChecked());
    m_timer.setStopAfter(ui.chkStopAfter->isChecked() ? QTime(0, 0).secsTo(ui.edtStopAfter->time())
                                                      : 0);
    const QTime wanted = ui.chkStartAt->isChecked() ? ui.edtStartAt->time() : QTime();
    if (wanted != m_timer.startAt()) m_timer.setStartAt(wanted, m_services.now());
    if (m_timer.nextStart().isValid())
        tmrStartAt->start();
    else
        tmrStartAt->stop();
    updateTimerNotice();
    scheduleSettingsSave();
}

void TfrmVospaRecorder::updateTimerNotice() {
    const bool armed = m_timer.nextStart().isValid() && m_take == Take::Idle;
    stbTimer->setText(
        armed
            ? tr("Recording starts at %1").arg(m_timer.startAt().toString(QStringLiteral("HH:mm")))
            : QString());
    stbTimer->setVisible(armed);
}

void TfrmVospaRecorder::tmrStartAtTimer() {
    const QTime when = m_timer.startAt();
    const RecordingTimer::Start start = m_timer.check(m_services.now());
    if (start == RecordingTimer::Start::NotYet) return;
    // Used once: the setting goes off, so it never starts again tomorrow unasked.
    {
        const QSignalBlocker quiet(ui.chkStartAt);
        ui.chkStartAt->setChecked(false);
    }
    timerChanged();
    const QString at = when.toString(QStringLiteral("HH:mm"));
    if (start == RecordingTimer::Start::Missed) {
        m_dialogs->notice(this, warningTitle(),
                          tr("The recording set to start at %1 did not start: the "
                             "computer was asleep or busy at that time.")
                              .arg(at));
        return;
    }
    if (isRecording()) return;  // already recording what the user wanted
    if (!ui.btnrecord->isEnabled()) {
        m_dialogs->notice(this, warningTitle(),
                          tr("The recording set to start at %1 did not start: %2")
                              .arg(at, stbInput->isVisible() ? stbInput->text()
                                                             : tr("no input to record from.")));
        return;
    }
    qCInfo(lcApp).noquote() << "starting the take set for" << at;
    btnrecordClick(ui.btnrecord);
}

void TfrmVospaRecorder::showPreviewLine() {
    const QString line = m_records->previewLine();
    const bool on = !line.isEmpty();
    stbPreview->setText(line);
    stbPreview->setVisible(on);
    btnPreviewStop->setVisible(on);
    for (QShortcut* key : m_previewKeys) key->setEnabled(on);
    if (!on)
        tmrPreview->stop();
    else if (!tmrPreview->isActive())
        tmrPreview->start();
}

void TfrmVospaRecorder::showRecord(int id) {
    for (int i = 0; i < ui.grpRecent->itemCount(); ++i) {
        if (ui.grpRecent->itemTag(i) != id) continue;
        ui.grpRecent->setCheckedIndex(i);
        ui.grpRecent->showItem(i);
        return;
    }
}

void TfrmVospaRecorder::ClearNonExisting() {
    m_records->pruneMissing();
}

void TfrmVospaRecorder::warn(const QString& text) {
    qCInfo(lcApp).noquote() << "warning shown:" << text;
    m_dialogs->warning(this, warningTitle(), text);
}
