#pragma once

#include "AudioEngine.h"
#include "CaptureSource.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class AudioFileWriter;
class PreviewSession;
class RecordingSession;

// The engine: devices and capture through a CaptureBackend (the PulseAudio client API on Linux,
// Qt Multimedia elsewhere), playback through Qt Multimedia, files through FFmpeg.
//
// It keeps an explicit state and hands the work to one session at a time: a RecordingSession
// (session thread with file, capture, ring, encoder and sync, device watch, fault record) or a
// PreviewSession (decoder and playback thread). Every call comes from the owner's thread and
// returns at once; sessions report back to it through queued signals.
//
// Inputs are remembered by identity: SelectInput resolves the index against the list of that
// moment, and a device that has gone since is refused by name, never replaced by whatever sits at
// its old position now.
class RecorderEngine : public AudioEngine {
    Q_OBJECT

public:
    enum class State {
        Idle,       // nothing open
        InputOpen,  // an input is open, not recording
        Recording,  // a take runs (its capture may still be starting)
        Paused,     // recording, paused
        Finishing,  // Stop was asked for (or the take ended by itself): its file is being saved
        FileOpen,   // a file is open for preview, not playing
        Playing,
        PlaybackPaused,  // playing, paused
    };

    // Over the backend createCaptureBackend picks, made when devices are first asked for.
    explicit RecorderEngine(QObject* parent = nullptr);
    RecorderEngine(std::unique_ptr<CaptureBackend> backend, QObject* parent = nullptr);
    ~RecorderEngine() override;

    bool OpenSource(const QString& name, libZPlay::TStreamFormat format) override;
    bool OpenSourceW(const QString& path, libZPlay::TStreamFormat format) override;
    bool Close() override;
    bool Play() override;
    bool Stop() override;
    bool Pause() override;
    bool Resume() override;
    std::int64_t playbackPositionMs() const override;
    std::int64_t playbackLengthMs() const override;
    bool Seek(std::int64_t ms) override;
    int EnumerateInputs() override;
    bool GetInputInfo(int index, InputDeviceInfo* info) override;
    bool SelectInput(int index) override;
    bool SetOutputFile(const QString& path, libZPlay::TStreamFormat format, int flag) override;
    bool SelectInputById(const QString& id) override;
    QString inputsUnavailableReason() const override;

    RecordingOutcome lastRecording() const override { return m_lastRecording; }
    QString recordingInputs() const override { return m_recordingInputs; }

    // The input list's entry that records the system's default input and what its default output
    // plays, mixed into one take. Listed after the inputs and before the monitors while both are
    // there; which devices it means is decided at each Start.
    static const QString kMixInputId;
    static const QString kMixInputName;
    void setRescueFolder(const QString& folder) override { m_rescueFolder = folder; }

    State state() const { return m_state; }
    // The capture backend's name: "qt" or "pulse".
    QString backendName();
    // A recording runs (or is paused, or is being saved).
    bool isRecording() const override {
        return m_state == State::Recording || m_state == State::Paused ||
               m_state == State::Finishing;
    }
    bool isFinishing() const override { return m_state == State::Finishing; }
    // The capture of the running take delivers (recordingStarted() was emitted).
    bool captureRunning() const { return m_captureRunning; }
    std::int64_t recordedFrames() const override;
    // A file is being played (or is paused).
    bool isPlaying() const { return m_state == State::Playing || m_state == State::PlaybackPaused; }
    bool isPaused() const { return m_state == State::Paused || m_state == State::PlaybackPaused; }
    // Where the last take's file was asked to go (the path of the next take, once it is set).
    QString outputPath() const { return m_outputPath; }

    // ---- test hooks ----
    // Makes the file writer of each new recording; the default is AudioFileWriter::create. Lets
    // a test wrap the real writer, e.g. with one that is slow. An empty function restores it.
    using WriterFactory = std::function<std::unique_ptr<AudioFileWriter>(
        const QString& path, libZPlay::TStreamFormat format, QString* error)>;
    void setWriterFactoryForTesting(WriterFactory factory) { m_writerFactory = std::move(factory); }
    // Ring size, in device frames, of each new recording; 0 restores the default (about twelve
    // seconds).
    void setRingCapacityForTesting(std::size_t frames) { m_ringFrames = frames; }

private:
    static bool transitionAllowed(State from, State to);
    void setState(State to);

    bool startRecording();
    bool startPreview();
    // Refuses what cannot be done while a take runs or is being saved.
    bool refuseWhileRecording();
    // Ends a running preview and returns to FileOpen.
    void endPreview();
    // Ends a preview and forgets what was open. Never called while a take runs.
    void closeAll();

    void onRecordingStarted(quint64 id);
    void onRecordingFinished(quint64 id);
    void onPreviewEnded(quint64 id);
    void onInputsChanged();
    void onSideLost(quint64 id);
    void tellSideLost(int side, const QString& reason);

    // The backend's inputs with the mix entry among them.
    QList<CaptureDevice> listedInputs();
    // The listed input with this identity, if it is listed.
    std::optional<CaptureDevice> inputById(const QString& id);
    CaptureBackend& backend();
    void adoptBackend(std::unique_ptr<CaptureBackend> chosen);

    State m_state = State::Idle;
    std::unique_ptr<CaptureBackend> m_backend;  // see backend()

    // The input chosen with SelectInput. Before any choice the first listed input is used; after
    // a failed choice none is.
    enum class Selection { Default, Chosen, Invalid };
    Selection m_selection = Selection::Default;
    QString m_selectedId;
    QString m_selectedName;
    std::optional<CaptureDevice> m_inputDevice;  // the open input

    QString m_outputPath;
    libZPlay::TStreamFormat m_outputFormat = libZPlay::sfMp3;
    QString m_rescueFolder;
    WriterFactory m_writerFactory;
    std::size_t m_ringFrames = 0;
    std::unique_ptr<RecordingSession> m_recording;
    bool m_captureRunning = false;
    QString m_recordingInputs;  // see recordingInputs()
    RecordingOutcome m_lastRecording;

    QString m_playPath;
    std::unique_ptr<PreviewSession> m_preview;

    quint64 m_nextId = 1;
};
