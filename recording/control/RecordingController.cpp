#include "RecordingController.h"

#include "ControlLogging.h"
#include "HistoryDb.h"
#include "PendingHistory.h"
#include "RecordingFormats.h"
#include "RecordingPath.h"
#include "RecoveryJournal.h"
#include "WavHeader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

const QString kWaveInSource = QStringLiteral("wavein://src=microphone;volume=100;");

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// A reason as a sentence of its own, whatever punctuation it came with.
QString sentence(const QString& text) {
    const QString t = text.trimmed();
    return t.endsWith(QLatin1Char('.')) || t.endsWith(QLatin1Char('!')) ? t : t + QLatin1Char('.');
}

QString joinParagraphs(const QStringList& parts) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty()) kept << p;
    return kept.join(QStringLiteral("\n\n"));
}

}  // namespace

RecordingController::RecordingController(AudioEngine* recorder, HistoryDb* history,
                                         const QString& dataFolder, QObject* parent)
    : QObject(parent),
      m_recorder(recorder),
      m_history(history),
      m_dataFolder(dataFolder),
      m_pending(std::make_unique<PendingHistory>(dataFolder)) {
    m_recorder->setRescueFolder(dataFolder);
    m_outputCheck = new QTimer(this);
    m_outputCheck->setInterval(kOutputCheckMs);
    connect(m_outputCheck, &QTimer::timeout, this, &RecordingController::checkOutput);
    m_pendingRetry = new QTimer(this);
    m_pendingRetry->setInterval(kPendingRetryMs);
    connect(m_pendingRetry, &QTimer::timeout, this, [this] {
        if (flushPendingHistory()) emit historyChanged();
    });
}

RecordingController::~RecordingController() = default;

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
        return QStringLiteral("%1 characters; at most %2 fit").arg(path.size()).arg(kMaxPath);
    const QStringList names = QDir::fromNativeSeparators(path).split(QLatin1Char('/'));
    for (const QString& name : names)
        if (size(name) > kMaxName)
            return QStringLiteral("the name \"%1...\" is longer than %2 characters")
                .arg(name.left(40))
                .arg(kMaxName);
    return {};
}

QString RecordingController::fail(StartResult* result, const QString& what) {
    const QString reason = m_recorder->lastError();
    // Whatever was opened is closed again; no file is left behind by a start that failed.
    m_recorder->Stop();
    result->ok = false;
    result->warning = reason.isEmpty() ? what : what + QStringLiteral("\n") + reason;
    qCWarning(lcControl).noquote() << "start failed:" << result->warning;
    return result->warning;
}

StartResult RecordingController::start(const StartRequest& r) {
    StartResult result;
    if (m_recording) {
        result.warning = QStringLiteral("A recording is already running.");
        return result;
    }
    if (!r.formatChosen || !formats::byCode(r.format) || r.extension.isEmpty()) {
        result.warning =
            QStringLiteral("Please choose an output format on the Settings page before recording.");
        return result;
    }
    if (r.destination.trimmed().isEmpty()) {
        result.warning = QStringLiteral(
            "Please choose a destination folder on the Settings page before recording.");
        return result;
    }
    const QString tooLong = pathTooLong(
        composeRecordingPath(r.destination, r.when, r.extension + QStringLiteral(" (99)")));
    if (!tooLong.isEmpty()) {
        result.warning = QStringLiteral(
                             "The destination folder's path is too long for the file "
                             "system (%1).\nPlease choose a shorter destination folder "
                             "on the Settings page.")
                             .arg(tooLong);
        return result;
    }
    if (!QFileInfo(r.destination).isDir() && !QDir().mkpath(r.destination)) {
        result.warning =
            QStringLiteral("The destination folder \"%1\" does not exist and could not be created.")
                .arg(r.destination);
        return result;
    }

    // Never overwrite a recording, nor take a name the history already holds.
    const QString path = firstFreeRecordingPath(
        composeRecordingPath(r.destination, r.when, r.extension), [this](const QString& p) {
            return QFileInfo::exists(p) || (m_historyAvailable && m_history &&
                                            m_history->hasFilename(splitRecordPath(p).fil));
        });

    // The list the user chose from may be older than the system's: find the chosen input by its
    // identity now, so that a position can never mean another device.
    int index = r.deviceIndex;
    if (!r.deviceId.isEmpty()) {
        index = -1;
        const int count = m_recorder->EnumerateInputs();
        for (int i = 0; i < count && index < 0; ++i) {
            InputDeviceInfo info;
            if (m_recorder->GetInputInfo(i, &info) && info.deviceId == r.deviceId) index = i;
        }
        if (index < 0) {
            qCWarning(lcControl) << "the chosen input is gone:" << r.deviceName << r.deviceId;
            result.deviceGone = true;
            result.warning =
                QStringLiteral(
                    "The input device \"%1\" is no longer available.\nThe list of input "
                    "devices has been refreshed: please choose the input to record "
                    "from.")
                    .arg(r.deviceName);
            return result;
        }
    }

    if (!m_recorder->SelectInput(index))
        return fail(&result, QStringLiteral("The input device could not be selected.")), result;
    if (!m_recorder->OpenSource(kWaveInSource, libZPlay::sfAutodetect))
        return fail(&result, QStringLiteral("The input device could not be opened.")), result;
    if (!m_recorder->SetOutputFile(path, r.format, 0))
        return fail(&result, QStringLiteral("The output file could not be created.")), result;
    if (!m_recorder->Play())
        return fail(&result, QStringLiteral("The recording could not be started.")), result;

    m_recording = true;
    m_path = path;
    m_deviceName = r.deviceName;
    m_outputLostSaid = false;
    result.ok = true;
    result.path = path;
    qCDebug(lcControl) << "recording" << path << "from" << r.deviceName;

    m_note = std::make_unique<RecoveryJournal>(m_dataFolder);
    QString noteError;
    if (!m_note->begin({path, r.format}, &noteError)) {
        qCWarning(lcControl) << "in-progress note not written:" << noteError;
        m_note.reset();
        result.warning = QStringLiteral(
                             "Crash recovery is off for this recording: the note that lets it be "
                             "recovered after a crash could not be written (%1).\nThe recording "
                             "goes on.")
                             .arg(noteError);
    }
    m_outputCheck->start();
    return result;
}

void RecordingController::checkOutput() {
    if (!m_recording || m_outputLostSaid) return;
    if (QFileInfo::exists(m_path)) return;
    m_outputLostSaid = true;
    qCWarning(lcControl) << "the file of the running recording vanished:" << m_path;
    emit outputFolderLost(
        QStringLiteral("The recording's file \"%1\" is gone: its folder was deleted, renamed or "
                       "unmounted.\nThe recording goes on and nothing is lost: at Stop it is "
                       "saved again in that folder, or, if the folder cannot be made again, in "
                       "\"%2\".")
            .arg(shown(m_path), shown(m_dataFolder)));
}

StopResult RecordingController::stop(const QString& reason, int engineCode) {
    StopResult result;
    m_outputCheck->stop();
    const bool stopped = m_recorder->Stop();
    const QString stopError = m_recorder->lastError();
    if (!m_recording) return result;
    m_recording = false;
    result.deviceLost = engineCode == int(EngineErrorCode::DeviceLost);

    const RecordingOutcome outcome = m_recorder->lastRecording();
    const QString path = outcome.path.isEmpty() ? m_path : outcome.path;
    result.path = path;
    if (m_note) {
        m_note->end();
        m_note.reset();
    }

    QStringList parts;
    if (!recordFileExists(path)) {
        const QString why = !outcome.error.isEmpty() ? outcome.error
                            : stopped                ? QString()
                                                     : stopError;
        result.warning = QStringLiteral("The recording \"%1\" could not be saved.%2")
                             .arg(m_path, why.isEmpty() ? QString() : QStringLiteral("\n") + why);
        qCWarning(lcControl).noquote() << result.warning;
        return result;
    }
    if (outcome.framesWritten == 0 && stopped) {
        // Start and Stop in the same instant: a file with no sound in it is nobody's recording.
        QFile::remove(path);
        result.discarded = true;
        result.note = QStringLiteral("The recording held no sound and was not kept.");
        qCDebug(lcControl) << "empty take removed:" << path;
        if (!reason.isEmpty())
            result.warning = QStringLiteral("The recording stopped: %1").arg(sentence(reason));
        return result;
    }
    result.saved = true;

    if (!reason.isEmpty())
        parts << QStringLiteral(
                     "The recording stopped: %1\nWhat was recorded until then is "
                     "saved as \"%2\".")
                     .arg(sentence(reason), path);
    if (outcome.rescued)
        parts << QStringLiteral(
                     "The folder of the recording vanished while it was recorded. "
                     "Nothing was lost: the recording was saved as \"%1\".")
                     .arg(shown(path));
    if (outcome.framesDropped > 0) {
        const double seconds = double(outcome.framesDropped) / formats::kSampleRate;
        qCWarning(lcControl) << "frames dropped in" << path << outcome.framesDropped;
        parts << QStringLiteral(
                     "%1 seconds of sound were lost in this recording: the computer "
                     "could not write the audio as fast as it came in.")
                     .arg(QString::number(std::max(seconds, 0.1), 'f', 1));
    }
    // Drops are told above in the user's terms; a failed Stop means the file itself is short.
    const QString incomplete = !stopped ? stopError : QString();
    if (!incomplete.isEmpty() && reason.isEmpty())
        parts << QStringLiteral("The recording may be incomplete.\n") + incomplete;

    RowFate fate;
    const QString historyText = addHistoryRow(path, &fate);
    result.historyChanged = fate == RowFate::Added;
    if (!historyText.isEmpty()) parts << historyText;
    result.warning = joinParagraphs(parts);
    return result;
}

QString RecordingController::addHistoryRow(const QString& path, RowFate* fate) {
    *fate = RowFate::Failed;
    if (!m_history || !m_historyAvailable)
        return QStringLiteral(
                   "The recording was saved as \"%1\", but the history is not "
                   "available in this session, so it is not in Recent Records.")
            .arg(path);
    if (m_history->addRecord(path)) {
        *fate = RowFate::Added;
        return {};
    }
    const QString dbError = m_history->lastError();
    if (m_history->lastErrorWasBusy()) {
        QString queueError;
        if (m_pending->add(path, &queueError)) {
            qCDebug(lcControl) << "history busy; row queued for" << path;
            m_pendingRetry->start();
            *fate = RowFate::Queued;
            return QStringLiteral(
                       "The recording was saved as \"%1\". The history is in use by "
                       "another program right now; the recording will be added to "
                       "Recent Records as soon as it can be written.")
                .arg(path);
        }
        qCWarning(lcControl) << "cannot queue the history row:" << queueError;
    }
    qCWarning(lcControl).noquote() << "history row not added for" << path << ":" << dbError;
    return QStringLiteral(
               "The recording was saved as \"%1\", but it could not be added to the "
               "history.\n%2")
        .arg(path, dbError);
}

bool RecordingController::hasPendingHistory() const {
    return !m_pending->isEmpty();
}

bool RecordingController::flushPendingHistory() {
    if (m_pending->isEmpty()) {
        m_pendingRetry->stop();
        return false;
    }
    if (!m_history || !m_historyAvailable) return false;
    QString error;
    const int added = m_pending->flushInto(*m_history, &error);
    if (added < 0) qCWarning(lcControl) << "queued history rows not added:" << error;
    if (m_pending->isEmpty())
        m_pendingRetry->stop();
    else if (!m_pendingRetry->isActive())
        m_pendingRetry->start();
    return added > 0;
}

RecordingController::Recovery RecordingController::recover() {
    Recovery r;
    RecoveryJournal note(m_dataFolder);
    RecoveryJournal::Entry entry;
    if (note.claimAbandoned(&entry) != RecoveryJournal::Claim::Abandoned) return r;
    const QString path = entry.path;
    if (!recordFileExists(path)) {
        qCDebug(lcControl) << "the cut-off recording left no file:" << path;
        note.end();
        return r;
    }
    r.found = true;
    const QString head =
        QStringLiteral("The recording \"%1\" was cut off when Vospa Audio Recorder last ended.")
            .arg(path);
    QString error;
    if (entry.format == libZPlay::sfWav && !wavheader::repair(path, &error)) {
        qCWarning(lcControl) << "cannot repair" << path << error;
        note.end();
        r.message = head + QStringLiteral(
                               "\nIt could not be repaired (%1). The file is still at "
                               "\"%2\".")
                               .arg(error, path);
        return r;
    }
    note.end();
    if (m_historyAvailable && m_history && m_history->hasFilename(splitRecordPath(path).fil)) {
        r.message = head + QStringLiteral("\nIt has been recovered and added to Recent Records.");
        return r;
    }
    RowFate fate;
    addHistoryRow(path, &fate);
    r.historyChanged = fate == RowFate::Added;
    if (fate == RowFate::Added) {
        r.message = head + QStringLiteral("\nIt has been recovered and added to Recent Records.");
    } else if (fate == RowFate::Queued) {
        r.message = head + QStringLiteral(
                               "\nIt has been recovered. The history is in use by "
                               "another program; the recording will be added to "
                               "Recent Records as soon as it can be written.");
    } else {
        const QString why = (m_historyAvailable && m_history) ? m_history->lastError()
                                                              : QStringLiteral(
                                                                    "the history is not "
                                                                    "available");
        r.message = head + QStringLiteral(
                               "\nIt has been recovered, but it could not be added to "
                               "Recent Records (%1). The file is at \"%2\".")
                               .arg(why, path);
    }
    return r;
}
