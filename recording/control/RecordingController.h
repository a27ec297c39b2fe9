#pragma once

#include "AudioEngine.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

class HistoryDb;
class PendingHistory;
class QTimer;
class RecoveryJournal;

// What the user chose for a new recording.
struct StartRequest {
    QString destination;
    QString extension;  // the format selector's item text
    libZPlay::TStreamFormat format = libZPlay::sfAutodetect;
    bool formatChosen = false;
    QString deviceId;    // identity of the input the device list shows; empty: go by position
    QString deviceName;  // as the list shows it, for messages
    int deviceIndex = -1;
    QDateTime when;
};

struct StartResult {
    bool ok = false;
    QString path;     // the recording's file
    QString warning;  // a box to show: why it failed, or what the user must know while it runs
    bool deviceGone = false;  // the chosen input is no longer there: the device list is stale
};

struct StopResult {
    bool saved = false;           // a file with the recording exists
    QString path;                 // where it is
    bool historyChanged = false;  // a row was added: the gallery needs rebuilding
    bool deviceLost = false;      // it ended because its input vanished
    bool discarded = false;       // it held no audio at all: the empty file was removed
    QString warning;              // one box for everything the user must know, empty for none
    QString note;                 // a passing remark for the status bar
};

// The rules of a recording, apart from any widget: where the file goes, the in-progress note,
// starting, stopping and recovering, and the take's history row. Every call returns what
// happened with the text the user must see; nothing here shows anything or blocks on the user.
class RecordingController : public QObject {
    Q_OBJECT

public:
    RecordingController(AudioEngine* recorder, HistoryDb* history, const QString& dataFolder,
                        QObject* parent = nullptr);
    ~RecordingController() override;

    // Whether the history database may be written this run.
    void setHistoryAvailable(bool available) { m_historyAvailable = available; }

    bool isRecording() const { return m_recording; }
    QString currentPath() const { return m_path; }

    StartResult start(const StartRequest& request);
    // Ends the recording (Stop, close, or the engine's own end with `reason`): the engine is
    // stopped, the file checked, the note removed and the history row added or queued.
    StopResult stop(const QString& reason = QString(), int engineCode = 0);

    struct Recovery {
        bool found = false;           // a recording of an ended run was found
        bool historyChanged = false;  // its row was added
        QString message;              // information for the user
    };
    // At start-up: saves a recording that an ended run left in progress. A note held by a running
    // copy of the program is left alone.
    Recovery recover();

    // Rows that could not be written earlier (a locked database): tries them again. True when
    // rows were added.
    bool flushPendingHistory();
    bool hasPendingHistory() const;

    // How often a running recording checks that its file is still where it was created.
    static constexpr int kOutputCheckMs = 1000;
    // How often rows waiting for a locked database are tried again.
    static constexpr int kPendingRetryMs = 5000;

    // Why the file system cannot take this path (too long as a whole or in one name), or empty.
    static QString pathTooLong(const QString& path);

signals:
    // The folder of the running recording vanished (deleted, renamed, unmounted). Once per take.
    void outputFolderLost(const QString& text);
    // Rows queued earlier reached the history.
    void historyChanged();

private:
    enum class RowFate { Added, Queued, Failed };
    // Adds the row, or queues it when the database is busy. Returns the text for the user when
    // the row is not in the history now.
    QString addHistoryRow(const QString& path, RowFate* fate);
    void checkOutput();
    QString fail(StartResult* result, const QString& what);

    AudioEngine* m_recorder;
    HistoryDb* m_history;
    QString m_dataFolder;
    bool m_historyAvailable = true;
    std::unique_ptr<RecoveryJournal> m_note;
    std::unique_ptr<PendingHistory> m_pending;
    QTimer* m_outputCheck = nullptr;
    QTimer* m_pendingRetry = nullptr;
    bool m_recording = false;
    bool m_outputLostSaid = false;
    QString m_path;
    QString m_deviceName;
};
