#include "QtAudioEngine.h"

#include "AudioFileWriter.h"
#include "Logging.h"
#include "PlaybackDecoder.h"
#include "PreviewSession.h"
#include "RecordingFormats.h"
#include "RecordingSession.h"

#include <QMediaDevices>

#include <algorithm>

namespace {

// OpenSource accepts only names that begin with this prefix; the rest of the name is not used,
// because the device comes from the current selection.
constexpr char kWaveInPrefix[] = "wavein://";

// The format asked of the input device. startRecording falls back to the device's preferred format
// when this one is refused.
QAudioFormat recordingFormat() {
    QAudioFormat f;
    f.setSampleRate(formats::kSampleRate);
    f.setChannelCount(formats::kChannels);
    f.setSampleFormat(QAudioFormat::Int16);
    return f;
}

// Used only for debug logging and assertion text. "?" covers a value outside the enum.
const char* stateName(QtAudioEngine::State s) {
    switch (s) {
        case QtAudioEngine::State::Idle:
            return "Idle";
        case QtAudioEngine::State::InputOpen:
            return "InputOpen";
        case QtAudioEngine::State::Recording:
            return "Recording";
        case QtAudioEngine::State::Paused:
            return "Paused";
        case QtAudioEngine::State::FileOpen:
            return "FileOpen";
        case QtAudioEngine::State::Playing:
            return "Playing";
        case QtAudioEngine::State::PlaybackPaused:
            return "PlaybackPaused";
    }
    return "?";
}

// The listed input with this identity, or a null device.
QAudioDevice inputById(const QByteArray& id) {
    // Matches by id rather than by position, so a device that moved in the list is still found,
    // and a different device now at the old index is not taken instead.
    const auto inputs = QMediaDevices::audioInputs();
    const auto it = std::find_if(inputs.begin(), inputs.end(),
                                 [&](const QAudioDevice& d) { return d.id() == id; });
    return it == inputs.end() ? QAudioDevice() : *it;
}

QString noLongerAvailable(const QString& name) {
    return QStringLiteral("The input device \"%1\" is no longer available").arg(name);
}

}  // namespace

// The QMediaDevices object is owned through its parent. Its input-list changes reach
// onInputsChanged.
QtAudioEngine::QtAudioEngine(QObject* parent) : AudioEngine(parent) {
    m_devices = new QMediaDevices(this);
    connect(m_devices, &QMediaDevices::audioInputsChanged, this, &QtAudioEngine::onInputsChanged);
}

QtAudioEngine::~QtAudioEngine() {
    // Ends any recording (its write error is dropped) and any preview before the members are
    // destroyed.
    closeAll();
}

// ---- state ----

bool QtAudioEngine::transitionAllowed(State from, State to) {
    // Staying put or going to Idle is always allowed. The recording states (InputOpen, Recording,
    // Paused) and the playback states (FileOpen, Playing, PlaybackPaused) only reach each other
    // through Idle. For example, Playing -> Recording is refused, while Paused -> InputOpen is
    // allowed because a paused recording can be ended.
    if (from == to || to == State::Idle) return true;
    switch (to) {
        case State::InputOpen:
            return from == State::Idle || from == State::Recording || from == State::Paused;
        case State::Recording:
            return from == State::InputOpen || from == State::Paused;
        case State::Paused:
            return from == State::Recording;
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

void QtAudioEngine::setState(State to) {
    // Checked only in debug builds; in a release build a refused transition is applied anyway.
    Q_ASSERT_X(
        transitionAllowed(m_state, to), "QtAudioEngine::setState",
        qPrintable(QStringLiteral("%1 -> %2")
                       .arg(QLatin1String(stateName(m_state)), QLatin1String(stateName(to)))));
    if (m_state == to) return;
    qCDebug(lcRecording) << "Engine" << stateName(m_state) << "->" << stateName(to);
    m_state = to;
}

// ---- devices ----

int QtAudioEngine::EnumerateInputs() {
    // Counted afresh on each call. The indices used by GetInputInfo and SelectInput refer to the
    // list as it is when they run.
    return int(QMediaDevices::audioInputs().size());
}

bool QtAudioEngine::GetInputInfo(int index, InputDeviceInfo* info) {
    const auto inputs = QMediaDevices::audioInputs();
    // The index is checked before the record pointer. With 3 inputs, index 3 fails with "There is
    // no input device number 3 (3 listed)" even when info is null.
    if (index < 0 || index >= inputs.size())
        return fail(QStringLiteral("There is no input device number %1 (%2 listed)")
                        .arg(index)
                        .arg(inputs.size()));
    if (!info) return fail(QStringLiteral("No device record was given"));
    info->deviceName = inputs.at(index).description();
    info->deviceId = QString::fromUtf8(inputs.at(index).id());
    return succeed();
}

bool QtAudioEngine::SelectInput(int index) {
    const auto inputs = QMediaDevices::audioInputs();
    if (index < 0 || index >= inputs.size()) {
        // A failed selection also drops the earlier choice, so OpenSource then fails with "No
        // input device is selected" instead of opening the old device.
        m_selection = Selection::Invalid;
        m_selectedId.clear();
        m_selectedName.clear();
        return fail(QStringLiteral("There is no input device number %1 (%2 listed)")
                        .arg(index)
                        .arg(inputs.size()));
    }
    m_selection = Selection::Chosen;
    // Keeps the id rather than the index, so OpenSource finds the same device later. The name is
    // kept for the message shown when that device is gone.
    m_selectedId = inputs.at(index).id();
    m_selectedName = inputs.at(index).description();
    qCDebug(lcRecording) << "Input" << index << "selected:" << m_selectedName << m_selectedId;
    return succeed();
}

void QtAudioEngine::onInputsChanged() {
    // Only a running session reacts here. An input that is open but not recording is checked again
    // when startRecording runs.
    if (m_recording) m_recording->checkDevice();
}

// ---- sources ----

void QtAudioEngine::closeAll() {
    QString ignored;
    // The write error is discarded here; Close and Stop are the calls that report it. m_outputPath
    // is kept, so an output file set before OpenSource survives that call.
    endRecording(&ignored);
    endPreview();
    m_decoder.reset();
    m_playPath.clear();
    m_inputDevice = QAudioDevice();
    setState(State::Idle);
}

// The stream format argument is ignored.
bool QtAudioEngine::OpenSource(const QString& name, libZPlay::TStreamFormat) {
    if (!name.startsWith(QLatin1String(kWaveInPrefix)))
        return fail(QStringLiteral("Unknown source \"%1\": only wavein:// sources can be opened")
                        .arg(name));
    // Opening a source replaces whatever was open, as with a file.
    closeAll();

    QAudioDevice device;
    switch (m_selection) {
        case Selection::Invalid:
            return fail(QStringLiteral("No input device is selected"));
        case Selection::Default: {
            const auto inputs = QMediaDevices::audioInputs();
            if (inputs.isEmpty()) return fail(QStringLiteral("There is no audio input device"));
            device = inputs.first();
            break;
        }
        case Selection::Chosen:
            device = inputById(m_selectedId);
            if (device.isNull()) {
                qCDebug(lcRecording) << "Selected input" << m_selectedName << "is gone";
                return fail(noLongerAvailable(m_selectedName));
            }
            break;
    }
    // Only remembered here. startRecording looks the device up again before using it.
    m_inputDevice = device;
    setState(State::InputOpen);
    return succeed();
}

bool QtAudioEngine::OpenSourceW(const QString& path, libZPlay::TStreamFormat) {
    // Runs before decoding, so a file that cannot be opened leaves the engine Idle with nothing
    // open. A file that cannot be decoded is rejected here rather than at Play.
    closeAll();
    QString error;
    auto decoder = PlaybackDecoder::open(path, &error);
    if (!decoder) return fail(error);
    m_decoder = std::move(decoder);
    m_playPath = path;
    setState(State::FileOpen);
    return succeed();
}

bool QtAudioEngine::Close() {
    QString error;
    // Unlike closeAll alone, this reports the recording's write error. Clearing the path means the
    // next recording needs SetOutputFile.
    const bool ok = endRecording(&error);
    closeAll();
    m_outputPath.clear();
    return ok ? succeed() : fail(error);
}

bool QtAudioEngine::SetOutputFile(const QString& path, libZPlay::TStreamFormat format, int) {
    // Both checks come before anything changes, so a rejected call leaves a running recording
    // untouched. The third argument is ignored.
    if (!formats::byCode(format))
        return fail(QStringLiteral("Unknown recording format code %1").arg(int(format)));
    if (path.isEmpty()) return fail(QStringLiteral("No output file name was given"));
    // A new file while recording ends the running recording first: its file is complete.
    QString ignored;
    // If a recording was running, the state returns to InputOpen, and the next Play records into
    // the new path.
    endRecording(&ignored);
    m_outputPath = path;
    m_outputFormat = format;
    return succeed();
}

// ---- flow ----

bool QtAudioEngine::Play() {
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
        case State::Idle:
            break;
    }
    return fail(QStringLiteral("No source is open"));
}

bool QtAudioEngine::startRecording() {
    if (m_outputPath.isEmpty()) return fail(QStringLiteral("No output file is set"));
    // The input may have gone since it was opened; another device at its place is not it.
    const QAudioDevice device = inputById(m_inputDevice.id());
    if (device.isNull()) {
        qCDebug(lcRecording) << "Open input" << m_inputDevice.description() << "is gone";
        return fail(noLongerAvailable(m_inputDevice.description()));
    }

    RecordingSession::Params params;
    // A single counter serves both recordings and previews. The id lets onRecordingEnded and
    // onPreviewEnded drop signals from earlier sessions.
    params.id = m_nextId++;
    params.device = device;
    params.path = m_outputPath;
    // Ask for the recording format; a device that refuses it delivers its own, converted later.
    params.format = recordingFormat();
    if (!device.isFormatSupported(params.format)) {
        params.format = device.preferredFormat();
        qCDebug(lcRecording) << "Input" << device.description() << "delivers"
                             << params.format.sampleRate() << "Hz" << params.format.channelCount()
                             << "channels; converting";
    }
    params.ringFrames = m_ringFrames;
    // The session reports its levels through the engine's setPeak, one call per channel.
    params.publishPeak = [this](int channel, float value) { setPeak(channel, value); };

    QString error;
    // A writer factory, when one is set, takes the place of AudioFileWriter::create.
    params.writer = m_writerFactory ? m_writerFactory(m_outputPath, m_outputFormat, &error)
                                    : AudioFileWriter::create(m_outputPath, m_outputFormat, &error);
    if (!params.writer) {
        qCWarning(lcRecording).noquote() << "Cannot create" << m_outputPath << error;
        // Falls back to a generic message when the factory gave no reason.
        return fail(error.isEmpty() ? QStringLiteral("Cannot create \"%1\"").arg(m_outputPath)
                                    : error);
    }
    if (!m_rescueFolder.isEmpty()) params.writer->setRescueFolder(m_rescueFolder);

    auto session = RecordingSession::start(std::move(params), &error);
    if (!session) return fail(error);
    // Queued, so onRecordingEnded runs later from the event loop rather than inside the session's
    // own emit, since endRecording destroys the session.
    connect(session.get(), &RecordingSession::endedByItself, this, &QtAudioEngine::onRecordingEnded,
            Qt::QueuedConnection);
    m_recording = std::move(session);
    m_lastRecording = RecordingOutcome();
    // Each recording names its own file: a second Play without SetOutputFile must not overwrite
    // this one.
    m_outputPath.clear();
    setState(State::Recording);
    return succeed();
}

bool QtAudioEngine::startPreview() {
    if (!m_decoder) {
        // Played before and stopped: start again from the beginning.
        QString error;
        m_decoder = PlaybackDecoder::open(m_playPath, &error);
        if (!m_decoder) return fail(error);
    }
    QString error;
    // The decoder moves into the session, leaving m_decoder null while the file plays.
    auto session = PreviewSession::start(m_nextId++, QMediaDevices::defaultAudioOutput(),
                                         std::move(m_decoder), &error);
    if (!session) return fail(error);
    connect(session.get(), &PreviewSession::ended, this, &QtAudioEngine::onPreviewEnded,
            Qt::QueuedConnection);
    m_preview = std::move(session);
    setState(State::Playing);
    return succeed();
}

bool QtAudioEngine::Stop() {
    if (isRecording()) {
        QString error;
        // The input stays open after this (state InputOpen), so Play can record again once
        // SetOutputFile has named a new file.
        return endRecording(&error) ? succeed() : fail(error);
    }
    if (isPlaying()) {
        endPreview();
        // The next Play starts the file from its beginning.
        m_decoder.reset();
    }
    return succeed();
}

bool QtAudioEngine::Pause() {
    switch (m_state) {
        case State::Recording:
            m_recording->setPaused(true);
            setState(State::Paused);
            return succeed();
        case State::Playing:
            m_preview->suspend();
            setState(State::PlaybackPaused);
            return succeed();
        // Pausing again succeeds without doing anything. Pausing from Idle, InputOpen or FileOpen
        // fails.
        case State::Paused:
        case State::PlaybackPaused:
            return succeed();
        default:
            break;
    }
    return fail(QStringLiteral("Nothing is playing or recording"));
}

bool QtAudioEngine::Resume() {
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
        default:
            break;
    }
    return fail(QStringLiteral("Nothing is playing or recording"));
}

// ---- endings ----

bool QtAudioEngine::endRecording(QString* error) {
    if (!m_recording) return true;
    // Moving the session out first leaves m_recording null, so a queued endedByItself for this id
    // is ignored afterwards.
    std::unique_ptr<RecordingSession> session = std::move(m_recording);
    m_lastRecording = session->finish();
    // Read before the session is destroyed. Only this write error decides the return value; the
    // outcome from finish is kept in m_lastRecording.
    const QString writeError = session->writeError();
    session.reset();
    setPeak(0, 0.0f);
    setPeak(1, 0.0f);
    setState(State::InputOpen);
    if (!writeError.isEmpty()) {
        *error = writeError;
        return false;
    }
    return true;
}

void QtAudioEngine::endPreview() {
    if (!m_preview) return;
    m_preview.reset();
    // The file stays open, and the next Play starts a new preview from the beginning.
    setState(State::FileOpen);
}

void QtAudioEngine::onRecordingEnded(quint64 id) {
    if (!m_recording || m_recording->id() != id) return;  // already ended by the owner
    // Read before endRecording destroys the session.
    const FaultRecord::Fault fault = m_recording->fault();
    QString text = fault.text;
    QString finishError;
    endRecording(&finishError);
    // A fault "A" with a finish error "B" gives "A; B". When both are the same, the text appears
    // once.
    if (!finishError.isEmpty() && finishError != text) text += QStringLiteral("; ") + finishError;
    // A fault code of 0 is reported as EngineErrorCode::Other.
    emit engineError(fault.code ? fault.code : int(EngineErrorCode::Other), text);
}

void QtAudioEngine::onPreviewEnded(quint64 id, bool failed, const QString& text) {
    if (!m_preview || m_preview->id() != id) return;
    endPreview();
    m_decoder.reset();
    if (failed) emit engineError(int(EngineErrorCode::PlaybackFailed), text);
}

std::unique_ptr<AudioEngine> CreateEngine(QObject* parent) {
    // The engine returned for callers that only know the AudioEngine interface.
    return std::make_unique<QtAudioEngine>(parent);
}
