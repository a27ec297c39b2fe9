#pragma once

#include "AudioEngine.h"
#include "HistoryService.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class DetachedTasks;
class QTimer;
class RecoveryJournal;

// What the user chose for a new recording.
struct StartRequest {
    QString destination;
    QString extension;  // the format selector's item text
    libZPlay::TStreamFormat format = libZPlay::sfAutodetect;
    bool formatChosen = false;
    QString deviceId;    // identity of the chosen input; empty: go by position
    QString deviceName;  // as the list shows it, for messages
    int deviceIndex = -1;
    QDateTime when;
};

struct StartResult {
    bool ok = false;
    QString path;     // the recording's file
    QString warning;  // a box to show: why it failed, or what the user must know while it runs
    bool deviceGone = false;  // the chosen input is no longer there
};

struct StopResult {
    bool saved = false;       // a file with the recording exists
    QString path;             // where it is
    bool started = true;      // false: the take never ran (its start failed or was called off)
    bool deviceLost = false;  // it ended because its input vanished
    bool discarded = false;   // it held no audio at all: the empty file was removed
    std::int64_t frames = 0;  // its length
    QString warning;          // one box for everything the user must know, empty for none
    QString note;             // a passing remark for the status bar
    HistoryRows table;        // the history after its row was added (valid when it changed)
};

// The rules of a recording, apart from any widget: where the file goes, the in-progress note,
// starting, stopping and recovering, and the take's history row. Nothing here shows anything,
// and nothing makes the caller wait: everything that touches the disk or the database runs on
// the history's thread (or, for the watch on the output folder, a thread of its own), the engine
// works on its own threads, and the results come back as signals carrying the text the user must
// see.
//
// A take: start() accepts or refuses it at once; started() follows when the engine runs it (or
// with the reason it could not); stop() (or the engine's own end) leads to stopped() once the
// file is complete and its row is in the history (or queued). From start() to stopped() the
// controller is busy and refuses another start.
class RecordingController : public QObject {
    Q_OBJECT

public:
    RecordingController(AudioEngine* recorder, HistoryService* history, const QString& dataFolder,
                        QObject* parent = nullptr);
    ~RecordingController() override;

    enum class Phase {
        Idle,
        Preparing,  // folder, file name and the in-progress note are being made ready
        Recording,  // the engine runs the take
        Finishing,  // the take is being saved and its row added
    };
    Phase phase() const { return m_phase; }
    // From start() until stopped(): the controller refuses another take.
    bool isBusy() const { return m_phase != Phase::Idle; }
    bool isRecording() const { return m_phase == Phase::Preparing || m_phase == Phase::Recording; }
    bool isFinishing() const { return m_phase == Phase::Finishing; }
    QString currentPath() const { return m_path; }

    // Checks the request and, when it can be recorded, starts the take in the background (true).
    // False with *warning for a request that cannot be recorded (no format, no destination, a
    // path too long, a take already running).
    bool start(const StartRequest& request, QString* warning);
    // Ends the take (Stop, close): stopped() follows once it is saved. Nothing happens when no
    // take runs.
    void stop();

    struct Recovery {
        bool found = false;  // a recording of an ended run was found
        QString message;     // information for the user
        HistoryRows table;   // the history afterwards (valid when it changed)
    };
    // At start-up, in the background: saves a recording that an ended run left in progress and
    // writes rows that waited for a locked database; recovered() tells what was found. A note
    // held by a running copy of the program is left alone.
    void recover();

    // Rows that could not be written earlier (a locked database): tries them again now.
    void flushPendingHistory();

    // How often a running recording checks that its file is still where it was created.
    static constexpr int kOutputCheckMs = 1000;
    // How often rows waiting for a locked database are tried again.
    static constexpr int kPendingRetryMs = 5000;
    // How often a start is tried with the next free name when another program takes the name
    // between our check and the file's creation.
    static constexpr int kNameAttempts = 5;
    // For tests: the retry interval of waiting rows.
    void setPendingRetryInterval(int ms);

    // Why the file system cannot take this path (too long as a whole or in one name), or empty.
    static QString pathTooLong(const QString& path);

signals:
    // The take runs (ok, with its path and perhaps a warning to show), or could not be started
    // (with why). Can come a second time for one take with a new path, when its name was taken
    // meanwhile.
    void started(const StartResult& result);
    // The take is over: saved (or not), with what the user must know.
    void stopped(const StopResult& result);
    // What recover() found.
    void recovered(const RecordingController::Recovery& recovery);
    // The folder of the running recording vanished (deleted, renamed, unmounted). Once per take.
    void outputFolderLost(const QString& text);
    // Of the microphone and system audio recorded together, one was lost and the take goes on
    // with the other. Once per take.
    void partLost(const QString& text);
    // Rows that waited for the database reached it.
    void historyChanged(const HistoryRows& table);

private:
    struct Prepared;
    struct Finished;
    void prepare();
    void onPrepared(const Prepared& prepared);
    void beginTake(const QString& path, const QString& warning);
    void onEngineFinished(const RecordingOutcome& outcome);
    void onRecorded(const Finished& finished);
    // Removes the note of a take (in order with the other history jobs), then runs `then`.
    void dropNote(std::function<void()> then = {});
    // A take that never ran: its note goes, the controller is free again, then `announce`.
    void endWithoutTake(std::function<void()> announce);
    void failStart(const QString& what, bool deviceGone = false);
    void checkOutput();
    void scheduleRetry(bool rowsWaiting);

    AudioEngine* m_recorder;
    HistoryService* m_history;
    QString m_dataFolder;
    // The note of the running take. Made, written and removed inside history jobs only, which
    // run one after another on the history's thread.
    std::shared_ptr<RecoveryJournal> m_note;
    QTimer* m_outputCheck = nullptr;
    QTimer* m_pendingRetry = nullptr;
    // The output folder watch: a hung mount holds one of its threads, nothing else.
    std::unique_ptr<DetachedTasks> m_checks;
    bool m_checkRunning = false;
    Phase m_phase = Phase::Idle;
    bool m_cancelled = false;  // Stop while preparing
    bool m_outputLostSaid = false;
    int m_attempt = 0;
    StartRequest m_request;
    QString m_path;
    QString m_noteWarning;
};

Q_DECLARE_METATYPE(StartResult)
Q_DECLARE_METATYPE(StopResult)
