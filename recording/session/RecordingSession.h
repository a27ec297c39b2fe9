#pragma once

#include "AudioEngine.h"
#include "CaptureConverter.h"
#include "CaptureSource.h"
#include "FaultRecord.h"
#include "FrameRing.h"

#include <QAudioFormat>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class AudioFileWriter;
class CaptureFeed;
class QTimer;

// One recording, from the moment capture starts until its file is finished.
//
// Three threads share it. The capture thread belongs to the capture source (Qt Multimedia or the
// PulseAudio client); its callback only copies whole frames into the ring and measures the peaks:
// it never locks, allocates, logs or touches the disk. The encoder thread drains the ring through
// the converter into the file writer and flushes the file twice a second, so a crash loses little.
// The owner's thread starts and finishes the session and, for a source that cannot tell when its
// input vanished, watches that the input is still listed.
//
// Whatever goes wrong (the input vanishes or falls silent, a write fails) lands in one fault
// record; the encoder then finishes the file with what was captured and, unless the owner was
// already finishing, emits endedByItself.
class RecordingSession : public QObject {
    Q_OBJECT

public:
    struct Params {
        quint64 id = 0;
        // Captures from the input; started by the session, stopped when it finishes.
        std::unique_ptr<CaptureSource> source;
        QString deviceId;
        QString deviceName;  // shown in errors
        // What the input is asked for: the recording format, or the input's own, which the
        // converter brings into the recording format.
        QAudioFormat format;
        // Whether the input is still listed. Given only when the source cannot tell by itself that
        // its input vanished; the session then asks every kDevicePollMs.
        std::function<bool()> deviceListed;
        QString path;
        std::unique_ptr<AudioFileWriter> writer;
        // Ring size in device frames; 0 takes kDefaultRingSeconds of the device's format.
        std::size_t ringFrames = 0;
        // Called on the capture thread about twenty times a second; must not block.
        std::function<void(int channel, float value)> publishPeak;
    };

    // Room for this much audio between capture and encoder: the encoder may stall that long on a
    // slow disk before the capture callback has to drop audio.
    static constexpr int kDefaultRingSeconds = 12;
    // Silence after which a running input counts as lost.
    static constexpr int kNoDataTimeoutMs = 2000;
    // How long the encoder waits for audio to gather when less than a pass's worth (100 ms) is
    // there: it then wakes about twenty times a second, not for every piece captured.
    static constexpr int kGatherMs = 50;
    // How often the encoder pushes the file to disk.
    static constexpr int kFlushIntervalMs = 500;
    // How often a running recording checks that its input is still listed (see deviceListed).
    static constexpr int kDevicePollMs = 100;

    // Opens the device and starts capture and encoder. Null with *error when the device cannot
    // be opened; the writer is then finished and its file removed.
    static std::unique_ptr<RecordingSession> start(Params params, QString* error);
    ~RecordingSession() override;

    quint64 id() const { return m_id; }
    QString deviceName() const { return m_deviceName; }

    // While paused the captured frames are dropped before the ring: the file has no gap.
    void setPaused(bool paused);
    bool paused() const { return m_paused.load(std::memory_order_relaxed); }

    // Stops capture, lets the encoder drain the ring and finish the file, and returns what became
    // of the recording. Later calls return the same outcome.
    RecordingOutcome finish();
    // After finish(): why the file could not be written completely, or empty.
    QString writeError() const { return m_writeError; }

    FaultRecord::Fault fault() const { return m_fault.get(); }
    // Frames thrown away so far because the ring was full.
    std::int64_t framesDropped() const { return m_droppedFrames.load(std::memory_order_relaxed); }

    // Looks whether the input is still listed; a vanished input ends the recording. Runs on its
    // own timer too, since not every backend tells when the list changes. Does nothing for a
    // source that reports the loss itself.
    void checkDevice();

signals:
    // Emitted from the encoder thread when the recording ended by itself; the file is finished.
    void endedByItself(quint64 id);

private:
    friend class CaptureFeed;

    explicit RecordingSession(Params& params);
    void encoderMain();
    void raiseFault(EngineErrorCode code, const QString& text);
    void stopCapture();

    const quint64 m_id;
    const QString m_deviceId;
    const QAudioFormat m_format;
    const QString m_path;
    const QString m_deviceName;
    std::unique_ptr<AudioFileWriter> m_writer;  // used by the encoder thread while it runs
    CaptureConverter m_converter;               // encoder thread only
    std::unique_ptr<FrameRing> m_ring;
    std::function<void(int, float)> m_publishPeak;
    std::function<bool()> m_deviceListed;
    FaultRecord m_fault;

    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<std::int64_t> m_lastDataMs{0};
    // Frames the capture callback has put into the ring, and those it had to throw away.
    std::atomic<std::int64_t> m_pushedFrames{0};
    std::atomic<std::int64_t> m_droppedFrames{0};
    // When the input vanished, a server that moves the stream to another source keeps the audio
    // coming: the encoder keeps only the frames captured while the input was last seen listed.
    // Stored before the fault is raised; the fault record's lock publishes it.
    std::atomic<std::int64_t> m_keepFrames{INT64_MAX};
    std::int64_t m_pushedWhenLastListed = 0;  // owner's thread only

    QString m_finishError;  // written by the encoder thread, read after it was joined
    QString m_writeError;
    std::unique_ptr<CaptureFeed> m_feed;  // the capture callback's state
    std::unique_ptr<CaptureSource> m_source;
    std::thread m_encoder;
    QTimer* m_devicePoll = nullptr;
    std::optional<RecordingOutcome> m_outcome;
};
