#pragma once

// Shared pieces of the engine tests: finding a named input, the table of recording formats,
// recording for a while, an input that can be made to vanish, and listening to what the speakers
// play.

#include "AudioEngine.h"
#include "AudioFileWriter.h"
#include "AudioProbe.h"
#include "QtAudioExit.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace enginetest {

inline const QString kWaveIn = QStringLiteral("wavein://src=microphone;volume=100;");

struct FormatCase {
    libZPlay::TStreamFormat code;
    const char* ext;
};

// Test names and failure messages show the extension, not the struct's bytes.
inline void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.ext;
}

inline std::vector<FormatCase> allFormats() {
    return {{libZPlay::sfMp3, "mp3"},     {libZPlay::sfOgg, "ogg"}, {libZPlay::sfFLAC, "flac"},
            {libZPlay::sfAacADTS, "aac"}, {libZPlay::sfWav, "wav"}, {libZPlay::sfPCM, "pcm"}};
}

inline std::string formatName(const testing::TestParamInfo<FormatCase>& info) {
    return info.param.ext;
}

// Waits until the engine has heard of the system's inputs: a new engine learns them from the
// sound server in the background.
inline bool waitForInputList(AudioEngine& engine, int ms = 5000) {
    return testenv::waitFor([&] { return engine.EnumerateInputs() > 0; }, ms);
}

// Engine index of the input with this name, or -1.
inline int findInput(AudioEngine& engine, const QString& name) {
    waitForInputList(engine);
    const int count = engine.EnumerateInputs();
    for (int i = 0; i < count; ++i) {
        InputDeviceInfo info;
        if (engine.GetInputInfo(i, &info) && info.deviceName == name) return i;
    }
    return -1;
}

// Waits until Qt lists (or no longer lists) an input of this name.
inline bool waitForInput(AudioEngine& engine, const QString& name, bool present, int ms = 5000) {
    return testenv::waitFor([&] { return (findInput(engine, name) >= 0) == present; }, ms);
}

// Follows one engine's takes: how many started and finished since it was made, and the last
// outcome.
struct TakeWatch {
    int started = 0;
    int finished = 0;
    RecordingOutcome last;
    QMetaObject::Connection a, b;
    explicit TakeWatch(AudioEngine& engine) {
        a = QObject::connect(&engine, &AudioEngine::recordingStarted, [this] { ++started; });
        b = QObject::connect(&engine, &AudioEngine::recordingFinished,
                             [this](const RecordingOutcome& o) {
                                 ++finished;
                                 last = o;
                             });
    }
    ~TakeWatch() {
        QObject::disconnect(a);
        QObject::disconnect(b);
    }
    TakeWatch(const TakeWatch&) = delete;
    TakeWatch& operator=(const TakeWatch&) = delete;
};

// How long a take may take to start (the capture's own limit on the sound server, and a margin)
// or to be saved.
constexpr int kStartWaitMs = 8000;
constexpr int kSaveWaitMs = 15000;

// The window's Start sequence, then waits until the take runs. Adds a failure with the engine's
// reason when a step fails or the take does not start.
inline bool startRecording(AudioEngine& engine, int input, const QString& path,
                           libZPlay::TStreamFormat format) {
    if (!engine.SelectInput(input)) {
        ADD_FAILURE() << "SelectInput: " << engine.lastError().toStdString();
        return false;
    }
    if (!engine.OpenSource(kWaveIn, libZPlay::sfAutodetect)) {
        ADD_FAILURE() << "OpenSource: " << engine.lastError().toStdString();
        return false;
    }
    if (!engine.SetOutputFile(path, format, 0)) {
        ADD_FAILURE() << "SetOutputFile: " << engine.lastError().toStdString();
        return false;
    }
    TakeWatch take(engine);
    if (!engine.Play()) {
        ADD_FAILURE() << "Play: " << engine.lastError().toStdString();
        return false;
    }
    if (!testenv::waitFor([&] { return take.started > 0 || take.finished > 0; }, kStartWaitMs)) {
        ADD_FAILURE() << "the take neither started nor ended";
        return false;
    }
    if (take.started == 0) {
        ADD_FAILURE() << "the take did not start: " << take.last.error.toStdString();
        return false;
    }
    return true;
}

// Stop, then waits until the take's file is complete (recordingFinished). The outcome goes to
// *outcome. Adds a failure when Stop fails or the take is not saved in time.
inline bool stopRecording(AudioEngine& engine, RecordingOutcome* outcome = nullptr) {
    TakeWatch take(engine);
    const bool running = engine.isRecording();
    if (!engine.Stop()) {
        ADD_FAILURE() << "Stop: " << engine.lastError().toStdString();
        return false;
    }
    if (running && !testenv::waitFor([&] { return take.finished > 0; }, kSaveWaitMs)) {
        ADD_FAILURE() << "the take was not saved";
        return false;
    }
    if (outcome) *outcome = running ? take.last : engine.lastRecording();
    return true;
}

// Runs the event loop for `ms` and returns the highest peak seen on either channel.
inline float spinWatchingPeaks(AudioEngine& engine, int ms) {
    float best = 0.0f;
    testenv::waitFor(
        [&] {
            best = std::max({best, engine.peakLevel(0), engine.peakLevel(1)});
            return false;
        },
        ms);
    return best;
}

// Writes `seconds` of a sine at `hz` (half scale) into a new file through the recording writer.
inline bool writeToneFile(const QString& path, libZPlay::TStreamFormat format, double hz,
                          double seconds) {
    QString error;
    auto writer = AudioFileWriter::create(path, format, &error);
    if (!writer) {
        ADD_FAILURE() << "cannot create " << path.toStdString() << ": " << error.toStdString();
        return false;
    }
    const int frames = int(seconds * AudioFileWriter::kSampleRate);
    std::vector<std::int16_t> samples(std::size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double v =
            0.5 * std::sin(2 * std::numbers::pi * hz * i / AudioFileWriter::kSampleRate);
        samples[2 * i] = samples[2 * i + 1] = std::int16_t(std::lround(v * 32767));
    }
    const bool ok = writer->write(samples.data(), frames) && writer->finish();
    if (!ok)
        ADD_FAILURE() << "writing " << path.toStdString() << ": "
                      << writer->errorString().toStdString();
    return ok;
}

// An input of its own that the test can make vanish, without touching the shared devices. It
// plays the test tone, as ToneMic does.
class VanishingInput {
public:
    bool load(const QString& description = QStringLiteral("VanishMic")) {
        const QString sourceArg = QStringLiteral("source_name=") + description.toLower();
        // A test process that died left its input behind, maybe suspended: start from a new one.
        const QStringList modules = testenv::pactl({QStringLiteral("list"), QStringLiteral("short"),
                                                    QStringLiteral("modules")})
                                        .split(QLatin1Char('\n'));
        for (const QString& line : modules) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            if (fields.size() >= 3 && fields[2].split(QLatin1Char(' ')).contains(sourceArg))
                testenv::pactl({QStringLiteral("unload-module"), fields[0]});
        }
        int rc = -1;
        m_module =
            testenv::pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                            QStringLiteral("master=tonesink.monitor"), sourceArg,
                            QStringLiteral("source_properties=device.description=") + description},
                           &rc)
                .trimmed();
        return rc == 0 && !m_module.isEmpty();
    }
    bool unload() {
        if (m_module.isEmpty()) return true;
        int rc = -1;
        testenv::pactl({QStringLiteral("unload-module"), m_module}, &rc);
        m_module.clear();
        return rc == 0;
    }
    ~VanishingInput() { unload(); }

private:
    QString m_module;
};

// Records what the speakers play, through the "SpeakersMonitor" input, while the test spins the
// event loop.
class SpeakerListener : public QIODevice {
public:
    bool start() {
        QtAudioExit::noteClientUsed();
        const auto inputs = QMediaDevices::audioInputs();
        const auto it = std::find_if(inputs.begin(), inputs.end(), [](const QAudioDevice& d) {
            return d.description() == QLatin1String("SpeakersMonitor");
        });
        if (it == inputs.end()) return false;
        QAudioFormat f;
        f.setSampleRate(44100);
        f.setChannelCount(2);
        f.setSampleFormat(QAudioFormat::Int16);
        m_source = std::make_unique<QAudioSource>(*it, f);
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        m_source->start(this);
        return m_source->state() != QAudio::StoppedState;
    }
    void stop() {
        if (m_source) m_source->stop();
        m_source.reset();
        close();
    }
    ~SpeakerListener() override { stop(); }

    // Mono samples heard so far.
    std::size_t mark() const { return m_mono.size(); }
    std::vector<float> since(std::size_t from) const {
        return {m_mono.begin() + std::ptrdiff_t(std::min(from, m_mono.size())), m_mono.end()};
    }
    // The last `seconds` heard.
    std::vector<float> last(double seconds) const {
        const std::size_t n = std::size_t(seconds * 44100);
        return since(m_mono.size() > n ? m_mono.size() - n : 0);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
        const qint64 frames = len / 4;
        for (qint64 i = 0; i < frames; ++i) {
            std::int16_t l, r;
            std::memcpy(&l, data + 4 * i, 2);
            std::memcpy(&r, data + 4 * i + 2, 2);
            m_mono.push_back((float(l) + float(r)) / 65536.0f);
        }
        return len;
    }

private:
    std::unique_ptr<QAudioSource> m_source;
    std::vector<float> m_mono;
};

}  // namespace enginetest
