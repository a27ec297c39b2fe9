#pragma once

#include "StreamFormat.h"

#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

// What GetInputInfo fills: the device's name as the system lists it, and its identity, which
// stays the same while the device is present even when other devices come and go (positions
// do not).
struct InputDeviceInfo {
    QString deviceName;
    QString deviceId;
};

// What became of the last recording: valid from the end of Stop (or from engineError) until the
// next Play.
struct RecordingOutcome {
    // Where the file really is. Differs from the output file when its folder vanished during the
    // recording and the file had to be written out again elsewhere.
    QString path;
    bool rescued = false;
    std::int64_t framesWritten = 0;
    // Captured audio thrown away because the encoder or the disk fell behind.
    std::int64_t framesDropped = 0;
    // Why the file may be incomplete; empty when all captured audio reached it.
    QString error;
};

// Codes carried by AudioEngine::engineError.
enum class EngineErrorCode : int {
    DeviceLost = 1,   // the input device vanished or stopped delivering audio
    WriteFailed = 2,  // the output file could not be written (disk full, removed, not writable)
    PlaybackFailed = 3,
    Other = 99,
};

// One recorder or player. Every call comes from the thread that owns the object (the GUI thread);
// the work itself runs on the engine's own threads. Each operation returns false on failure and
// leaves a readable reason in lastError().
class AudioEngine : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~AudioEngine() override = default;

    // Opens a source by name. "wavein://..." opens the input chosen with SelectInput.
    virtual bool OpenSource(const QString& name, libZPlay::TStreamFormat format) = 0;
    // Opens a file for playback, replacing whatever source was open.
    virtual bool OpenSourceW(const QString& path, libZPlay::TStreamFormat format) = 0;
    virtual bool Close() = 0;
    virtual bool Play() = 0;
    // Ends the flow. When recording, the output file is complete and decodable on return.
    virtual bool Stop() = 0;
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;
    // Number of audio inputs, asked afresh each call.
    virtual int EnumerateInputs() = 0;
    virtual bool GetInputInfo(int index, InputDeviceInfo* info) = 0;
    virtual bool SelectInput(int index) = 0;
    virtual bool SetOutputFile(const QString& path, libZPlay::TStreamFormat format, int flag) = 0;

    QString lastError() const { return m_lastError; }

    // The last recording's outcome (see RecordingOutcome).
    virtual RecordingOutcome lastRecording() const { return {}; }
    // Where a take is saved when the folder of its output file vanished and cannot be made again.
    virtual void setRescueFolder(const QString& folder) { Q_UNUSED(folder); }

    // Latest input peak per channel (0..1), updated while recording; safe to read from any thread.
    float peakLevel(int channel) const {
        return (channel >= 0 && channel < 2) ? m_peak[channel].load(std::memory_order_relaxed)
                                             : 0.0f;
    }

signals:
    // Emitted on the owner's thread when a running recording or playback ended by itself.
    // A recording's file has been finalised with what was captured before this is emitted.
    void engineError(int code, const QString& text);

protected:
    bool fail(const QString& reason) {
        m_lastError = reason;
        return false;
    }
    bool succeed() {
        m_lastError.clear();
        return true;
    }
    void setPeak(int channel, float value) {
        m_peak[channel].store(value, std::memory_order_relaxed);
    }

private:
    QString m_lastError;
    std::array<std::atomic<float>, 2> m_peak{};
};

// A new engine over the system's audio devices and FFmpeg.
std::unique_ptr<AudioEngine> CreateEngine(QObject* parent = nullptr);
