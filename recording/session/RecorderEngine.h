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
class PlaybackDecoder;
class PreviewSession;
class RecordingSession;

// The engine: devices and capture through a CaptureBackend (the PulseAudio client API on Linux,
// Qt Multimedia elsewhere), playback through Qt Multimedia, files through FFmpeg.
//
// It keeps an explicit state and hands the work to one session at a time: a RecordingSession
// (capture thread, ring, encoder thread, device watch, fault record) or a PreviewSession (decoder
// and playback thread). Every call comes from the owner's thread; sessions report back to it
// through queued signals.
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
        Recording,
        Paused,    // recording, paused
        FileOpen,  // a file is open for preview, not playing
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
    int EnumerateInputs() override;
    bool GetInputInfo(int index, InputDeviceInfo* info) override;
    bool SelectInput(int index) override;
    bool SetOutputFile(const QString& path, libZPlay::TStreamFormat format, int flag) override;

    RecordingOutcome lastRecording() const override { return m_lastRecording; }
    void setRescueFolder(const QString& folder) override { m_rescueFolder = folder; }

    State state() const { return m_state; }
    // The capture backend's name: "qt" or "pulse".
    QString backendName();
    // A recording runs (or is paused).
    bool isRecording() const { return m_state == State::Recording || m_state == State::Paused; }
    // A file is being played (or is paused).
    bool isPlaying() const { return m_state == State::Playing || m_state == State::PlaybackPaused; }
    bool isPaused() const { return m_state == State::Paused || m_state == State::PlaybackPaused; }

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
    // Ends a running recording (its file complete) and returns to InputOpen; false with *error
    // when the file could not be written completely.
    bool endRecording(QString* error);
    // Ends a running preview and returns to FileOpen.
    void endPreview();
    // Ends whatever runs and forgets what was open.
    void closeAll();

    void onRecordingEnded(quint64 id);
    void onPreviewEnded(quint64 id, bool failed, const QString& text);
    void onInputsChanged();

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
    RecordingOutcome m_lastRecording;

    QString m_playPath;
    std::unique_ptr<PlaybackDecoder> m_decoder;
    std::unique_ptr<PreviewSession> m_preview;

    quint64 m_nextId = 1;
};
