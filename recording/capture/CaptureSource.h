#pragma once

#include "AudioFormat.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>

// One audio input as the system lists it.
struct CaptureDevice {
    // The system's own name for the input: stays the same while the input is present, whatever
    // else comes and goes. With PulseAudio the source name, e.g. "alsa_input.usb-...".
    QString id;
    // What the user is shown, e.g. "Built-in Audio Analog Stereo" or "Monitor of Speakers".
    QString description;
    bool isDefault = false;
    // Records what a playback device plays rather than a microphone or line input.
    bool isMonitor = false;
    // The monitor of the system's default playback device: what the speakers play now.
    bool monitorsDefaultOutput = false;
};

// One running capture from one input. The source owns the capture thread: the callbacks given to
// start() run on it, and must neither block nor allocate.
class CaptureSource {
public:
    // Captured bytes in the format start() was given. A call may end inside a frame; the next
    // call continues it. `data` is null for `bytes` of silence (a gap the system reported).
    using DataCallback = std::function<void(const char* data, std::size_t bytes)>;
    // The input stopped delivering for good (removed, suspended, the sound server went away).
    // Called at most once; no data follows.
    using FaultCallback = std::function<void(const QString& reason)>;
    // Whether the consumer can take `bytes` now. Called on the capture thread, must not block.
    using RoomCallback = std::function<bool(std::size_t bytes)>;

    virtual ~CaptureSource() = default;

    // How long start() may wait for the audio system before it gives up.
    static constexpr int kStartTimeoutMs = 5000;

    // Starts capturing from the input `deviceId` in `format`; false with *error when it cannot.
    // Returns within kStartTimeoutMs whatever the audio system does: a sound server that does not
    // answer in that time fails the start with "the sound server does not answer".
    virtual bool start(const QString& deviceId, const AudioFormat& format, DataCallback onData,
                       FaultCallback onFault, QString* error) = 0;
    // Stops capture. Once it returns no callback runs any more and everything captured has been
    // delivered. Safe to call more than once.
    virtual void stop() = 0;

    // Before start(): a source that can leave audio with the system while the consumer is full
    // (PulseAudio keeps it in the stream's own buffer, about 24 s) asks this before each piece
    // and keeps what does not fit for a later look, so a backlog that arrives at once after a
    // stall is not thrown away. Other sources hand everything over; the consumer drops what does
    // not fit.
    virtual void setRoomCheck(RoomCallback hasRoom) { Q_UNUSED(hasRoom); }
};

// The inputs of one audio system, and captures from them.
class CaptureBackend : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~CaptureBackend() override = default;

    // Short name for logs and tests: "qt" or "pulse".
    virtual QString name() const = 0;
    // The inputs as last heard from the system: the default input first where the system marks
    // one, monitors of playback devices last. Never waits on the sound server: the list is kept
    // up to date from the system's own change events, and is empty while no server answers.
    virtual QList<CaptureDevice> inputs() = 0;
    // Why inputs() is empty because of the audio system itself ("The sound server does not
    // answer", ...), or an empty text when the system answers.
    virtual QString unavailableReason() const { return QString(); }
    // The format to ask `deviceId` for: the recording format when the input (or the system)
    // can deliver it, else the input's own format, which the recording converts.
    virtual AudioFormat captureFormat(const QString& deviceId) = 0;
    virtual std::unique_ptr<CaptureSource> createSource() = 0;
    // True when a capture whose input vanished is silently moved to another input instead of
    // failing: the recording must then watch the list itself to notice the loss.
    virtual bool needsDeviceWatch() const = 0;

signals:
    // The list of inputs (or unavailableReason()) changed: an input came, went or was renamed,
    // the default changed, the server went away or came back. Emitted on the owner's thread.
    void inputsChanged();
};

// The backend to record with. VOSPA_AUDIO_BACKEND=qt or =pulse picks one; otherwise, on Linux,
// the PulseAudio client API when a server is there to talk to (PulseAudio itself or PipeWire's),
// else Qt Multimedia. Never waits on the sound server.
std::unique_ptr<CaptureBackend> createCaptureBackend(QObject* parent = nullptr);
