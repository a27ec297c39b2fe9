#pragma once

#include "AudioEngine.h"
#include "DesktopNotifier.h"
#include "HistoryService.h"
#include "RecentRecords.h"
#include "RecordingController.h"
#include "RecordingTimer.h"
#include "Settings.h"
#include "SilenceWatch.h"
#include "ui_TfrmVospaRecorder.h"

#include <QDateTime>
#include <QList>
#include <QMainWindow>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>

class DetachedTasks;
class RecentRecords;
class Dialogs;
class ImageList;
class LevelMeter;
class SettingsSaver;
class QLabel;
class QTimer;
class QToolBar;
class QToolButton;
class QShortcut;
class RecordDetails;
class RecorderTray;
class Announcer;

// The folder dialog of "Change Folder": remembers the folder last chosen in it this run.
class FolderDialog : public QObject {
    Q_OBJECT

public:
    FolderDialog(Dialogs* dialogs, QObject* parent);
    bool Execute(QWidget* parent);
    QString Directory;

private:
    Dialogs* m_dialogs;
};

// What the window gets from outside; tests replace each piece.
struct WindowServices {
    Dialogs* dialogs = nullptr;                                  // required
    std::function<std::unique_ptr<AudioEngine>()> createEngine;  // required
    std::function<QDateTime()> now;                              // default: the local time
    std::function<void()> requestQuit;  // default: quit the application once its loop runs
    QString dataFolder;                 // default: the per-user data folder
    // How long the silence watch's measure of time has run, in ms (default: a monotonic clock).
    std::function<qint64()> elapsedMs;
    // Whether the desktop shows tray icons (default: asks Qt).
    std::function<bool()> trayAvailable;
    // What shows notices outside the window, made at the first notice (default: the desktop's
    // notification service).
    std::function<std::unique_ptr<Notifier>()> createNotifier;
};

// The main window: every control of the layout, the two audio engines, the history and the
// settings, and the handlers that tie them together.
class TfrmVospaRecorder : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmVospaRecorder(WindowServices services, QWidget* parent = nullptr);
    ~TfrmVospaRecorder() override;

    // The layout's controls, by their names: for tests and tools that drive the window as a user
    // would. The window alone changes what they show.
    const Ui::TfrmVospaRecorder& form() const { return ui; }

    // What the command line asks of the running program (vospa-recorder --record, --pause,
    // --stop): done exactly as a click on that button, and only while the button is enabled.
    // Empty when done, else why not.
    QString startFromOutside();
    QString pauseFromOutside();
    QString stopFromOutside();
    // Shows the window in front, restored if it was minimised (a second start, the tray).
    void bringToFront();

    // Members the layout cannot hold.
    QObject* barMan = nullptr;
    QToolBar* dxBarManager1Bar2 = nullptr;
    QObject* skin = nullptr;
    ImageList* imgLst32 = nullptr;
    ImageList* imgLst24 = nullptr;
    QTimer* tmrDur = nullptr;
    QTimer* tmrDateTime = nullptr;
    FolderDialog* folderN = nullptr;
    QLabel* stbPanel0 = nullptr;  // panel 0 of the status bar: the clock
    // Beyond the layout: the input level while recording (in the free corner beside More), the
    // warning that nothing has been heard (right of the status bar), the chosen input when it is
    // not there (also right), and how often the level updates.
    LevelMeter* lvlMeter = nullptr;
    QLabel* stbSilence = nullptr;
    QLabel* stbInput = nullptr;
    QLabel* stbSaving = nullptr;          // "Saving the recording..." while a take is saved
    QLabel* stbNotice = nullptr;          // "Moved "..." to the trash", for a few seconds
    QToolButton* btnUndoTrash = nullptr;  // beside that notice
    QLabel* stbPreview = nullptr;         // "Playing <name>  0:12 / 1:05" while a preview plays
    QToolButton* btnPreviewStop = nullptr;
    QTimer* tmrPreview = nullptr;      // moves the preview's time on each second
    Announcer* stbAnnounce = nullptr;  // what a screen reader is told as it happens
    QLabel* stbTimer = nullptr;        // "Recording starts at 14:30"
    QTimer* tmrStartAt = nullptr;      // looks at the clock each second while a start is set
    QTimer* tmrLevel = nullptr;
    // About 20 level updates a second; the activity indicator repaints on the same tick.
    static constexpr int kLevelIntervalMs = 50;
    // Ticks of the level watch per painted frame: ten frames a second.
    static constexpr int kTicksPerFrame = 2;
    // While the window is out of sight, what ends a take at its set length.
    QTimer* tmrStopAfter = nullptr;
    int dxRibbonBackstageViewGalleryItem2 = 0;  // index of the audio library's credit item

    // State, readable by tests.
    QString settingsDir;
    QString dbPath;
    QString recFileName;
    qint32 durSeconds = 0;
    qint64 m_clockSecond = -1;           // the second the clock shows
    qint64 m_tickSecond = -1;            // the last frame's second (UTC)
    int m_levelTicks = 0;                // level ticks since the last frame
    std::array<float, 2> m_framePeak{};  // the loudest reading since the last frame
    QList<libZPlay::TStreamFormat> formatCodes;
    // A take runs (or is starting), or is being saved.
    bool isRecording() const;
    bool isSaving() const;
    RecordingController* recordingControl() const { return m_control.get(); }
    bool historyAvailable() const { return m_historyOpen; }
    bool quitRequested() const { return m_quitRequested; }
    HistoryService& history() { return *m_history; }
    // The history as the gallery shows it, and what the user does with its records.
    RecentRecords& records() const { return *m_records; }
    QString settingsFile() const;
    // The input the user chose, by identity, whether it is connected now or not.
    QString chosenInputId() const { return m_wantedInputId; }
    // Settings written when a choice changes, this long after the last change.
    static constexpr int kSettingsSaveDelayMs = 300;
    // Everything asked of the background so far has answered (for tests and the end).
    bool settled() const;
    // Reads the history again (on its own thread) and rebuilds the gallery from it.
    void refreshHistory();
    // The tray icon, where the desktop has a tray.
    RecorderTray* tray() const { return m_tray; }
    // Minimised, hidden or not exposed since it was shown: the meter, the activity indicator
    // and the clock rest.
    bool outOfSight() const { return m_outOfSight; }

public slots:
    void FormCreate(QObject* sender);
    void btnrecordClick(QObject* sender);
    void btnrefreshClick(QObject* sender);
    void btnstopClick(QObject* sender);
    void tmrDurTimer(QObject* sender);
    void btnPauseClick(QObject* sender);
    void FormCloseQuery(QObject* sender, bool& CanClose);
    void tmrDateTimeTimer(QObject* sender);
    void tblRecordsAfterOpen(QObject* sender);
    void btnClearClick(QObject* sender);
    void btnLocClick(QObject* sender);
    void btnopenClick(QObject* sender);
    void bvgcRecent2DblClick(QObject* sender);
    void btnStopsClick(QObject* sender);
    void btnDonateClick(QObject* sender);
    void btnFolderClick(QObject* sender);
    void FormCanResize(QObject* sender, int& NewWidth, int& NewHeight, bool& Resize);
    void cmbSkinPropertiesChange(QObject* sender);
    void btnMoreClick(QObject* sender);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillDeviceList(int keepIndex);
    // Refills the device list from the engine's, keeping the chosen input by its identity.
    void refillDevices();
    // Selects the chosen input if it is listed, nothing otherwise, and says which is missing.
    void selectChosenInput();
    void updateInputNotice();
    void updateStartEnabled();
    void ClearNonExisting();
    // Beyond the four commands: rename the checked record in place, move it to the trash, and
    // take the last one moved back out.
    void btnRenameClick(QObject* sender);
    void btnTrashClick(QObject* sender);
    void btnUndoClick(QObject* sender);
    void showPreviewLine();
    // The timer's controls changed: the rules, the notice and the settings follow.
    void timerChanged();
    void updateTimerNotice();
    void tmrStartAtTimer();
    // Checks record `id` and scrolls it into view.
    void showRecord(int id);
    // The Tag (id_data) of the checked record, -1 when none is checked.
    int checkedRecordId() const;

    void bindHandlers();
    void fillStaticContent();
    void readSettings(int* deviceIndex);
    void writeSettings();
    void scheduleSettingsSave();
    void openHistory();
    void showHistory(const HistoryRows& table);
    void recoverInterruptedRecording();
    void setClientHeight(int height);
    void keepOnScreen();
    void applyAccentColours();
    // Asks the running take to end; the window shows it is being saved until the controller
    // says it is.
    void finishRecording();
    void onTakeStarted(const StartResult& result);
    void onTakeStopped(const StopResult& result);
    void setRecordingControls();
    void setSavingControls();
    void setIdleControls();
    void showDuration(std::int64_t frames);
    void startLevelWatch(bool newRecording);
    void stopLevelWatch();
    void tmrLevelTimer();
    void bindKeysAndNames();
    void onPlayerError(int code, const QString& text);
    void warn(const QString& text);
    // Ends the take once its recorded time reaches the set length; true when it did.
    bool checkStopAfter();
    void updateSight();
    void createTray();
    void updateTray();
    // A notice outside the window, when the window is not the one the user is working in.
    void noticeOutside(const DesktopNotice& notice);
    // Opens `folder` in the file browser if it is still a folder, found out in the background.
    void openFolderLater(const QString& folder);

    Ui::TfrmVospaRecorder ui;
    WindowServices m_services;
    Dialogs* m_dialogs;
    std::unique_ptr<AudioEngine> recorder;
    std::unique_ptr<AudioEngine> player;
    InputDeviceInfo waveInInfo;
    std::unique_ptr<Settings> ini;
    std::unique_ptr<SettingsSaver> m_settingsSaver;
    QTimer* m_settingsTimer = nullptr;
    bool m_settingsReady = false;  // changes count as the user's from the end of construction
    std::unique_ptr<HistoryService> m_history;
    bool m_historyOpen = false;
    std::unique_ptr<RecentRecords> m_records;
    RecordDetails* m_details = nullptr;
    QTimer* m_undoNoticeTimer = nullptr;
    QList<QShortcut*> m_previewKeys;  // Space, Left, Right
    RecordingTimer m_timer;
    std::unique_ptr<RecordingController> m_control;
    std::unique_ptr<DetachedTasks> m_fileChecks;
    int m_fileChecksRunning = 0;
    SilenceWatch m_silence;
    qint64 m_levelClockMs = 0;
    bool m_quitRequested = false;
    // The input the user chose, by identity and name, kept while it is unplugged.
    QString m_wantedInputId;
    QString m_wantedInputName;
    // A remembered position to use once a first list arrives (no identity was remembered).
    int m_pendingInputIndex = -1;
    bool m_filling = false;  // the device list is being rebuilt, not chosen from
    enum class Take { Idle, Recording, Saving };
    Take m_take = Take::Idle;
    QString m_recordingLine;  // the status bar's line while a take runs, when it has one
    bool m_closeAfterSave = false;
    RecorderTray* m_tray = nullptr;
    std::unique_ptr<Notifier> m_notifier;
    bool m_everShown = false;
    bool m_outOfSight = false;
    bool m_levelWatching = false;  // a take records: the meter follows it while in sight
};

// The application's main window, set by the entry point.
extern TfrmVospaRecorder* frmVospaRecorder;
