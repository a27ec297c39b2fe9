#include "TfrmVospaRecorder.h"

#include "AboutTexts.h"
#include "AppLogging.h"
#include "AudioFileWriter.h"
#include "Dialogs.h"
#include "RecentGallery.h"
#include "RecordingController.h"
#include "RecordingFormats.h"
#include "SingleInstance.h"
#include "icons/Icons.h"
#include "widgets/ImageList.h"
#include "widgets/LevelMeter.h"
#include "widgets/Tag.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTimer>
#include <QToolBar>

TfrmVospaRecorder* frmVospaRecorder = nullptr;

namespace {

const QString kWarningTitle = QStringLiteral("Warning");
const QString kInformationTitle = QStringLiteral("Information");
const QString kSelectItem = QStringLiteral("Please select an item for this operation!");
const QString kFileMissing = QStringLiteral(
    "File was moved, deleted or changed!\nI'm now clearing non existing files........");
const QString kDonationAddress = QStringLiteral("donate@quorvel.example");
// How long a passing remark stays in the status bar.
constexpr int kStatusNoteMs = 6000;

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

    // 1. The layout, then the create handler.
    setupUi(this);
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
            QStringLiteral("Failed to create settings folder! \nTry again as "
                           "Administrator.\nApplication now quitting......"));
        m_quitRequested = true;
        m_services.requestQuit();
    }

    // 6-8. Settings, applied to the controls; the collapsed state through the More handler.
    ini = std::make_unique<Settings>(settingsFile());
    int deviceIndex = -1;
    readSettings(&deviceIndex);
    setTag(btnMore, tagOf(btnMore) == 0 ? 1 : 0);
    btnMore->click();
    keepOnScreen();

    // 9-10. Engines and the format table.
    recorder = m_services.createEngine();
    player = m_services.createEngine();
    connect(recorder.get(), &AudioEngine::engineError, this, &TfrmVospaRecorder::onRecorderError);
    connect(player.get(), &AudioEngine::engineError, this, [this](int, const QString& text) {
        warn(QStringLiteral("The preview stopped: %1").arg(text));
    });
    formatCodes = formats::codes();
    m_control = std::make_unique<RecordingController>(recorder.get(), &m_history, settingsDir);
    connect(m_control.get(), &RecordingController::outputFolderLost, this,
            [this](const QString& text) { m_dialogs->notice(this, kWarningTitle, text); });
    connect(m_control.get(), &RecordingController::historyChanged, this,
            [this] { tblRecordsAfterOpen(this); });

    // 11-12. Devices, then the history.
    FillDeviceList(deviceIndex);
    openHistory();

    // A recording cut off by the last run's end is saved before anything else happens.
    recoverInterruptedRecording();
}

bool TfrmVospaRecorder::isRecording() const {
    return m_control && m_control->isRecording();
}

TfrmVospaRecorder::~TfrmVospaRecorder() {
    if (frmVospaRecorder == this) frmVospaRecorder = nullptr;
}

QString TfrmVospaRecorder::settingsFile() const {
    return settingsDir + QDir::separator() + QStringLiteral("Data.ini");
}

void TfrmVospaRecorder::fillStaticContent() {
    barMan = new QObject(this);
    barMan->setObjectName(QStringLiteral("barMan"));
    dxBarManager1Bar2 = new QToolBar(QStringLiteral("Tab Area Toolbar"), this);
    dxBarManager1Bar2->setObjectName(QStringLiteral("dxBarManager1Bar2"));
    dxBarManager1Bar2->hide();
    skin = new QObject(this);
    skin->setObjectName(QStringLiteral("skin"));
    imgLst32 = new ImageList(icons::imageList32(), 32, this);
    imgLst32->setObjectName(QStringLiteral("imgLst32"));
    imgLst24 = new ImageList(icons::imageList24(), 24, this);
    imgLst24->setObjectName(QStringLiteral("imgLst24"));
    tmrDur = new QTimer(this);
    tmrDur->setObjectName(QStringLiteral("tmrDur"));
    tmrDur->setInterval(1000);
    tmrDateTime = new QTimer(this);
    tmrDateTime->setObjectName(QStringLiteral("tmrDateTime"));
    tmrDateTime->setInterval(1000);
    folderN = new FolderDialog(m_dialogs, this);
    folderN->setObjectName(QStringLiteral("folderN"));

    stbPanel0 = new QLabel(stbMain);
    stbPanel0->setObjectName(QStringLiteral("stbPanel0"));
    // 200 px as designed; wider only when the font in use needs it for the whole clock text.
    stbPanel0->setMinimumWidth(200);
    stbMain->addWidget(stbPanel0);
    stbMain->setSizeGripEnabled(false);
    stbSilence = new QLabel(stbMain);
    stbSilence->setObjectName(QStringLiteral("stbSilence"));
    stbSilence->hide();
    stbMain->addPermanentWidget(stbSilence);

    // The corner right of More is free in the layout: the meter takes it and moves nothing.
    lvlMeter = new LevelMeter(gbMain);
    lvlMeter->setObjectName(QStringLiteral("lvlMeter"));
    // The window's width is fixed (579), so the corner's place is known: from 6 px right of More
    // to 4 px before the frame's edge.
    lvlMeter->setGeometry(btnMore->geometry().right() + 7, btnMore->y() + 4, 86,
                          btnMore->height() - 8);
    tmrLevel = new QTimer(this);
    tmrLevel->setObjectName(QStringLiteral("tmrLevel"));
    tmrLevel->setInterval(kLevelIntervalMs);
    // The level watch runs exactly while aiload is active: one tick paints both.
    aiload->setFrameClock(tmrLevel);

    setWindowIcon(icons::appIcon());
    btnrecord->setIcon(imgLst32->pixmap(9));
    btnPause->setIcon(imgLst32->pixmap(7));
    btnstop->setIcon(imgLst32->pixmap(10));
    btnMore->setIcon(icons::moreGlyph());
    btnFolder->setIcon(icons::folderGlyph());
    btnDonate->setIcon(icons::donateGlyph());
    btnopen->setIcon(imgLst24->pixmap(8));
    btnStops->setIcon(imgLst24->pixmap(10));
    btnClear->setIcon(imgLst24->pixmap(14));
    btnLoc->setIcon(imgLst24->pixmap(52));
    for (QAction* a : {btnClear, btnLoc, btnopen, btnStops}) a->setParent(barMan);

    // The title strips of the Settings and About pages show only their group's caption.
    dxRibbonBackstageViewGalleryGroup3->setItemsVisible(false);
    dxRibbonBackstageViewGalleryGroup4->setItemsVisible(false);

    cxRichEdit2->setPlainText(aboutEulaText());
    cxRichEdit3->setPlainText(aboutLicencesText());
    const auto credits = aboutCredits();
    for (const auto& credit : credits) {
        const int at =
            dxRibbonBackstageViewGalleryGroup5->addItem(credit.caption, credit.description, 18, 0);
        if (credit.primary) dxRibbonBackstageViewGalleryItem2 = at;
    }
}

void TfrmVospaRecorder::bindHandlers() {
    for (QComboBox* box : {cmbDevice, cmdformat, cmbSkin}) followTypedText(box);
    connect(btnrecord, &QPushButton::clicked, this, [this] { btnrecordClick(btnrecord); });
    connect(btnPause, &QPushButton::clicked, this, [this] { btnPauseClick(btnPause); });
    connect(btnstop, &QPushButton::clicked, this, [this] { btnstopClick(btnstop); });
    connect(btnMore, &QPushButton::clicked, this, [this] { btnMoreClick(btnMore); });
    connect(btnrefresh, &QPushButton::clicked, this, [this] { btnrefreshClick(btnrefresh); });
    connect(btnFolder, &QPushButton::clicked, this, [this] { btnFolderClick(btnFolder); });
    connect(btnDonate, &QPushButton::clicked, this, [this] { btnDonateClick(btnDonate); });
    connect(cmbSkin, &QComboBox::currentIndexChanged, this,
            [this] { cmbSkinPropertiesChange(cmbSkin); });
    for (GalleryControl* g :
         {bvgcRecent, dxRibbonBackstageViewGalleryControl3, dxRibbonBackstageViewGalleryControl4}) {
        connect(g, &GalleryControl::doubleClicked, this, [this, g] { bvgcRecent2DblClick(g); });
        connect(g, &QWidget::customContextMenuRequested, this,
                [this, g](const QPoint& pos) { rMenu->popup(g->mapToGlobal(pos)); });
    }
    connect(btnClear, &QAction::triggered, this, [this] { btnClearClick(btnClear); });
    connect(btnLoc, &QAction::triggered, this, [this] { btnLocClick(btnLoc); });
    connect(btnopen, &QAction::triggered, this, [this] { btnopenClick(btnopen); });
    connect(btnStops, &QAction::triggered, this, [this] { btnStopsClick(btnStops); });
    connect(tmrDur, &QTimer::timeout, this, [this] { tmrDurTimer(tmrDur); });
    connect(tmrDateTime, &QTimer::timeout, this, [this] { tmrDateTimeTimer(tmrDateTime); });
    connect(ribbon, &RibbonStrip::accentChanged, this, [this] { applyAccentColours(); });
    connect(tmrLevel, &QTimer::timeout, this, [this] { tmrLevelTimer(); });
    bindKeysAndNames();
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
    edtDestination->setText(
        ini->ReadString(section_Directory, QStringLiteral("Destination"), music));
    *deviceIndex = ini->ReadInteger(QStringLiteral("DEVICE"), QStringLiteral("DevID"), -1);
    selectStoredIndex(cmdformat,
                      ini->ReadInteger(QStringLiteral("FORMAT"), QStringLiteral("Output"), 0));
    tsopenfolder->setChecked(ini->ReadBool(section_Directory, QStringLiteral("folder"), false));
    selectStoredIndex(cmbSkin, ini->ReadInteger(QStringLiteral("SKIN"), QStringLiteral("id"), 0));
    setTag(btnMore, ini->ReadInteger(QStringLiteral("FORMSIZE"), QStringLiteral("collapse"), 0));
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

void TfrmVospaRecorder::FormCloseQuery(QObject*, bool&) {
    // A recording still running is finished and kept, as if Stop had been pressed.
    if (isRecording()) finishRecording(QString());

    // A second close query in the same run writes the settings again through a fresh object.
    if (!ini) ini = std::make_unique<Settings>(settingsFile());
    const QString section_Form = QStringLiteral("Form");
    const QString section_Directory = QStringLiteral("Directory");
    ini->WriteInteger(section_Form, QStringLiteral("Left"), x());
    ini->WriteInteger(section_Form, QStringLiteral("Top"), y());
    ini->WriteString(section_Directory, QStringLiteral("Destination"), edtDestination->text());
    ini->WriteInteger(QStringLiteral("DEVICE"), QStringLiteral("DevID"), cmbDevice->currentIndex());
    ini->WriteInteger(QStringLiteral("FORMAT"), QStringLiteral("Output"),
                      cmdformat->currentIndex());
    ini->WriteInteger(QStringLiteral("SKIN"), QStringLiteral("id"), cmbSkin->currentIndex());
    ini->WriteBool(section_Directory, QStringLiteral("folder"), tsopenfolder->isChecked());
    ini->WriteInteger(QStringLiteral("FORMSIZE"), QStringLiteral("collapse"), tagOf(btnMore));
    QString error;
    // The window closes even when the choices cannot be saved: the user is told, not trapped.
    if (!ini->UpdateFile(&error))
        warn(QStringLiteral("Your settings could not be saved.\n%1").arg(error));
    ini.reset();
}

// ---- Window behaviours ----

void TfrmVospaRecorder::btnMoreClick(QObject*) {
    if (tagOf(btnMore) == 0) {
        setClientHeight(gbMain->contentsRect().height() + 2 * stbMain->contentsRect().height() + 5);
        gbSecond->hide();
        setTag(btnMore, 1);
    } else {
        setClientHeight(gbMain->height() + ribbon->height() + stbMain->height() + 370);
        gbSecond->show();
        setTag(btnMore, 0);
    }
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
    const RibbonAccent accent = accentForSkinIndex(cmbSkin->currentIndex(), &ok);
    if (ok) ribbon->setColorSchemeAccent(accent);
}

void TfrmVospaRecorder::applyAccentColours() {
    const QColor c = accentColor(ribbon->ColorSchemeAccent());
    stbMain->setStyleSheet(
        QStringLiteral("QStatusBar { background: %1; color: white; } QStatusBar QLabel { color: "
                       "white; }")
            .arg(c.name()));
    for (GalleryGroup* g : {grpRecent, dxRibbonBackstageViewGalleryGroup3,
                            dxRibbonBackstageViewGalleryGroup4, dxRibbonBackstageViewGalleryGroup5})
        g->setAccentColor(c);
    tsopenfolder->setAccentColor(c);
    aiload->setColor(c);
    if (lvlMeter) lvlMeter->setColor(c);
}

void TfrmVospaRecorder::tmrDateTimeTimer(QObject*) {
    stbPanel0->setText(
        QStringLiteral("Date & Time : ") +
        QLocale().toString(m_services.now(), QStringLiteral("dd MMM yyyy' @ 'HH:mm:ss")));
    // Whatever else the status bar shows, the clock keeps room for its whole text.
    stbPanel0->setMinimumWidth(std::max(200, stbPanel0->sizeHint().width()));
}

void TfrmVospaRecorder::btnFolderClick(QObject*) {
    if (folderN->Execute(this)) edtDestination->setText(folderN->Directory);
}

void TfrmVospaRecorder::btnDonateClick(QObject*) {
    // The box only shows the address so it can be copied; its answer changes nothing.
    m_dialogs->inputBox(this, QStringLiteral("Donate via PayPal"),
                        QStringLiteral("Donate any amount via PayPal to : "), kDonationAddress);
}

// ---- Input devices ----

void TfrmVospaRecorder::FillDeviceList(int keepIndex) {
    cmbDevice->clear();
    for (int i = 0; i < recorder->EnumerateInputs(); ++i) {
        waveInInfo = InputDeviceInfo{};
        const bool ok = recorder->GetInputInfo(i, &waveInInfo);
        // The identity goes with the item: Start records the device the item names, wherever it
        // sits in the system's list by then.
        cmbDevice->addItem(
            ok ? waveInInfo.deviceName : QStringLiteral("Input device %1").arg(i + 1),
            ok ? waveInInfo.deviceId : QString());
    }
    // Start never becomes available while a recording runs: it would restart the recorder.
    if (keepIndex >= 0 && keepIndex < cmbDevice->count()) {
        cmbDevice->setCurrentIndex(keepIndex);
        btnrecord->setEnabled(!isRecording());
    } else if (recorder->EnumerateInputs() >= 1 && cmbDevice->count() >= 1) {
        cmbDevice->setCurrentIndex(0);
        btnrecord->setEnabled(!isRecording());
    } else {
        cmbDevice->setCurrentIndex(-1);
        btnrecord->setEnabled(false);
    }
}

void TfrmVospaRecorder::btnrefreshClick(QObject*) {
    FillDeviceList(cmbDevice->currentIndex());
}

// ---- Recording ----

void TfrmVospaRecorder::refillDevicesKeepingSelection() {
    const QString id = cmbDevice->currentData().toString();
    FillDeviceList(-1);
    const int at = id.isEmpty() ? -1 : cmbDevice->findData(id);
    if (at >= 0) cmbDevice->setCurrentIndex(at);
    qCDebug(lcApp) << "device list refilled;" << (at >= 0 ? "kept" : "lost") << id
                   << "selected:" << cmbDevice->currentText();
}

void TfrmVospaRecorder::btnrecordClick(QObject*) {
    if (isRecording()) return;
    const int formatIndex = cmdformat->currentIndex();
    StartRequest request;
    request.formatChosen =
        formatIndex >= 0 && formatIndex < formatCodes.size() && formatIndex < cmdformat->count();
    if (request.formatChosen) {
        request.extension = cmdformat->itemText(formatIndex);
        request.format = formatCodes.at(formatIndex);
    }
    request.destination = edtDestination->text();
    request.deviceIndex = cmbDevice->currentIndex();
    request.deviceId = cmbDevice->currentData().toString();
    request.deviceName = cmbDevice->currentText();
    request.when = m_services.now();

    const StartResult started = m_control->start(request);
    if (started.deviceGone) refillDevicesKeepingSelection();
    if (!started.ok) {
        warn(started.warning);
        return;
    }
    recFileName = started.path;
    lblFileInfo->setText(QStringLiteral("Filename : ") + splitRecordPath(recFileName).fil);
    durSeconds = 0;
    btnPause->setText(QStringLiteral("Pause"));
    setTag(btnPause, 0);
    tmrDur->start();
    aiload->setActive(true);
    btnrecord->setEnabled(false);
    btnPause->setEnabled(true);
    btnstop->setEnabled(true);
    startLevelWatch(true);
    if (!started.warning.isEmpty()) warn(started.warning);
}

void TfrmVospaRecorder::btnPauseClick(QObject*) {
    if (tagOf(btnPause) == 0) {
        aiload->setActive(false);
        btnPause->setText(QStringLiteral("Resume"));
        tmrDur->stop();
        setTag(btnPause, 1);
        stopLevelWatch();
        if (!recorder->Pause())
            warn(QStringLiteral("The recording could not be paused.\n") + recorder->lastError());
    } else {
        aiload->setActive(true);
        btnPause->setText(QStringLiteral("Pause"));
        tmrDur->start();
        setTag(btnPause, 0);
        startLevelWatch(false);
        if (!recorder->Resume())
            warn(QStringLiteral("The recording could not be resumed.\n") + recorder->lastError());
    }
}

void TfrmVospaRecorder::tmrDurTimer(QObject*) {
    ++durSeconds;
    lbldur->setText(QStringLiteral("Duration : %1:%2").arg(durSeconds / 60).arg(durSeconds % 60));
}

void TfrmVospaRecorder::btnstopClick(QObject*) {
    finishRecording(QString());
}

void TfrmVospaRecorder::onRecorderError(int code, const QString& text) {
    if (!isRecording()) return;
    finishRecording(text.isEmpty() ? QStringLiteral("The recording stopped unexpectedly.") : text,
                    code);
}

void TfrmVospaRecorder::startLevelWatch(bool newRecording) {
    if (newRecording) {
        m_silence.start();
        stbSilence->hide();
    }
    lvlMeter->reset();
    m_levelClock.restart();
    tmrLevel->start();
}

void TfrmVospaRecorder::stopLevelWatch() {
    tmrLevel->stop();
    lvlMeter->reset();
}

void TfrmVospaRecorder::tmrLevelTimer() {
    const float left = recorder->peakLevel(0);
    const float right = recorder->peakLevel(1);
    lvlMeter->setLevels(left, right);
    if (!m_silence.feed(left, right, m_levelClock.restart())) return;
    if (m_silence.warning()) {
        const QString device = cmbDevice->currentText();
        stbSilence->setToolTip(
            QStringLiteral("No sound from \"%1\" yet: is it muted, or is another "
                           "input meant? The recording goes on.")
                .arg(device));
        // The clock keeps its room; a long device name is shortened to fit what is left.
        const QString pattern = QStringLiteral("No sound from \"%1\": muted or wrong input?");
        const QFontMetrics fm(stbSilence->font());
        const int room = stbMain->width() - stbPanel0->sizeHint().width() - 24;
        const int forName = room - fm.horizontalAdvance(pattern.arg(QString()));
        stbSilence->setText(
            pattern.arg(fm.elidedText(device, Qt::ElideMiddle, std::max(forName, 40))));
        stbSilence->show();
    } else {
        stbSilence->hide();
    }
}

void TfrmVospaRecorder::bindKeysAndNames() {
    // Each key acts exactly as a click on its button, and only while that button is enabled.
    const struct {
        QPushButton* button;
        QKeySequence key;
        QString tip;
    } keys[] = {
        {btnrecord, QKeySequence(Qt::CTRL | Qt::Key_R), QStringLiteral("Start recording")},
        {btnPause, QKeySequence(Qt::CTRL | Qt::Key_P),
         QStringLiteral("Pause or resume the recording")},
        {btnstop, QKeySequence(Qt::CTRL | Qt::Key_S),
         QStringLiteral("Stop and save the recording")},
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

    // Names a screen reader speaks for controls whose own text does not say what they are.
    const struct {
        QWidget* widget;
        QString name;
        QString description;
    } names[] = {
        {btnrecord, QStringLiteral("Start"), {}},
        {btnPause, QStringLiteral("Pause"), {}},
        {btnstop, QStringLiteral("Stop"), {}},
        {btnMore, QStringLiteral("More"),
         QStringLiteral("Shows or hides the lower half of the window")},
        {lblFileInfo, QStringLiteral("File name of the recording"), {}},
        {lbldur, QStringLiteral("Duration of the recording"), {}},
        {aiload, QStringLiteral("Recording activity"), {}},
        {lvlMeter, QStringLiteral("Input level"),
         QStringLiteral("Left and right input peaks while recording")},
        {cxPageControl2, QStringLiteral("Pages"), {}},
        {bvgcRecent, QStringLiteral("Recent Records"),
         QStringLiteral("Double-click a record to preview it; right-click for more")},
        {cmbSkin, QStringLiteral("Skin"), QStringLiteral("Colour accent of the window")},
        {tsopenfolder, QStringLiteral("Open output Folder on Complete"), {}},
        {cmbDevice, QStringLiteral("Input Device"), QStringLiteral("The input to record from")},
        {btnrefresh, QStringLiteral("Refresh"), QStringLiteral("Lists the input devices again")},
        {cmdformat, QStringLiteral("Output Format"), {}},
        {edtDestination, QStringLiteral("Destination Folder"),
         QStringLiteral("Where recordings are saved")},
        {btnFolder, QStringLiteral("Change Folder"), {}},
        {btnDonate, QStringLiteral("Donate"), {}},
        {stbMain, QStringLiteral("Status"), {}},
        {stbPanel0, QStringLiteral("Date and time"), {}},
        {stbSilence, QStringLiteral("Silence warning"), {}},
    };
    for (const auto& n : names) {
        n.widget->setAccessibleName(n.name);
        if (!n.description.isEmpty()) n.widget->setAccessibleDescription(n.description);
    }
}

void TfrmVospaRecorder::setIdleControls() {
    stopLevelWatch();
    stbSilence->hide();
    btnrecord->setEnabled(true);
    btnPause->setEnabled(false);
    btnstop->setEnabled(false);
    btnPause->setText(QStringLiteral("Pause"));
    setTag(btnPause, 0);
    aiload->setActive(false);
}

void TfrmVospaRecorder::finishRecording(const QString& reason, int engineCode) {
    tmrDur->stop();
    const bool wasRecording = isRecording();
    const StopResult stopped = m_control->stop(reason, engineCode);
    setIdleControls();
    if (!wasRecording) return;
    if (stopped.saved) recFileName = stopped.path;
    if (stopped.historyChanged) {
        QString error;
        if (!rebuildGallery(&error)) warn(error);
    }
    // The input that vanished must not stay selected: Start would record whatever now sits at
    // its place in the list.
    if (stopped.deviceLost) refillDevicesKeepingSelection();
    if (!stopped.note.isEmpty()) stbMain->showMessage(stopped.note, kStatusNoteMs);
    if (!stopped.warning.isEmpty()) warn(stopped.warning);
    if (stopped.saved && tsopenfolder->isChecked()) {
        const QString folder = edtDestination->text();
        if (QFileInfo(folder).isDir()) m_dialogs->openFolder(folder);
    }
}

void TfrmVospaRecorder::recoverInterruptedRecording() {
    // Rows a locked database refused last time go in first, so a recovered take sorts after them.
    if (m_historyOpen && m_control->flushPendingHistory()) tblRecordsAfterOpen(this);
    const RecordingController::Recovery recovered = m_control->recover();
    if (!recovered.found) return;
    if (recovered.historyChanged) tblRecordsAfterOpen(this);
    m_dialogs->information(this, kInformationTitle, recovered.message);
}

// ---- History ----

void TfrmVospaRecorder::openHistory() {
    QString error;
    m_historyOpen = m_history.open(dbPath);
    if (!m_historyOpen) error = m_history.lastError();
    if (!m_historyOpen || !rebuildGallery(&error)) {
        // The history stays off for the rest of the session: nothing is written into a file the
        // program could not read.
        m_historyOpen = false;
        grpRecent->clearItems();
        warn(QStringLiteral("Failed to open the 'history database!'") +
             (error.isEmpty() ? QString() : QStringLiteral("\n") + error));
    }
    m_control->setHistoryAvailable(m_historyOpen);
}

void TfrmVospaRecorder::tblRecordsAfterOpen(QObject*) {
    QString error;
    if (!rebuildGallery(&error)) warn(error);
}

bool TfrmVospaRecorder::rebuildGallery(QString* error) {
    QList<HistoryRow> rows;
    if (!m_history.readAll(&rows)) {
        if (error)
            *error = QStringLiteral("The history could not be read.\n") + m_history.lastError();
        return false;
    }
    fillRecentGallery(grpRecent, rows);
    return true;
}

void TfrmVospaRecorder::btnClearClick(QObject*) {
    if (grpRecent->itemCount() == 0) {
        m_dialogs->information(this, kInformationTitle, QStringLiteral("Nothing to clear!"));
        return;
    }
    if (!m_dialogs->confirm(this, QStringLiteral("Confirm"),
                            QStringLiteral("All history records will be cleared form this list. "
                                           "\nYou will still have your recorded files on your "
                                           "hard disk. \n\nContinue?")))
        return;
    if (!m_history.clear()) {
        warn(QStringLiteral("The history could not be cleared.\n") + m_history.lastError());
        return;
    }
    tblRecordsAfterOpen(this);
}

bool TfrmVospaRecorder::locateCheckedRecord(HistoryRow* row) {
    const int checked = grpRecent->checkedIndex();
    if (checked < 0) {
        warn(kSelectItem);
        return false;
    }
    const int id = grpRecent->itemTag(checked);
    locateKey = QString::number(id);
    if (!m_history.findById(id, row)) {
        // The gallery is rebuilt from the table on every change, so this means the database
        // itself failed underneath.
        warn(QStringLiteral("The selected record could not be read from the history.\n") +
             m_history.lastError());
        return false;
    }
    return true;
}

bool TfrmVospaRecorder::locateExistingRecord(HistoryRow* row) {
    if (!locateCheckedRecord(row)) return false;
    if (recordFileExists(row->filepath)) return true;
    m_dialogs->information(this, kInformationTitle, kFileMissing);
    ClearNonExisting();
    return false;
}

void TfrmVospaRecorder::btnopenClick(QObject*) {
    HistoryRow row;
    if (!locateExistingRecord(&row)) return;
    if (!player->OpenSourceW(row.filepath, libZPlay::sfAutodetect) || !player->Play())
        warn(QStringLiteral("\"%1\" cannot be played.\n%2").arg(row.filepath, player->lastError()));
}

void TfrmVospaRecorder::btnLocClick(QObject*) {
    HistoryRow row;
    if (!locateExistingRecord(&row)) return;
    if (QFileInfo(row.filedir).isDir()) m_dialogs->openFolder(row.filedir);
}

void TfrmVospaRecorder::btnStopsClick(QObject*) {
    player->Stop();
    player->Close();
}

void TfrmVospaRecorder::bvgcRecent2DblClick(QObject*) {
    btnopen->trigger();
}

void TfrmVospaRecorder::ClearNonExisting() {
    if (m_history.pruneMissing() < 0) {
        warn(QStringLiteral("The history could not be cleaned up.\n") + m_history.lastError());
        return;
    }
    tblRecordsAfterOpen(this);
}

void TfrmVospaRecorder::warn(const QString& text) {
    qCInfo(lcApp).noquote() << "warning shown:" << text;
    m_dialogs->warning(this, kWarningTitle, text);
}
