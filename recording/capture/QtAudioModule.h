#pragma once

#include "AudioFormat.h"
#include "CaptureSource.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class PlaybackDecoder;

// The inputs Qt Multimedia lists. Made, used and destroyed on one thread (the owner's).
class QtInputList {
public:
    virtual ~QtInputList() = default;
    virtual QList<CaptureDevice> inputs() = 0;
    // The recording format when the input takes it, else the input's own.
    virtual AudioFormat captureFormat(const QString& deviceId) = 0;
};

// A playback device as Qt Multimedia named it when asked; only the module looks inside.
class QtOutputDevice;

// One preview's sound output. Made, driven (by that thread's event loop) and destroyed on the
// playback thread.
class QtPlaybackOutput {
public:
    virtual ~QtPlaybackOutput() = default;
    virtual void suspend() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
};

// What the Qt audio module does for the program: inputs, capture and preview through Qt
// Multimedia, the audio path on Windows and macOS, and on Linux without a PulseAudio server.
// Qt Multimedia is loaded with the module, by the first use of this path, not before.
struct QtAudioFunctions {
    // `changed` runs on the calling thread whenever the list may have changed.
    std::unique_ptr<QtInputList> (*makeInputList)(std::function<void()> changed);
    std::unique_ptr<CaptureSource> (*makeCaptureSource)();
    // The default playback device now, or null when there is none; *description says which.
    std::shared_ptr<const QtOutputDevice> (*defaultOutput)(QString* description);
    // On the playback thread: plays what `decoder` gives to `device`. `ended(failed, why)` runs
    // on that thread once the sound has played out or the output failed. Null with *error when
    // the output does not start.
    std::unique_ptr<QtPlaybackOutput> (*startPlayback)(
        const QtOutputDevice& device, std::unique_ptr<PlaybackDecoder> decoder,
        std::function<void(bool failed, const QString& why)> ended, QString* error);
};

// The module's one exported function: the table for this version of the program, or null when
// the module was built for another one.
constexpr int kQtAudioModuleVersion = 1;
using QtAudioModuleEntry = const QtAudioFunctions* (*)(int version);
#define VOSPA_QTAUDIO_ENTRY "vospa_qtaudio_functions"

namespace qtaudiomodule {

// The module's functions, loaded the first time they are asked for; null with *error (why, in a
// sentence) when the module cannot be loaded. Any thread.
const QtAudioFunctions* functions(QString* error);

}  // namespace qtaudiomodule
