#pragma once

#include "AudioEngine.h"
#include "HistoryDb.h"
#include "Settings.h"
#include "SilenceWatch.h"
#include "ui_TfrmVospaRecorder.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QMainWindow>
#include <QVariant>

#include <functional>
#include <memory>

class Dialogs;
class ImageList;
class LevelMeter;
class RecordingController;
class QLabel;
class QTimer;
class QToolBar;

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
};

// The main window: every control of the layout, the two audio engines, the history and the
// settings, and the handlers that tie them together.
class TfrmVospaRecorder : public QMainWindow, public Ui::TfrmVospaRecorder {
    Q_OBJECT

public:
    explicit TfrmVospaRecorder(WindowServices services, QWidget* parent = nullptr);
    ~TfrmVospaRecorder() override;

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
    // warning that nothing has been heard (right of the status bar), and how often they update.
    LevelMeter* lvlMeter = nullptr;
    QLabel* stbSilence = nullptr;
    QTimer* tmrLevel = nullptr;
    // About 20 level updates a second; the activity indicator repaints on the same tick.
    static constexpr int kLevelIntervalMs = 50;
    int dxRibbonBackstageViewGalleryItem2 = 0;  // index of the audio library's credit item

    // State, readable by tests.
    QString settingsDir;
    QString dbPath;
    QString recFileName;
    qint32 durSeconds = 0;
    QList<libZPlay::TStreamFormat> formatCodes;
    QVariant locateKey;
    bool isRecording() const;
    RecordingController* recordingControl() const { return m_control.get(); }
    bool historyAvailable() const { return m_historyOpen; }
    bool quitRequested() const { return m_quitRequested; }
    HistoryDb& historyDb() { return m_history; }
    QString settingsFile() const;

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

private:
    void FillDeviceList(int keepIndex);
    // Refills the device list keeping the selected input by its identity (not its position).
    void refillDevicesKeepingSelection();
    void ClearNonExisting();

    void bindHandlers();
    void fillStaticContent();
    void readSettings(int* deviceIndex);
    void openHistory();
    bool rebuildGallery(QString* error);
    void recoverInterruptedRecording();
    void setClientHeight(int height);
    void keepOnScreen();
    void applyAccentColours();
    // The checked history row, or false after telling the user why there is none.
    bool locateCheckedRecord(HistoryRow* row);
    // As above, and the record's file exists; a missing file is announced and pruned.
    bool locateExistingRecord(HistoryRow* row);
    // Ends the running recording: engine stopped, controls idle, history row when the file
    // exists. `reason` is shown after the file is saved when the recording ended by itself.
    void finishRecording(const QString& reason, int engineCode = 0);
    void setIdleControls();
    void startLevelWatch(bool newRecording);
    void stopLevelWatch();
    void tmrLevelTimer();
    void bindKeysAndNames();
    void onRecorderError(int code, const QString& text);
    void warn(const QString& text);

    WindowServices m_services;
    Dialogs* m_dialogs;
    std::unique_ptr<AudioEngine> recorder;
    std::unique_ptr<AudioEngine> player;
    InputDeviceInfo waveInInfo;
    std::unique_ptr<Settings> ini;
    HistoryDb m_history;
    bool m_historyOpen = false;
    std::unique_ptr<RecordingController> m_control;
    SilenceWatch m_silence;
    QElapsedTimer m_levelClock;
    bool m_quitRequested = false;
};

// The application's main window, set by the entry point.
extern TfrmVospaRecorder* frmVospaRecorder;
