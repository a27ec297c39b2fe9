/*
 * Runs one recording take at a time through the phases Idle, Preparing, Recording and Finishing.
 * start checks the request. prepare then picks a free file name and writes the crash-recovery note
 * in a job posted to the history service, and onPrepared drives the engine through input, source,
 * output file and play. While a take records, a timer asks a detached thread whether its file has
 * vanished. A second history job turns the engine's outcome into a StopResult, adds the history
 * row and drops the note last, while a timer retries rows that a locked database refused; recover
 * deals with a note left behind by a crash.
 */
#include "RecordingController.h"

#include "ControlLogging.h"
#include "DetachedTask.h"
#include "FileSystemCalls.h"
#include "HistoryDb.h"
#include "PendingHistory.h"
#include "RecordingFormats.h"
#include "RecordingPath.h"
#include "RecoveryJournal.h"
#include "WavHeader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

namespace {

// The same source string is opened for every take, whatever input is selected.
const QString kWaveInSource = QStringLiteral("wavein://src=microphone;volume=100;");

// Paths shown to the user use the platform's separators.
QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// A reason as a sentence of its own, whatever punctuation it came with.
QString sentence(const QString& text) {
    // Trims first, so "device gone " becomes "device gone." and "Stopped!" is left as it is.
    const QString t = text.trimmed();
    return t.endsWith(QLatin1Char('.')) || t.endsWith(QLatin1Char('!')) ? t : t + QLatin1Char('.');
}

QString joinParagraphs(const QStringList& parts) {
    QStringList kept;
    // Empty parts are dropped, so a missing message leaves no blank paragraph; with no parts at
    // all, the result is an empty string.
    for (const QString& p : parts)
        if (!p.isEmpty()) kept << p;
    return kept.join(QStringLiteral("\n\n"));
}

QString seconds(std::int64_t frames) {
    // Frames become seconds with one decimal and never less than 0.1: a single frame reads "0.1",
    // and frames equal to 2.5 times kSampleRate read "2.5".
    return QString::number(std::max(double(frames) / formats::kSampleRate, 0.1), 'f', 1);
}

// "at 12:04", "at 12:04 and 12:31", "at 12:04, 12:31 and 13:02", then "and N more times".
QString whenLost(const QList<LostStretch>& lost, int total) {
    QStringList times;
    // Only the first three stretches are listed, each as HH:mm.
    for (int i = 0; i < lost.size() && i < 3; ++i)
        times << QLocale().toString(lost[i].at.time(), QStringLiteral("HH:mm"));
    if (times.isEmpty()) return QString();
    // Five stretches with a total of 5 give three times and more = 2, so "at 12:04, 12:31, 13:02
    // and 2 more times". The one caller passes the list size as total, so more is positive only
    // beyond three stretches.
    const int more = total - int(times.size());
    if (more > 0)
        return QCoreApplication::translate("RecordingController", "at %1 and %2 more times")
            .arg(times.join(QStringLiteral(", ")))
            .arg(more);
    if (times.size() == 1)
        return QCoreApplication::translate("RecordingController", "at %1").arg(times.first());
    // For two or three times, the last is joined with "and" and the rest with commas.
    const QString last = times.takeLast();
    return QCoreApplication::translate("RecordingController", "at %1 and %2")
        .arg(times.join(QStringLiteral(", ")), last);
}

}  // namespace

// What prepare's job returns. With error set, no path was chosen and no note written; otherwise
// path is the free name, and noteWarning may say that the note failed.
struct RecordingController::Prepared {
    QString path;
    QString error;        // the take cannot be recorded, and why
    QString noteWarning;  // crash recovery is off for this take, and why
};

// The StopResult for the controller's stopped signal, plus whether onRecorded must start the retry
// timer.
struct RecordingController::Finished {
    StopResult result;
    bool rowsWaiting = false;  // a row waits in the queue for a locked database
};

RecordingController::RecordingController(AudioEngine* recorder, HistoryService* history,
                                         const QString& dataFolder, QObject* parent)
    : QObject(parent),
      m_recorder(recorder),
      m_history(history),
      m_dataFolder(dataFolder),
      m_note(std::make_shared<RecoveryJournal>(dataFolder)),
      m_checks(std::make_unique<DetachedTasks>()) {
    // Registered with Qt's meta-type system so that these values can travel in queued signals and
    // variants.
    qRegisterMetaType<StartResult>();
    qRegisterMetaType<StopResult>();
    qRegisterMetaType<HistoryRows>();
    // The engine's rescue folder is the data folder, the same place the output-lost message names
    // for a take whose own folder cannot be made again.
    m_recorder->setRescueFolder(dataFolder);
    connect(m_recorder, &AudioEngine::recordingFinished, this,
            &RecordingController::onEngineFinished);
    connect(m_recorder, &AudioEngine::recordingPartLost, this, &RecordingController::partLost);
    // Neither timer runs yet: the output check starts with a take, and the pending retry starts
    // when rows wait.
    m_outputCheck = new QTimer(this);
    m_outputCheck->setInterval(kOutputCheckMs);
    connect(m_outputCheck, &QTimer::timeout, this, &RecordingController::checkOutput);
    m_pendingRetry = new QTimer(this);
    m_pendingRetry->setInterval(kPendingRetryMs);
    connect(m_pendingRetry, &QTimer::timeout, this, &RecordingController::flushPendingHistory);
}

RecordingController::~RecordingController() = default;

void RecordingController::setPendingRetryInterval(int ms) {
    m_pendingRetry->setInterval(ms);
}

// Returns why a path cannot exist on this file system, or an empty string when it fits. Windows
// counts UTF-16 units against the long-path limit, and other systems count UTF-8 bytes against
// PATH_MAX and NAME_MAX. So a name of 200 "é" passes on Windows (200 units) but not elsewhere (400
// bytes). Each component between slashes is checked on its own, and the empty ones from leading or
// doubled slashes pass.
QString RecordingController::pathTooLong(const QString& path) {
#ifdef Q_OS_WIN
    constexpr qsizetype kMaxPath = 32767;  // with the long-path prefix
    constexpr qsizetype kMaxName = 255;    // UTF-16 units
    const auto size = [](const QString& s) { return s.size(); };
#else
    constexpr qsizetype kMaxPath = 4095;  // PATH_MAX less the terminating zero, in bytes
    constexpr qsizetype kMaxName = 255;   // NAME_MAX, in bytes
    const auto size = [](const QString& s) { return s.toUtf8().size(); };
#endif
    if (size(path) > kMaxPath)
        return QCoreApplication::translate("RecordingController", "%1 characters; at most %2 fit")
            .arg(path.size())
            .arg(kMaxPath);
    const QStringList names = QDir::fromNativeSeparators(path).split(QLatin1Char('/'));
    for (const QString& name : names)
        if (size(name) > kMaxName)
            return QCoreApplication::translate("RecordingController",
                                               "the name \"%1...\" is longer than %2 characters")
                .arg(name.left(40))
                .arg(kMaxName);
    return {};
}

// ---- start ----

bool RecordingController::start(const StartRequest& r, QString* warning) {
    // Every refusal returns false with the reason in warning; nothing is changed until all the
    // checks have passed.
    const auto refuse = [&](const QString& text) {
        if (warning) *warning = text;
        return false;
    };
    if (isBusy())
        return refuse(
            QCoreApplication::translate("RecordingController", "A recording is already running."));
    if (!r.formatChosen || !formats::byCode(r.format) || r.extension.isEmpty())
        return refuse(QCoreApplication::translate(
            "RecordingController",
            "Please choose an output format on the Settings page before recording."));
    if (r.destination.trimmed().isEmpty())
        return refuse(QCoreApplication::translate(
            "RecordingController",
            "Please choose a destination folder on the Settings page before recording."));
    // The path checked carries " (99)" after the extension, five characters more than the plain
    // name, so a somewhat longer name than the first choice still fits within the limits.
    const QString tooLong = pathTooLong(
        composeRecordingPath(r.destination, r.when, r.extension + QStringLiteral(" (99)")));
    if (!tooLong.isEmpty())
        return refuse(
            QCoreApplication::translate("RecordingController",
                                        "The destination folder's path is too long for the file "
                                        "system (%1).\nPlease choose a shorter destination folder "
                                        "on the Settings page.")
                .arg(tooLong));
    // A copy is kept because prepare and beginTake read it, and read it again after a name clash.
    m_request = r;
    m_attempt = 0;
    m_cancelled = false;
    m_noteWarning.clear();
    // From here the phase stays away from Idle until endWithoutTake or onRecorded sets it back.
    m_phase = Phase::Preparing;
    prepare();
    return true;
}

void RecordingController::prepare() {
    // The job gets copies of the request and of the note pointer, so it reads no member of the
    // controller.
    const StartRequest r = m_request;
    const std::shared_ptr<RecoveryJournal> note = m_note;
    m_history->post<Prepared>(
        this,
        [r, note](HistoryStore& store) {
            Prepared p;
            // A missing folder is made, parents included; if that fails, no name is picked and no
            // note is written.
            if (!QFileInfo(r.destination).isDir() && !QDir().mkpath(r.destination)) {
                p.error = QCoreApplication::translate(
                              "RecordingController",
                              "The destination folder \"%1\" does not exist and could not be "
                              "created.")
                              .arg(r.destination);
                return p;
            }
            // Never overwrite a recording, nor take a name the history already holds.
            p.path = firstFreeRecordingPath(
                composeRecordingPath(r.destination, r.when, r.extension),
                [&store](const QString& candidate) {
                    // A candidate counts as taken if a file or a link already has that name (a
                    // dangling link too, which exists() reports as absent), or, with the history
                    // open, if a row already uses that file name.
                    const QFileInfo info(candidate);
                    return info.exists() || info.isSymLink() ||
                           (store.available &&
                            store.db.hasFilename(splitRecordPath(candidate).fil));
                });
            // The note goes down before the file is made: a crash from here on leaves a note
            // that names the take (recovery drops a note whose file never came to be).
            QString noteError;
            // A note that fails is no reason to refuse the take; it only becomes a warning that
            // comes with the start.
            if (!note->begin({p.path, r.format}, &noteError)) {
                qCWarning(lcControl) << "in-progress note not written:" << noteError;
                p.noteWarning =
                    QCoreApplication::translate(
                        "RecordingController",
                        "Crash recovery is off for this recording: the note that lets it be "
                        "recovered after a crash could not be written (%1).\nThe recording "
                        "goes on.")
                        .arg(noteError);
            }
            return p;
        },
        [this](Prepared p) { onPrepared(p); });
}

// Ends the note in a history job, then runs then, if one is given, when the job's reply arrives;
// what end() returns is ignored.
void RecordingController::dropNote(std::function<void()> then) {
    const std::shared_ptr<RecoveryJournal> note = m_note;
    m_history->post<bool>(
        this, [note](HistoryStore&) { return note->end(); },
        [then = std::move(then)](bool) {
            if (then) then();
        });
}

void RecordingController::failStart(const QString& what, bool deviceGone) {
    // Read before Close, so the reason is the one left by the step that failed.
    const QString reason = m_recorder->lastError();
    // Whatever was opened is closed again.
    m_recorder->Close();
    StartResult result;
    result.deviceGone = deviceGone;
    // For a vanished device the message already holds the input's own reason, so the engine's is
    // left off; otherwise it follows on a line of its own.
    result.warning = reason.isEmpty() || deviceGone ? what : what + QStringLiteral("\n") + reason;
    qCWarning(lcControl).noquote() << "start failed:" << result.warning;
    // started is emitted only once the note is gone and the phase is back to Idle.
    endWithoutTake([this, result] { emit started(result); });
}

void RecordingController::endWithoutTake(std::function<void()> announce) {
    // Busy until the note is gone: a new take must not find this one's note.
    dropNote([this, announce = std::move(announce)] {
        m_phase = Phase::Idle;
        m_cancelled = false;
        announce();
    });
}

void RecordingController::onPrepared(const Prepared& p) {
    // A reply that arrives outside Preparing belongs to no take in progress and is dropped.
    if (m_phase != Phase::Preparing) return;
    if (m_cancelled) {
        // Stop came before the take ran: nothing was recorded, nothing to say.
        endWithoutTake([this] {
            StopResult result;
            result.started = false;
            emit stopped(result);
        });
        return;
    }
    if (!p.error.isEmpty()) {
        qCWarning(lcControl).noquote() << "start failed:" << p.error;
        StartResult result;
        result.warning = p.error;
        endWithoutTake([this, result] { emit started(result); });
        return;
    }
    // Retries after a name clash keep the first attempt's note warning, so the warning given at
    // start comes from the first preparation.
    if (m_attempt == 0) m_noteWarning = p.noteWarning;
    beginTake(p.path, m_noteWarning);
}

void RecordingController::beginTake(const QString& path, const QString& warning) {
    const StartRequest& r = m_request;
    // The input is chosen by its identity: a position in a list can mean another device by now.
    const bool selected = r.deviceId.isEmpty() ? m_recorder->SelectInput(r.deviceIndex)
                                               : m_recorder->SelectInputById(r.deviceId);
    // With an id, a failure means that device is gone, and the user is asked to choose again. In
    // that case an unavailability reason such as "server not running" is appended as " server not
    // running.". With only an index it is a plain selection failure, and deviceGone stays false.
    if (!selected) {
        const bool gone = !r.deviceId.isEmpty();
        if (gone) qCWarning(lcControl) << "the chosen input is gone:" << r.deviceName << r.deviceId;
        const QString why = m_recorder->inputsUnavailableReason();
        failStart(gone ? QCoreApplication::translate(
                             "RecordingController",
                             "The input device \"%1\" is no longer available.%2\nPlease "
                             "choose the input to record from on the Settings page.")
                             .arg(r.deviceName,
                                  why.isEmpty() ? QString() : QStringLiteral(" ") + sentence(why))
                       : QCoreApplication::translate("RecordingController",
                                                     "The input device could not be selected."),
                  gone);
        return;
    }
    // Each step needs the one before it; any failure goes through failStart, which closes what was
    // opened and drops the note.
    if (!m_recorder->OpenSource(kWaveInSource, libZPlay::sfAutodetect)) {
        failStart(QCoreApplication::translate("RecordingController",
                                              "The input device could not be opened."));
        return;
    }
    if (!m_recorder->SetOutputFile(path, r.format, 0)) {
        failStart(QCoreApplication::translate("RecordingController",
                                              "The output file could not be created."));
        return;
    }
    if (!m_recorder->Play()) {
        failStart(QCoreApplication::translate("RecordingController",
                                              "The recording could not be started."));
        return;
    }
    // Only after Play succeeds does the take count as recording: the output check starts, and
    // started reports success together with any note warning.
    m_phase = Phase::Recording;
    m_path = path;
    m_outputLostSaid = false;
    m_outputCheck->start();
    qCDebug(lcControl) << "recording" << path << "from" << r.deviceName;
    StartResult result;
    result.ok = true;
    result.path = path;
    result.warning = warning;
    emit started(result);
}

// ---- while recording ----

void RecordingController::checkOutput() {
    // At most one lookup runs at a time, and once the loss has been told, this take is not checked
    // again.
    if (m_phase != Phase::Recording || m_outputLostSaid || m_checkRunning) return;
    // On a thread of its own: a folder on a network that stopped answering would otherwise hold
    // the window (or the history) for as long as it hangs.
    m_checkRunning = true;
    const QString path = m_path;
    // The lookup state travels as an int through run<int>, and the reply casts it back.
    m_checks->run<int>(
        [path] {
            // Only "no such file" (of the file or a folder on the way) means it vanished; no
            // permission, a stale network handle or an I/O error is no reason to believe so.
            int error = 0;
            return int(fscalls::lookUpPath(QFile::encodeName(path), &error));
        },
        [this, path](int state) {
            // Cleared before the guards, so the next tick can check again even when this reply is
            // dropped.
            m_checkRunning = false;
            // The take may have ended, or another may have started under a new path, while the
            // lookup ran; such a reply changes nothing.
            if (m_phase != Phase::Recording || path != m_path || m_outputLostSaid) return;
            // Any state but Gone, errors included, leaves the take alone.
            if (fscalls::PathLookup(state) != fscalls::PathLookup::Gone) return;
            m_outputLostSaid = true;
            qCWarning(lcControl) << "the file of the running recording vanished:" << m_path;
            emit outputFolderLost(
                QCoreApplication::translate(
                    "RecordingController",
                    "The recording's file \"%1\" is gone: its folder was deleted, "
                    "renamed or unmounted.\nThe recording goes on and nothing is "
                    "lost: at Stop it is saved again in that folder, or, if the "
                    "folder cannot be made again, in \"%2\".")
                    .arg(shown(m_path), shown(m_dataFolder)));
        });
}

// ---- stop ----

void RecordingController::stop() {
    // In Preparing only a flag is set, which onPrepared acts on when the job replies. In Recording
    // the engine is told to stop, and its outcome arrives in onEngineFinished. Stopping twice, or
    // with nothing running, does nothing.
    switch (m_phase) {
        case Phase::Preparing:
            m_cancelled = true;
            return;
        case Phase::Recording:
            m_phase = Phase::Finishing;
            m_outputCheck->stop();
            m_recorder->Stop();
            return;
        case Phase::Idle:
        case Phase::Finishing:
            return;
    }
}

void RecordingController::onEngineFinished(const RecordingOutcome& outcome) {
    // Outcomes that arrive while Idle or Preparing belong to no take here and are ignored.
    if (m_phase != Phase::Recording && m_phase != Phase::Finishing) return;
    m_outputCheck->stop();
    // Only a take that never started because its file already existed, and was not stopped by the
    // user (still Recording), is retried. m_attempt starts at 0, so kNameAttempts bounds all the
    // tries including the first: a value of 3 allows two retries.
    if (!outcome.started && outcome.fileExisted && m_phase == Phase::Recording &&
        m_attempt + 1 < kNameAttempts) {
        // Another program made a file of this name between our look and the file's creation:
        // the next free name will do.
        ++m_attempt;
        qCDebug(lcControl) << "the name" << m_path << "was taken meanwhile; trying another";
        m_phase = Phase::Preparing;
        prepare();
        return;
    }
    m_phase = Phase::Finishing;
    // The rest runs as a history job on copies and reports to onRecorded; the phase stays
    // Finishing until then, so a new start is held off.
    const std::shared_ptr<RecoveryJournal> note = m_note;
    const QString expected = m_path;
    m_history->post<Finished>(
        this,
        [outcome, note, expected](HistoryStore& store) {
            Finished f;
            StopResult& result = f.result;
            // When the engine names a path it wins, because a rescued take is reported under the
            // path where it was actually saved.
            const QString path = outcome.path.isEmpty() ? expected : outcome.path;
            result.path = path;
            // deviceLost is set from the end code alone, whatever became of the file.
            result.deviceLost = outcome.endCode == int(EngineErrorCode::DeviceLost);
            result.frames = outcome.framesWritten;
            // Never started: there is nothing to keep, so the note goes at once, and the warning
            // is given only if the engine said why.
            if (!outcome.started) {
                note->end();
                result.started = false;
                if (!outcome.error.isEmpty())
                    result.warning =
                        QCoreApplication::translate("RecordingController",
                                                    "The recording could not be started.\n") +
                        outcome.error;
                return f;
            }
            // Started but with no file left: nothing is saved, the note goes, and the message
            // names the path that was expected.
            if (!recordFileExists(path)) {
                note->end();
                result.warning =
                    QCoreApplication::translate("RecordingController",
                                                "The recording \"%1\" could not be saved.%2")
                        .arg(expected, outcome.error.isEmpty()
                                           ? QString()
                                           : QStringLiteral("\n") + outcome.error);
                qCWarning(lcControl).noquote() << result.warning;
                return f;
            }
            if (outcome.framesWritten == 0) {
                // Start and Stop in the same instant, or an input that never delivered: a file
                // with no sound in it is nobody's recording.
                QFile::remove(path);
                note->end();
                // Reported as discarded with a note, not as saved; an end reason still becomes a
                // warning of its own.
                result.discarded = true;
                result.note = QCoreApplication::translate(
                    "RecordingController", "The recording held no sound and was not kept.");
                qCDebug(lcControl) << "empty take removed:" << path;
                if (!outcome.endReason.isEmpty())
                    result.warning = QCoreApplication::translate("RecordingController",
                                                                 "The recording stopped: %1")
                                         .arg(sentence(outcome.endReason));
                return f;
            }
            // From here the file is kept, and each problem below adds one paragraph to the
            // warning.
            result.saved = true;

            QStringList parts;
            if (!outcome.endReason.isEmpty())
                parts << QCoreApplication::translate(
                             "RecordingController",
                             "The recording stopped: %1\nWhat was recorded until then is "
                             "saved as \"%2\".")
                             .arg(sentence(outcome.endReason), path);
            if (!outcome.partLost.isEmpty()) parts << outcome.partLost;
            if (outcome.rescued)
                parts << QCoreApplication::translate(
                             "RecordingController",
                             "The folder of the recording vanished while it was recorded. "
                             "Nothing was lost: the recording was saved as \"%1\".")
                             .arg(shown(path));
            // Dropped frames are sound that arrived but was not written; lost frames, below, never
            // arrived, and they come with the times of the gaps.
            if (outcome.framesDropped > 0) {
                qCWarning(lcControl) << "frames dropped in" << path << outcome.framesDropped;
                parts << QCoreApplication::translate(
                             "RecordingController",
                             "%1 seconds of sound were lost in this recording: the computer "
                             "could not write the audio as fast as it came in.")
                             .arg(seconds(outcome.framesDropped));
            }
            if (outcome.framesLost > 0) {
                qCWarning(lcControl)
                    << "audio never arrived in" << path << outcome.framesLost << "frames";
                parts << QCoreApplication::translate(
                             "RecordingController",
                             "%1 seconds of sound were lost %2: the computer or the sound "
                             "server could not keep up for a while.")
                             .arg(seconds(outcome.framesLost),
                                  whenLost(outcome.lost, int(outcome.lost.size())));
            }
            // A failed finish means the file itself may be short; causes told above are not
            // repeated.
            if (outcome.endReason.isEmpty() && outcome.framesDropped == 0 &&
                outcome.framesLost == 0 && !outcome.error.isEmpty())
                parts << QCoreApplication::translate("RecordingController",
                                                     "The recording may be incomplete.\n") +
                             outcome.error;

            // Added reloads the table for the reply. The two queued fates mean the row waits for a
            // locked database, and QueuedInMemory adds the reason it is kept only while the
            // program runs. For Failed, the message depends on whether the history is open at all.
            const AddRecordResult row = HistoryService::addRecordIn(store, path);
            switch (row.fate) {
                case AddRecordResult::Fate::Added:
                    f.result.table = HistoryService::readAllIn(store);
                    break;
                case AddRecordResult::Fate::Queued:
                case AddRecordResult::Fate::QueuedInMemory:
                    // Makes onRecorded start the retry timer.
                    f.rowsWaiting = true;
                    parts << QStringLiteral(
                                 "The recording was saved as \"%1\". The history is in use by "
                                 "another program right now; the recording will be added to "
                                 "Recent Records as soon as it can be written.")
                                 .arg(path);
                    if (row.fate == AddRecordResult::Fate::QueuedInMemory)
                        parts.last() += QStringLiteral(
                                            " If the program is closed before then, it will "
                                            "not be (%1).")
                                            .arg(row.error);
                    break;
                case AddRecordResult::Fate::Failed:
                    parts << (store.available ? QCoreApplication::translate(
                                                    "RecordingController",
                                                    "The recording was saved as \"%1\", but it "
                                                    "could not be added to the history.\n%2")
                                                    .arg(path, row.error)
                                              : QCoreApplication::translate(
                                                    "RecordingController",
                                                    "The recording was saved as \"%1\", but the "
                                                    "history is not available in this session, "
                                                    "so it is not in Recent Records.")
                                                    .arg(path));
                    break;
            }
            // Only now: until the row is in the history (or waits for it), the note is what lets
            // a crash recover the take.
            note->end();
            // Paragraphs are separated by blank lines; a take with no problems gives an empty
            // warning.
            result.warning = joinParagraphs(parts);
            return f;
        },
        [this](Finished f) { onRecorded(f); });
}

void RecordingController::onRecorded(const Finished& f) {
    // Idle before stopped is emitted, so a handler may start the next take straight away.
    m_phase = Phase::Idle;
    m_cancelled = false;
    if (f.rowsWaiting) scheduleRetry(true);
    emit stopped(f.result);
}

// ---- waiting rows and recovery ----

void RecordingController::scheduleRetry(bool rowsWaiting) {
    // Starts the timer only when it is not running, so repeated calls do not push the next try
    // further away; stops it once nothing waits.
    if (!rowsWaiting)
        m_pendingRetry->stop();
    else if (!m_pendingRetry->isActive())
        m_pendingRetry->start();
}

void RecordingController::flushPendingHistory() {
    m_history->flushPending(this, [this](FlushResult r) {
        if (!r.error.isEmpty()) qCDebug(lcControl) << "waiting rows:" << r.error;
        // The timer keeps running while rows still wait and stops once the flush leaves none;
        // historyChanged fires only when at least one row went in.
        scheduleRetry(r.stillWaiting);
        if (r.added > 0) emit historyChanged(r.table);
    });
}

void RecordingController::recover() {
    const QString dataFolder = m_dataFolder;
    // Runs in one history job: it first flushes rows left waiting, then deals with a note left by
    // a take that was cut off, and reports with the table reloaded only if something was added.
    m_history->post<Recovery>(
        this,
        [dataFolder](HistoryStore& store) {
            Recovery r;
            bool changed = false;
            // Rows a locked database refused last time go in first, so a recovered take sorts
            // after them.
            if (store.available && !store.pending.isEmpty()) {
                QString error;
                // Any row written counts as a change, even if the flush reported an error for
                // others.
                changed = store.pending.flushInto(store.db, &error) > 0;
            }
            RecoveryJournal note(dataFolder);
            RecoveryJournal::Entry entry;
            // Only an Abandoned claim is acted on; any other answer leaves r as it was made, with
            // found false.
            if (note.claimAbandoned(&entry) == RecoveryJournal::Claim::Abandoned) {
                const QString path = entry.path;
                // A note whose file never came to be is dropped without a message.
                if (!recordFileExists(path)) {
                    qCDebug(lcControl) << "the cut-off recording left no file:" << path;
                    note.end();
                } else {
                    r.found = true;
                    const QString head =
                        QStringLiteral(
                            "The recording \"%1\" was cut off when Vospa Audio Recorder last "
                            "ended.")
                            .arg(path);
                    QString error;
                    // Only WAV files are repaired, and other formats go straight to the history
                    // step. A failed repair drops the note and leaves the file where it is.
                    if (entry.format == libZPlay::sfWav && !wavheader::repair(path, &error)) {
                        qCWarning(lcControl) << "cannot repair" << path << error;
                        note.end();
                        r.message = head + QStringLiteral(
                                               "\nIt could not be repaired (%1). The file is "
                                               "still at \"%2\".")
                                               .arg(error, path);
                    } else if (store.available && store.db.hasFilename(splitRecordPath(path).fil)) {
                        // Already in the history: the note is dropped and no second row is added.
                        note.end();
                        r.message = head + QStringLiteral(
                                               "\nIt has been recovered and added to Recent "
                                               "Records.");
                    } else {
                        const AddRecordResult row = HistoryService::addRecordIn(store, path);
                        // The note is dropped whatever the row's fate, and the message tells the
                        // user what became of the row.
                        note.end();
                        switch (row.fate) {
                            case AddRecordResult::Fate::Added:
                                changed = true;
                                r.message = head + QStringLiteral(
                                                       "\nIt has been recovered and added to "
                                                       "Recent Records.");
                                break;
                            case AddRecordResult::Fate::Queued:
                            case AddRecordResult::Fate::QueuedInMemory:
                                r.message = head + QStringLiteral(
                                                       "\nIt has been recovered. The history is "
                                                       "in use by another program; the "
                                                       "recording will be added to Recent "
                                                       "Records as soon as it can be written.");
                                break;
                            case AddRecordResult::Fate::Failed:
                                r.message =
                                    head + QStringLiteral(
                                               "\nIt has been recovered, but it could not be "
                                               "added to Recent Records (%1). The file is at "
                                               "\"%2\".")
                                               .arg(row.error, path);
                                break;
                        }
                    }
                }
            }
            // The table is read only when rows actually went in, from the waiting rows or from the
            // recovered take.
            if (changed) r.table = HistoryService::readAllIn(store);
            return r;
        },
        [this](Recovery r) {
            // Flushing again here starts the retry timer if rows still wait, and recovered is
            // emitted after that request is made.
            flushPendingHistory();
            emit recovered(r);
        });
}
