/*
 * Drives recording and file preview behind one state machine that every public call checks and
 * moves. Inputs come from a capture backend made on first use, with an extra
 * microphone-plus-system-audio entry inserted before the first monitor whenever both of its parts
 * can be resolved. OpenSource or OpenSourceW picks what Play then does: start a RecordingSession
 * from the chosen input into the file set by SetOutputFile, or start a PreviewSession of the
 * opened file. Each session carries an id from one shared counter, and its queued signals are
 * matched against that id, so late news from an earlier session is dropped. Each recording needs a
 * fresh SetOutputFile first, because starting one clears the output path.
 */
#include "RecorderEngine.h"

#include "AudioFileWriter.h"
#include "CaptureConverter.h"
#include "PreviewSession.h"
#include "QtCapture.h"
#include "RecordingFormats.h"
#include "RecordingSession.h"
#include "SessionLogging.h"
#ifdef VOSPA_HAVE_PULSE
#include "PulseCapture.h"
#endif

#include <QCoreApplication>

#include <algorithm>

namespace {

// OpenSource accepts only names with this prefix; the rest of the name is ignored, because the
// device comes from the current selection.
constexpr char kWaveInPrefix[] = "wavein://";
// A source that cannot tell that its input stopped for good (Qt Multimedia): this much silence
// ends the take. Long enough that a sound server which stalls for a few seconds and recovers
// costs a gap, not the take.
constexpr int kQtNoDataTimeoutMs = 10000;

// Used for the debug log and for the assertion text in setState; "?" covers a value outside the
// enum.
const char* stateName(RecorderEngine::State s) {
    switch (s) {
        case RecorderEngine::State::Idle:
            return "Idle";
        case RecorderEngine::State::InputOpen:
            return "InputOpen";
        case RecorderEngine::State::Recording:
            return "Recording";
        case RecorderEngine::State::Paused:
            return "Paused";
        case RecorderEngine::State::Finishing:
            return "Finishing";
        case RecorderEngine::State::FileOpen:
            return "FileOpen";
        case RecorderEngine::State::Playing:
            return "Playing";
        case RecorderEngine::State::PlaybackPaused:
            return "PlaybackPaused";
    }
    return "?";
}

// Shared by OpenSource and startRecording for an input that was selected or opened but is no
// longer listed.
QString noLongerAvailable(const QString& name) {
    return QCoreApplication::translate("RecorderEngine",
                                       "The input device \"%1\" is no longer available")
        .arg(name);
}

// What the mix entry stands for now: the default input (the first microphone or line input when
// the default is a monitor) and the monitor of the default output.
struct MixParts {
    // The default non-monitor input, or else the first non-monitor in list order.
    CaptureDevice microphone;
    // The first input that monitors the default output.
    CaptureDevice speakers;
};

// Example: for [Monitor of speakers (monitorsDefaultOutput), USB mic, Built-in mic (default)] the
// microphone is Built-in mic and the speakers are the monitor. With no default non-monitor, USB
// mic would be taken as the first non-monitor.
std::optional<MixParts> mixParts(const QList<CaptureDevice>& inputs) {
    auto mic = std::find_if(inputs.begin(), inputs.end(),
                            [](const CaptureDevice& d) { return d.isDefault && !d.isMonitor; });
    if (mic == inputs.end())
        mic = std::find_if(inputs.begin(), inputs.end(),
                           [](const CaptureDevice& d) { return !d.isMonitor; });
    const auto speakers = std::find_if(inputs.begin(), inputs.end(), [](const CaptureDevice& d) {
        return d.monitorsDefaultOutput;
    });
    // Without either part there is no mix: listedInputs shows no mix entry and startRecording
    // refuses one.
    if (mic == inputs.end() || speakers == inputs.end()) return std::nullopt;
    return MixParts{*mic, *speakers};
}

}  // namespace

// Never handed to the backend: startRecording compares against it to record two sources instead of
// one.
const QString RecorderEngine::kMixInputId = QStringLiteral("vospa:microphone+system-audio");
// Untranslated form; mixInputName gives the text that is actually shown.
const QString RecorderEngine::kMixInputName = QStringLiteral("Microphone and system audio");

namespace {
// kMixInputName in the user's language, looked up when shown: static data is made before the
// translation is installed.
QString mixInputName() {
    return QCoreApplication::translate("RecorderEngine", "Microphone and system audio");
}
}  // namespace

// Leaves m_backend empty, so backend() creates it on first use. The registration lets
// RecordingOutcome travel through signals.
RecorderEngine::RecorderEngine(QObject* parent) : AudioEngine(parent) {
    qRegisterMetaType<RecordingOutcome>();
}

// Takes a ready backend at construction instead of creating one lazily.
RecorderEngine::RecorderEngine(std::unique_ptr<CaptureBackend> backend, QObject* parent)
    : AudioEngine(parent) {
    qRegisterMetaType<RecordingOutcome>();
    adoptBackend(std::move(backend));
}

// Every backend goes through here, so inputsChanged is always connected to onInputsChanged.
void RecorderEngine::adoptBackend(std::unique_ptr<CaptureBackend> chosen) {
    Q_ASSERT(chosen);
    m_backend = std::move(chosen);
    connect(m_backend.get(), &CaptureBackend::inputsChanged, this,
            &RecorderEngine::onInputsChanged);
    qCDebug(lcRecording) << "Engine records through the" << m_backend->name() << "backend";
}

CaptureBackend& RecorderEngine::backend() {
    // Made on first use: an engine that only previews files (the window keeps one) never
    // connects to the sound server for devices.
    if (!m_backend) adoptBackend(createCaptureBackend());
    return *m_backend;
}

// Creates the backend if none exists yet, which may connect to the sound server.
QString RecorderEngine::backendName() {
    return backend().name();
}

// The take is reset before closeAll, so that m_recording is null and closeAll can return the state
// to Idle.
RecorderEngine::~RecorderEngine() {
    if (m_recording) {
        // Only at the end of the program or of a test: the window waits for a take to be saved.
        qCDebug(lcRecording) << "Engine destroyed while a take runs: finishing it first";
        m_recording->requestFinish();
        m_recording.reset();
    }
    closeAll();
}

// ---- state ----

bool RecorderEngine::transitionAllowed(State from, State to) {
    // Staying in place and going to Idle are always allowed. Example: Finishing to InputOpen
    // passes (a take was saved), while FileOpen to Recording fails.
    if (from == to || to == State::Idle) return true;
    switch (to) {
        case State::InputOpen:
            return from == State::Idle || from == State::Finishing;
        case State::Recording:
            return from == State::InputOpen || from == State::Paused;
        case State::Paused:
            return from == State::Recording;
        case State::Finishing:
            return from == State::Recording || from == State::Paused;
        case State::FileOpen:
            return from == State::Idle || from == State::Playing || from == State::PlaybackPaused;
        case State::Playing:
            return from == State::FileOpen || from == State::PlaybackPaused;
        case State::PlaybackPaused:
            return from == State::Playing;
        case State::Idle:
            break;
    }
    return true;
}

// The check asserts only in debug builds; release builds accept any transition.
void RecorderEngine::setState(State to) {
    Q_ASSERT_X(
        transitionAllowed(m_state, to), "RecorderEngine::setState",
        qPrintable(QStringLiteral("%1 -> %2")
                       .arg(QLatin1String(stateName(m_state)), QLatin1String(stateName(to)))));
    if (m_state == to) return;
    qCDebug(lcRecording) << "Engine" << stateName(m_state) << "->" << stateName(to);
    m_state = to;
}

// Always returns the result of fail(), so callers can return it directly. While a take is being
// saved the message says so, rather than asking the user to stop it.
bool RecorderEngine::refuseWhileRecording() {
    if (m_state == State::Finishing)
        return fail(QCoreApplication::translate("RecorderEngine",
                                                "The last recording is still being saved"));
    return fail(
        QCoreApplication::translate("RecorderEngine", "A recording is running: stop it first"));
}

// ---- devices ----

QList<CaptureDevice> RecorderEngine::listedInputs() {
    // Example: [Mic, Line, Monitor] becomes [Mic, Line, Mix, Monitor]. With no monitor, insert at
    // end() appends the mix. The indices in GetInputInfo and SelectInput count the mix entry.
    QList<CaptureDevice> inputs = backend().inputs();
    if (!mixParts(inputs)) return inputs;
    const auto monitors = std::find_if(inputs.begin(), inputs.end(),
                                       [](const CaptureDevice& d) { return d.isMonitor; });
    CaptureDevice mix;
    mix.id = kMixInputId;
    mix.description = mixInputName();
    inputs.insert(monitors, mix);
    return inputs;
}

// The inputs are listed afresh on each call, so a device that has gone yields nullopt, and so does
// the mix id once mixParts no longer resolves.
std::optional<CaptureDevice> RecorderEngine::inputById(const QString& id) {
    const auto inputs = listedInputs();
    const auto it = std::find_if(inputs.begin(), inputs.end(),
                                 [&](const CaptureDevice& d) { return d.id == id; });
    if (it == inputs.end()) return std::nullopt;
    return *it;
}

// Counts the mix entry when one is listed.
int RecorderEngine::EnumerateInputs() {
    return int(listedInputs().size());
}

// Returns empty rather than creating the backend just to ask it.
QString RecorderEngine::inputsUnavailableReason() const {
    return m_backend ? m_backend->unavailableReason() : QString();
}

// The index is checked before the record, so an out-of-range index fails even when info is null.
bool RecorderEngine::GetInputInfo(int index, InputDeviceInfo* info) {
    const auto inputs = listedInputs();
    if (index < 0 || index >= inputs.size())
        return fail(QCoreApplication::translate("RecorderEngine",
                                                "There is no input device number %1 (%2 listed)")
                        .arg(index)
                        .arg(inputs.size()));
    if (!info)
        return fail(QCoreApplication::translate("RecorderEngine", "No device record was given"));
    info->deviceName = inputs.at(index).description;
    info->deviceId = inputs.at(index).id;
    return succeed();
}

// A failed selection becomes Invalid rather than keeping the previous one, so a later OpenSource
// fails instead of opening an input that was not asked for.
bool RecorderEngine::SelectInput(int index) {
    const auto inputs = listedInputs();
    if (index < 0 || index >= inputs.size()) {
        m_selection = Selection::Invalid;
        m_selectedId.clear();
        m_selectedName.clear();
        return fail(QCoreApplication::translate("RecorderEngine",
                                                "There is no input device number %1 (%2 listed)")
                        .arg(index)
                        .arg(inputs.size()));
    }
    m_selection = Selection::Chosen;
    m_selectedId = inputs.at(index).id;
    m_selectedName = inputs.at(index).description;
    qCDebug(lcRecording) << "Input" << index << "selected:" << m_selectedName << m_selectedId;
    return succeed();
}

// An empty id counts as not found without listing. The backend's own unavailability reason, when
// it has one, is preferred to "not connected".
bool RecorderEngine::SelectInputById(const QString& id) {
    const std::optional<CaptureDevice> device = id.isEmpty() ? std::nullopt : inputById(id);
    if (!device) {
        m_selection = Selection::Invalid;
        m_selectedId.clear();
        m_selectedName.clear();
        const QString why = inputsUnavailableReason();
        return fail(why.isEmpty()
                        ? QCoreApplication::translate("RecorderEngine",
                                                      "The input device \"%1\" is not connected")
                              .arg(id)
                        : why);
    }
    m_selection = Selection::Chosen;
    m_selectedId = device->id;
    m_selectedName = device->description;
    qCDebug(lcRecording) << "Input selected by identity:" << m_selectedName << m_selectedId;
    return succeed();
}

// A running take checks its device before the owner hears of the change.
void RecorderEngine::onInputsChanged() {
    if (m_recording) m_recording->checkDevice();
    emit inputsChanged();
}

// ---- sources ----

void RecorderEngine::closeAll() {
    // With a preview running, endPreview passes through FileOpen before Idle. A running take keeps
    // its own state.
    endPreview();
    m_playPath.clear();
    m_inputDevice.reset();
    if (!m_recording) setState(State::Idle);
}

// The stream format is ignored. Anything already open is closed only after the prefix has been
// checked.
bool RecorderEngine::OpenSource(const QString& name, libZPlay::TStreamFormat) {
    if (isRecording()) return refuseWhileRecording();
    if (!name.startsWith(QLatin1String(kWaveInPrefix)))
        return fail(
            QCoreApplication::translate(
                "RecorderEngine", "Unknown source \"%1\": only wavein:// sources can be opened")
                .arg(name));
    // Opening a source replaces whatever was open, as with a file.
    closeAll();

    // Chosen entries are looked up again by id, so an entry that has gone fails here rather than
    // later.
    std::optional<CaptureDevice> device;
    switch (m_selection) {
        case Selection::Invalid:
            return fail(
                QCoreApplication::translate("RecorderEngine", "No input device is selected"));
        // Reads backend().inputs() rather than listedInputs(), so the mix entry is never the
        // default.
        case Selection::Default: {
            // The first listed input: the system's default where it marks one.
            const auto inputs = backend().inputs();
            if (inputs.isEmpty()) {
                const QString why = inputsUnavailableReason();
                return fail(why.isEmpty() ? QCoreApplication::translate(
                                                "RecorderEngine", "There is no audio input device")
                                          : why);
            }
            device = inputs.first();
            break;
        }
        case Selection::Chosen:
            device = inputById(m_selectedId);
            if (!device) {
                qCDebug(lcRecording) << "Selected input" << m_selectedName << "is gone";
                return fail(noLongerAvailable(m_selectedName));
            }
            break;
    }
    // Only the device is kept: Play looks it up again before recording.
    m_inputDevice = device;
    setState(State::InputOpen);
    return succeed();
}

// closeAll runs before the empty-path check, so a failed call still leaves nothing open and the
// state Idle.
bool RecorderEngine::OpenSourceW(const QString& path, libZPlay::TStreamFormat) {
    if (isRecording()) return refuseWhileRecording();
    closeAll();
    if (path.isEmpty())
        return fail(QCoreApplication::translate("RecorderEngine", "No file name was given"));
    // The file itself is opened on the playback thread: it may sit on a slow or hung disk.
    m_playPath = path;
    setState(State::FileOpen);
    return succeed();
}

// Unlike OpenSource, this also forgets the output file.
bool RecorderEngine::Close() {
    if (isRecording()) return refuseWhileRecording();
    closeAll();
    m_outputPath.clear();
    return succeed();
}

// The trailing int is ignored. The format code must be one that formats::byCode knows.
bool RecorderEngine::SetOutputFile(const QString& path, libZPlay::TStreamFormat format, int) {
    if (isRecording()) return refuseWhileRecording();
    if (!formats::byCode(format))
        return fail(
            QCoreApplication::translate("RecorderEngine", "Unknown recording format code %1")
                .arg(int(format)));
    if (path.isEmpty())
        return fail(QCoreApplication::translate("RecorderEngine", "No output file name was given"));
    m_outputPath = path;
    m_outputFormat = format;
    return succeed();
}

// ---- flow ----

bool RecorderEngine::Play() {
    // Play resumes a paused take or preview and succeeds without effect when something is already
    // running. Otherwise what it starts depends on whether an input or a file is open.
    switch (m_state) {
        case State::Recording:
        case State::Playing:
            return succeed();
        case State::Paused:
        case State::PlaybackPaused:
            return Resume();
        case State::InputOpen:
            return startRecording();
        case State::FileOpen:
            return startPreview();
        case State::Finishing:
            return refuseWhileRecording();
        case State::Idle:
            break;
    }
    return fail(QCoreApplication::translate("RecorderEngine", "No source is open"));
}

// Output path and input are checked before the backend is asked for anything.
bool RecorderEngine::startRecording() {
    if (m_outputPath.isEmpty())
        return fail(QCoreApplication::translate("RecorderEngine", "No output file is set"));
    if (!m_inputDevice)
        return fail(QCoreApplication::translate("RecorderEngine", "No input is open"));
    // The input may have gone since it was opened; another device at its place is not it.
    const std::optional<CaptureDevice> device = inputById(m_inputDevice->id);
    if (!device) {
        qCDebug(lcRecording) << "Open input" << m_inputDevice->description << "is gone";
        return fail(noLongerAvailable(m_inputDevice->description));
    }

    RecordingSession::Params params;
    params.id = m_nextId++;
    params.path = m_outputPath;
    params.fileFormat = m_outputFormat;
    QString inputs;
    // The microphone becomes the primary source and the speaker monitor the second one.
    // onRecordingFinished and tellSideLost read side 0 as the microphone and side 1 as system
    // audio.
    if (device->id == kMixInputId) {
        const std::optional<MixParts> parts = mixParts(backend().inputs());
        if (!parts)
            return fail(
                QCoreApplication::translate("RecorderEngine",
                                            "\"%1\" cannot be recorded now: there is no microphone "
                                            "or no output to listen to")
                    .arg(mixInputName()));
        params.source = backend().createSource();
        params.deviceId = parts->microphone.id;
        params.deviceName = parts->microphone.description;
        params.mixName = mixInputName();
        params.format = backend().captureFormat(parts->microphone.id);
        params.second.source = backend().createSource();
        params.second.deviceId = parts->speakers.id;
        params.second.deviceName = parts->speakers.description;
        params.second.format = backend().captureFormat(parts->speakers.id);
        inputs = QCoreApplication::translate("RecorderEngine", "%1 and %2")
                     .arg(parts->microphone.description, parts->speakers.description);
        qCDebug(lcRecording).noquote() << "Recording the microphone" << parts->microphone.id
                                       << "mixed with" << parts->speakers.id;
    } else {
        params.source = backend().createSource();
        params.deviceId = device->id;
        params.deviceName = device->description;
        // The recording format, or the input's own where it cannot deliver that, converted later.
        params.format = backend().captureFormat(device->id);
        if (!CaptureConverter::isRecordingFormat(params.format))
            qCDebug(lcRecording) << "Input" << device->description << "delivers"
                                 << params.format.sampleRate() << "Hz"
                                 << params.format.channelCount() << "channels; converting";
        // Only for backends that need a device watch: the take polls this closure to learn whether
        // its device is still listed. It holds a raw backend pointer, which stays valid while
        // m_backend is not replaced. A take with no incoming data also ends after
        // kQtNoDataTimeoutMs.
        if (backend().needsDeviceWatch()) {
            CaptureBackend* watched = m_backend.get();
            params.deviceListed = [watched, id = device->id] {
                const auto inputs = watched->inputs();
                return std::any_of(inputs.begin(), inputs.end(),
                                   [&](const CaptureDevice& d) { return d.id == id; });
            };
            params.noDataTimeoutMs = kQtNoDataTimeoutMs;
        }
    }
    params.ringFrames = m_ringFrames;
    params.publishPeak = [this](int channel, float value) { setPeak(channel, value); };
    params.rescueFolder = m_rescueFolder;
    // A factory set for the engine takes precedence; the writer created then reports nothing
    // through fileExisted.
    params.makeWriter = [factory = m_writerFactory](const QString& path,
                                                    libZPlay::TStreamFormat format, QString* error,
                                                    bool* fileExisted) {
        return factory ? factory(path, format, error)
                       : AudioFileWriter::create(path, format, error, fileExisted);
    };

    QString error;
    auto session = RecordingSession::create(std::move(params), &error);
    if (!session) return fail(error);
    // The id is taken here, on this thread: a session's news may arrive after the next one began.
    const quint64 id = session->id();
    // Queued connections deliver these on the engine's thread after start() has returned. Each
    // lambda checks the id against the current session.
    connect(
        session.get(), &RecordingSession::started, this, [this, id] { onRecordingStarted(id); },
        Qt::QueuedConnection);
    connect(
        session.get(), &RecordingSession::finished, this, [this, id] { onRecordingFinished(id); },
        Qt::QueuedConnection);
    connect(
        session.get(), &RecordingSession::sideLost, this, [this, id] { onSideLost(id); },
        Qt::QueuedConnection);
    // started and finished arrive through the queued connections above, so they are delivered
    // after m_recording holds the session.
    session->start();
    m_recording = std::move(session);
    m_recordingInputs = inputs;
    m_captureRunning = false;
    m_lastRecording = RecordingOutcome();
    // Each recording names its own file: a second Play without SetOutputFile must not overwrite
    // this one.
    m_outputPath.clear();
    setState(State::Recording);
    return succeed();
}

// During a take the count comes from the session, and after it from the saved outcome; before any
// take it is the outcome's default.
std::int64_t RecorderEngine::recordedFrames() const {
    return m_recording ? m_recording->recordedFrames() : m_lastRecording.framesWritten;
}

// Recordings and previews take ids from the same m_nextId, so a preview's id never matches a
// take's.
bool RecorderEngine::startPreview() {
    QString error;
    std::unique_ptr<PreviewSession> session;
#ifdef VOSPA_HAVE_PULSE
    // Played through a connection of the preview's own, made on its thread. Qt Multimedia would
    // connect here, on the window's thread, and hang with a hung server; and once the server was
    // away for more than a few seconds it never connects again.
    if (PulseCaptureBackend::useClientApi())
        session = PreviewSession::createOnSoundServer(m_nextId++, m_playPath, &error);
    else
#endif
        session = PreviewSession::create(m_nextId++, m_playPath, &error);
    if (!session) return fail(error);
    connect(
        session.get(), &PreviewSession::ended, this,
        [this, id = session->id()] { onPreviewEnded(id); }, Qt::QueuedConnection);
    // Started only now that ended() is connected: a file that cannot be opened ends the preview
    // at once.
    session->start();
    m_preview = std::move(session);
    setState(State::Playing);
    return succeed();
}

// A take is not finished here: the state stays Finishing until the session's finished signal
// arrives. In any other state Stop succeeds without effect.
bool RecorderEngine::Stop() {
    switch (m_state) {
        case State::Recording:
        case State::Paused:
            m_recording->requestFinish();
            setState(State::Finishing);
            return succeed();
        case State::Playing:
        case State::PlaybackPaused:
            // The next Play starts the file from its beginning.
            endPreview();
            return succeed();
        default:
            break;
    }
    return succeed();
}

// Pausing a take or a preview only forwards the request and switches the state, without waiting
// for it to take effect.
bool RecorderEngine::Pause() {
    switch (m_state) {
        case State::Recording:
            m_recording->setPaused(true);
            setState(State::Paused);
            return succeed();
        case State::Playing:
            m_preview->suspend();
            setState(State::PlaybackPaused);
            return succeed();
        case State::Paused:
        case State::PlaybackPaused:
            return succeed();
        case State::Finishing:
            return refuseWhileRecording();
        default:
            break;
    }
    return fail(QCoreApplication::translate("RecorderEngine", "Nothing is playing or recording"));
}

bool RecorderEngine::Resume() {
    switch (m_state) {
        case State::Paused:
            m_recording->setPaused(false);
            setState(State::Recording);
            return succeed();
        case State::PlaybackPaused:
            m_preview->resume();
            setState(State::Playing);
            return succeed();
        case State::Recording:
        case State::Playing:
            return succeed();
        case State::Finishing:
            return refuseWhileRecording();
        default:
            break;
    }
    return fail(QCoreApplication::translate("RecorderEngine", "Nothing is playing or recording"));
}

// ---- endings ----

void RecorderEngine::onRecordingStarted(quint64 id) {
    // A session that has been replaced, or that has already finished, fails the id check and its
    // signal is dropped.
    if (!m_recording || m_recording->id() != id) return;
    m_captureRunning = true;
    emit recordingStarted();
}

// The session is moved out of m_recording first, so that m_recording is already null once it is
// destroyed.
void RecorderEngine::onRecordingFinished(quint64 id) {
    if (!m_recording || m_recording->id() != id) return;
    std::unique_ptr<RecordingSession> session = std::move(m_recording);
    m_lastRecording = session->takeOutcome();
    session.reset();
    m_recordingInputs.clear();
    // A negative sideLost means both sides lasted. 0 is the microphone and 1 is system audio, with
    // the time shown as hours and minutes.
    if (m_lastRecording.sideLost >= 0) {
        const QString at = m_lastRecording.sideLostAt.toString(QStringLiteral("HH:mm"));
        m_lastRecording.partLost =
            m_lastRecording.sideLost == 0
                ? QCoreApplication::translate(
                      "RecorderEngine",
                      "The microphone was disconnected at %1 (%2): from then on the "
                      "recording holds system audio only.")
                      .arg(at, m_lastRecording.sideLostReason)
                : QCoreApplication::translate(
                      "RecorderEngine",
                      "System audio was lost at %1 (%2): from then on the recording "
                      "holds the microphone only.")
                      .arg(at, m_lastRecording.sideLostReason);
    }
    m_captureRunning = false;
    setPeak(0, 0.0f);
    setPeak(1, 0.0f);
    // The engine returns to the same input, so Play can record again once a new output file is
    // set.
    setState(State::InputOpen);
    // Emitted from a local copy: a handler that starts a new take resets m_lastRecording, and the
    // error below must still describe this take.
    const RecordingOutcome outcome = m_lastRecording;
    emit recordingFinished(outcome);
    // Only a take that started and ended with a code is an error. The error text is appended
    // unless it already begins with the reason, so "Disk full" with "Disk full: write failed" is
    // not said twice.
    if (outcome.started && outcome.endCode != 0) {
        QString text = outcome.endReason;
        if (!outcome.error.isEmpty() && !outcome.error.startsWith(text))
            text += QStringLiteral("; ") + outcome.error;
        emit engineError(outcome.endCode, text);
    }
}

// All lost sides gathered since the last signal are taken and told, one message each.
void RecorderEngine::onSideLost(quint64 id) {
    if (!m_recording || m_recording->id() != id) return;
    for (const RecordingSession::LostSide& lost : m_recording->takeLostSides())
        tellSideLost(lost.side, lost.reason);
}

void RecorderEngine::tellSideLost(int side, const QString& reason) {
    qCDebug(lcRecording).noquote() << "Mixed take goes on without side" << side << ":" << reason;
    emit recordingPartLost(
        side == 0 ? QCoreApplication::translate(
                        "RecorderEngine",
                        "The microphone was disconnected; system audio is still being recorded")
                  : QCoreApplication::translate(
                        "RecorderEngine",
                        "System audio can no longer be recorded; the microphone is still "
                        "being recorded"));
}

// Destroying the session stops its sound and its thread. FileOpen means the next Play starts the
// file from its beginning.
void RecorderEngine::endPreview() {
    if (!m_preview) return;
    m_preview.reset();
    setState(State::FileOpen);
}

// The ending is read before endPreview destroys the session that holds it. Every end reports
// playbackEnded, and only a nonzero code also reports an error.
void RecorderEngine::onPreviewEnded(quint64 id) {
    if (!m_preview || m_preview->id() != id) return;
    const PreviewSession::Ending ending = m_preview->ending();
    endPreview();
    if (ending.code != 0) emit engineError(ending.code, ending.text);
    emit playbackEnded();
}

// Both values are -1 when no preview exists.
std::int64_t RecorderEngine::playbackPositionMs() const {
    return m_preview ? m_preview->positionMs() : -1;
}

std::int64_t RecorderEngine::playbackLengthMs() const {
    return m_preview ? m_preview->lengthMs() : -1;
}

// Fails only when no preview exists; the value goes to the session unchecked.
bool RecorderEngine::Seek(std::int64_t ms) {
    if (!m_preview)
        return fail(QCoreApplication::translate("RecorderEngine", "Nothing is playing"));
    m_preview->seek(ms);
    return succeed();
}

// Unknown values of VOSPA_AUDIO_BACKEND are warned about and then treated as if it were unset. The
// choice between the two backends follows PulseCaptureBackend::useClientApi when that backend is
// built in.
std::unique_ptr<CaptureBackend> createCaptureBackend(QObject* parent) {
    const QString forced = qEnvironmentVariable("VOSPA_AUDIO_BACKEND").trimmed().toLower();
    if (!forced.isEmpty() && forced != QLatin1String("qt") && forced != QLatin1String("pulse"))
        qCWarning(lcRecording) << "VOSPA_AUDIO_BACKEND must be qt or pulse, not" << forced;
#ifdef VOSPA_HAVE_PULSE
    // Decided from the environment alone: asking the server could hang the window for as long
    // as the server does. The PulseAudio backend connects by itself, and again whenever the
    // server comes back; forced, it is kept without a server too. Previews follow the same
    // decision (startPreview).
    if (PulseCaptureBackend::useClientApi()) return std::make_unique<PulseCaptureBackend>(parent);
    if (forced != QLatin1String("qt"))
        qCDebug(lcRecording) << "No PulseAudio server is configured; recording through Qt "
                                "Multimedia";
#else
    if (forced == QLatin1String("pulse"))
        qCWarning(lcRecording) << "This build has no PulseAudio backend; using Qt Multimedia";
#endif
    return std::make_unique<QtCaptureBackend>(parent);
}

// The engine's backend stays unmade until something first needs the inputs or a recording.
std::unique_ptr<AudioEngine> CreateEngine(QObject* parent) {
    return std::make_unique<RecorderEngine>(parent);
}
