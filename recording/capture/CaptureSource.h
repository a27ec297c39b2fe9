#pragma once

#include <QAudioFormat>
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

    virtual ~CaptureSource() = default;

    // Starts capturing from the input `deviceId` in `format`; false with *error when it cannot.
    virtual bool start(const QString& deviceId, const QAudioFormat& format, DataCallback onData,
                       FaultCallback onFault, QString* error) = 0;
    // Stops capture. Once it returns no callback runs any more and everything captured has been
    // delivered. Safe to call more than once.
    virtual void stop() = 0;
};

// The inputs of one audio system, and captures from them.
class CaptureBackend : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~CaptureBackend() override = default;

    // Short name for logs and tests: "qt" or "pulse".
    virtual QString name() const = 0;
    // The inputs listed at this moment: the default input first where the system marks one,
    // monitors of playback devices last.
    virtual QList<CaptureDevice> inputs() = 0;
    // The format to ask `deviceId` for: the recording format when the input (or the system)
    // can deliver it, else the input's own format, which the recording converts.
    virtual QAudioFormat captureFormat(const QString& deviceId) = 0;
    virtual std::unique_ptr<CaptureSource> createSource() = 0;
    // True when a capture whose input vanished is silently moved to another input instead of
    // failing: the recording must then watch the list itself to notice the loss.
    virtual bool needsDeviceWatch() const = 0;

signals:
    // The list of inputs changed. Emitted on the backend's own thread (its owner's).
    void inputsChanged();
};

// The backend to record with. VOSPA_AUDIO_BACKEND=qt or =pulse picks one; otherwise, on Linux,
// the PulseAudio client API when a server answers (PulseAudio itself or PipeWire's), else Qt
// Multimedia.
std::unique_ptr<CaptureBackend> createCaptureBackend(QObject* parent = nullptr);
