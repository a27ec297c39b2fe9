#pragma once

#include "StreamFormat.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QMetaType>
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

// A stretch of a take the audio system never delivered: the program or the sound server stopped
// for a while, the machine was suspended, the server's buffer overflowed.
struct LostStretch {
    QDateTime at;             // local time it began
    std::int64_t frames = 0;  // how much audio is missing
};

// What became of a recording: handed over by recordingFinished() and kept by lastRecording()
// until the next recording starts.
struct RecordingOutcome {
    // The capture ran and the file was made. False when the start failed: `error` says why, and
    // no file was left behind.
    bool started = false;
    // The start failed because something already exists at the output path (another program
    // took the name meanwhile): a new name may well work.
    bool fileExisted = false;
    // Where the file really is. Differs from the output file when its folder vanished during the
    // recording and the file had to be written out again elsewhere.
    QString path;
    bool rescued = false;
    std::int64_t framesWritten = 0;
    // Captured audio thrown away because the encoder or the disk fell behind.
    std::int64_t framesDropped = 0;
    // Audio the system never delivered, and where.
    std::int64_t framesLost = 0;
    QList<LostStretch> lost;
    // Set when the recording ended by itself rather than by Stop: an EngineErrorCode and why.
    int endCode = 0;
    QString endReason;
    // Why the file may be incomplete; empty when all captured audio reached it.
    QString error;
    // Of two inputs recorded mixed: the one that went away while the other went on (0 the first,
    // 1 the second, -1 neither), when and why, and what the user is told of it.
    int sideLost = -1;
    QDateTime sideLostAt;
    QString sideLostReason;
    QString partLost;
};
Q_DECLARE_METATYPE(RecordingOutcome)

// Codes carried by AudioEngine::engineError.
enum class EngineErrorCode : int {
    DeviceLost = 1,      // the input device vanished or stopped delivering audio
    WriteFailed = 2,     // the output file could not be written (disk full, removed, not writable)
    PlaybackFailed = 3,  // a preview stopped because its output failed
    PlaybackNotStarted = 4,  // a preview could not start: the file cannot be played, no output
    Other = 99,
};

// One recorder or player. Every call comes from the thread that owns the object (the GUI thread)
// and returns at once: the work runs on the engine's own threads, which never make the owner wait
// on the disk, the sound server or the encoder, and report back through signals. Each operation
// returns false on failure and leaves a readable reason in lastError().
//
// A recording: SelectInput (or SelectInputById), OpenSource, SetOutputFile, Play. Play starts the
// take in the background: recordingStarted() follows once the input delivers and the file is
// made, or recordingFinished() with a failed outcome. Stop asks the take to finish: the engine is
// then busy saving it (isFinishing()) until recordingFinished() hands over the outcome. Every
// Play that returned true ends in exactly one recordingFinished().
class AudioEngine : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~AudioEngine() override = default;

    // Opens a source by name. "wavein://..." opens the input chosen with SelectInput.
    virtual bool OpenSource(const QString& name, libZPlay::TStreamFormat format) = 0;
    // Opens a file for playback, replacing whatever source was open. The file itself is opened
    // by Play, on the playback thread: a file that cannot be played is reported by engineError.
    virtual bool OpenSourceW(const QString& path, libZPlay::TStreamFormat format) = 0;
    virtual bool Close() = 0;
    virtual bool Play() = 0;
    // Ends the flow. A recording is then saved in the background; recordingFinished() tells
    // when its file is complete.
    virtual bool Stop() = 0;
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;
    // Number of audio inputs, as the system last announced them (never waits on it).
    virtual int EnumerateInputs() = 0;
    virtual bool GetInputInfo(int index, InputDeviceInfo* info) = 0;
    virtual bool SelectInput(int index) = 0;
    virtual bool SetOutputFile(const QString& path, libZPlay::TStreamFormat format, int flag) = 0;

    // The input with this identity (InputDeviceInfo::deviceId), wherever it is listed now. An
    // input that is not listed is refused: it is never replaced by another.
    virtual bool SelectInputById(const QString& id) = 0;
    // Why there are no inputs because of the audio system itself ("The sound server does not
    // answer"), or an empty text.
    virtual QString inputsUnavailableReason() const { return QString(); }

    // A preview's place in its file and the file's length, in ms; -1 when nothing plays or the
    // length is not known yet. Never waits.
    virtual std::int64_t playbackPositionMs() const { return -1; }
    virtual std::int64_t playbackLengthMs() const { return -1; }
    // Goes on from `ms` into the file a preview plays (or holds paused).
    virtual bool Seek(std::int64_t ms) {
        Q_UNUSED(ms);
        return fail(QCoreApplication::translate("AudioEngine", "Nothing is playing"));
    }

    // What the running take records from, as the user knows the inputs: one name, or for the
    // microphone and system audio together both names. Empty when no take runs.
    virtual QString recordingInputs() const { return QString(); }
    // A recording runs (capturing, or paused), or is being saved.
    virtual bool isRecording() const { return false; }
    virtual bool isFinishing() const { return false; }
    // Frames of audio in the running (or last) take so far: its true length. Safe from any
    // thread.
    virtual std::int64_t recordedFrames() const { return 0; }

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
    // Emitted on the owner's thread when a running recording or playback ended by itself. A
    // recording's file has been finalised (and recordingFinished() emitted) before this.
    void engineError(int code, const QString& text);
    // The input delivers and the file is made.
    void recordingStarted();
    // A recording is over and its file complete (or its start failed): every Play that started
    // a take ends in one of these.
    void recordingFinished(const RecordingOutcome& outcome);
    // A preview ended by itself: played to its end, or failed (engineError() said how).
    void playbackEnded();
    // The list of inputs, or inputsUnavailableReason(), changed.
    void inputsChanged();
    // A take from two inputs at once goes on with one of them: `text` says which was lost.
    void recordingPartLost(const QString& text);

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
