#include "PreviewSession.h"

#include "AudioEngine.h"
#include "CaptureSource.h"
#include "OwnedThread.h"
#include "PlaybackDecoder.h"
#include "QtAudioModule.h"
#include "RecordingFormats.h"
#include "SessionLogging.h"
#ifdef VOSPA_HAVE_PULSE
#include "PulsePlayback.h"
#endif

#include <QCoreApplication>
#include <QIODevice>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

// On the playback thread: the file, or null once the session has been ended for it.
std::unique_ptr<PlaybackDecoder> openForPlayback(PreviewSession* session, const QString& path) {
    QString error;
    std::unique_ptr<PlaybackDecoder> decoder = PlaybackDecoder::open(path, &error);
    if (!decoder) {
        qCWarning(lcRecording).noquote() << "Preview of" << path << "did not start:" << error;
        session->reportEnd(int(EngineErrorCode::PlaybackNotStarted), error);
        return decoder;
    }
    decoder->setClock(session->clockShared());
    return decoder;
}

}  // namespace

// The playback thread's body. The file is opened, and the sink made, run and destroyed, on that
// thread: the file may sit on a slow disk, and the sink's start talks to the sound server. A start
// that fails ends the session like a failed playback.
void runPlayback(OwnedThread& thread, PreviewSession* session, const QtAudioFunctions& qt,
                 const std::shared_ptr<const QtOutputDevice>& output, const QString& path) {
    thread.reportStart();
    QString error;
    const int notStarted = int(EngineErrorCode::PlaybackNotStarted);
    std::unique_ptr<PlaybackDecoder> decoder = openForPlayback(session, path);
    if (!decoder) return;
    if (!output) {
        qCWarning(lcRecording) << "Preview did not start: there is no audio output device";
        session->reportEnd(notStarted, QCoreApplication::translate(
                                           "PreviewSession", "There is no audio output device"));
        return;
    }
    std::unique_ptr<QtPlaybackOutput> sound = qt.startPlayback(
        *output, std::move(decoder),
        [session](bool failed, const QString& text) {
            session->reportEnd(failed ? int(EngineErrorCode::PlaybackFailed) : 0, text);
        },
        &error);
    if (!sound) {
        qCWarning(lcRecording).noquote() << "Preview did not start:" << error;
        session->reportEnd(notStarted, error);
        return;
    }
    // Made on this thread, so that the requests are run here, by its event loop.
    QObject here;
    QObject::connect(session, &PreviewSession::suspendRequested, &here,
                     [&sound] { sound->suspend(); });
    QObject::connect(session, &PreviewSession::resumeRequested, &here,
                     [&sound] { sound->resume(); });
    qCDebug(lcRecording) << "Playing" << path;
    thread.runEventLoop();
    sound->stop();
}

PreviewSession::PreviewSession(quint64 id) : m_id(id), m_clock(std::make_shared<PlaybackClock>()) {
    connect(&m_endWaiting, &ThreadWake::woken, this, &PreviewSession::ended);
}

PreviewSession::Ending PreviewSession::ending() const {
    std::lock_guard lock(m_endingLock);
    return m_ending.value_or(Ending());
}

void PreviewSession::reportEnd(int code, const QString& text) {
    {
        std::lock_guard lock(m_endingLock);
        if (m_ending) return;
        m_ending = Ending{code, text};
    }
    m_endWaiting.post();
}

std::int64_t PreviewSession::positionMs() const {
    return m_clock->playedFrames.load() * 1000 / PlaybackDecoder::kSampleRate;
}

std::int64_t PreviewSession::lengthMs() const {
    return m_clock->lengthMs.load();
}

void PreviewSession::seek(std::int64_t ms) {
    ms = std::max<std::int64_t>(ms, 0);
    const std::int64_t length = lengthMs();
    if (length >= 0) ms = std::min(ms, length);
    // Shown at once; the playing thread makes the jump at its next read.
    m_clock->playedFrames.store(ms * PlaybackDecoder::kSampleRate / 1000);
    m_clock->seekToMs.store(ms);
}

std::unique_ptr<PreviewSession> PreviewSession::create(quint64 id, const QString& path,
                                                       QString* error) {
    if (path.isEmpty()) {
        if (error) *error = QCoreApplication::translate("PreviewSession", "No file is open");
        return nullptr;
    }
    const QtAudioFunctions* qt = qtaudiomodule::functions(error);
    if (!qt) return nullptr;
    // Asked here, on the owner's thread, where Qt Multimedia keeps its device list.
    QString description;
    std::shared_ptr<const QtOutputDevice> output = qt->defaultOutput(&description);
    if (output) qCDebug(lcRecording) << "Preview to" << description;
    std::unique_ptr<PreviewSession> s(new PreviewSession(id));
    PreviewSession* raw = s.get();
    s->m_thread = std::make_unique<OwnedThread>(
        QStringLiteral("vospa-playback"), QThread::HighPriority,
        [raw, qt, output = std::move(output), path](OwnedThread& self) {
            runPlayback(self, raw, *qt, output, path);
        });
    return s;
}

void PreviewSession::start() {
    m_thread->launch();
}

#ifdef VOSPA_HAVE_PULSE
// The playback thread's body on the sound server: the file is opened, and the connection made,
// run and taken down, on that thread, which alone ever waits for the server. The owner's end
// stops it at once, in whatever wait it is.
void runPulsePlayback(OwnedThread& thread, PreviewSession* session, PulsePlaybackControl& control,
                      const QString& path) {
    thread.reportStart();
    std::unique_ptr<PlaybackDecoder> decoder = openForPlayback(session, path);
    if (!decoder) return;
    qCDebug(lcRecording) << "Playing" << path << "through the PulseAudio client API";
    const PulsePlaybackEnd end =
        playThroughSoundServer(thread, control, *decoder, CaptureSource::kStartTimeoutMs);
    switch (end.kind) {
        case PulsePlaybackEnd::Kind::Played:
            qCDebug(lcRecording) << "Preview of" << path << "played to its end";
            session->reportEnd(0, QString());
            break;
        case PulsePlaybackEnd::Kind::NotStarted: {
            const QString text = QCoreApplication::translate("PreviewSession",
                                                             "The sound output could not start: %1")
                                     .arg(end.reason);
            qCWarning(lcRecording).noquote() << "Preview did not start:" << text;
            session->reportEnd(int(EngineErrorCode::PlaybackNotStarted), text);
            break;
        }
        case PulsePlaybackEnd::Kind::Failed: {
            const QString text =
                QCoreApplication::translate("PreviewSession", "Playing \"%1\" failed: %2")
                    .arg(path, end.reason);
            qCWarning(lcRecording).noquote() << text;
            session->reportEnd(int(EngineErrorCode::PlaybackFailed), text);
            break;
        }
        case PulsePlaybackEnd::Kind::Stopped:
            // The owner ended the session: nobody listens for its end any more.
            break;
    }
}

std::unique_ptr<PreviewSession> PreviewSession::createOnSoundServer(quint64 id, const QString& path,
                                                                    QString* error) {
    if (path.isEmpty()) {
        if (error) *error = QCoreApplication::translate("PreviewSession", "No file is open");
        return nullptr;
    }
    // Shared by the thread's body, its end hook and the pause connections; outlives the thread.
    auto control = std::make_shared<PulsePlaybackControl>();
    if (!control->isValid()) {
        if (error)
            *error = QCoreApplication::translate("PreviewSession",
                                                 "Cannot create the preview's wake-up signal");
        return nullptr;
    }
    std::unique_ptr<PreviewSession> s(new PreviewSession(id));
    PreviewSession* raw = s.get();
    // Emitted on the owner's thread; the playback thread runs no Qt event loop to take them.
    connect(raw, &PreviewSession::suspendRequested, raw, [control] { control->setPaused(true); });
    connect(raw, &PreviewSession::resumeRequested, raw, [control] { control->setPaused(false); });
    s->m_thread = std::make_unique<OwnedThread>(
        QStringLiteral("vospa-playback"), QThread::HighPriority,
        [raw, control, path](OwnedThread& self) { runPulsePlayback(self, raw, *control, path); });
    s->m_thread->setEndHook([control] { control->wake(); });
    return s;
}
#endif

PreviewSession::~PreviewSession() {
    // Before the QObject goes: the thread may still emit ended() until it has stopped.
    if (m_thread) m_thread->end();
}
