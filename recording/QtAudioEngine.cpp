#include "QtAudioEngine.h"

#include "AudioFileWriter.h"
#include "CaptureConverter.h"
#include "PlaybackDecoder.h"
#include "RingBuffer.h"

#include <QAudioSink>
#include <QAudioSource>
#include <QFile>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr char kWaveInPrefix[] = "wavein://";

// Room for about twelve seconds of the recording format: the encoder may stall that long on a
// slow disk before the capture callback has to drop audio.
constexpr std::size_t kRingBytes = std::size_t(1) << 21;

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QAudioFormat recordingFormat() {
    QAudioFormat f;
    f.setSampleRate(CaptureConverter::kSampleRate);
    f.setChannelCount(CaptureConverter::kChannels);
    f.setSampleFormat(QAudioFormat::Int16);
    return f;
}

QString audioErrorText(QAudio::Error error) {
    switch (error) {
        case QAudio::OpenError:
            return QStringLiteral("the device could not be opened");
        case QAudio::IOError:
            return QStringLiteral("the device stopped working");
        case QAudio::UnderrunError:
            return QStringLiteral("the device ran out of data");
        case QAudio::FatalError:
            return QStringLiteral("the device failed");
        case QAudio::NoError:
            break;
    }
    return QStringLiteral("no error");
}

bool isRecordingCode(libZPlay::TStreamFormat format) {
    return !extensionForFormat(format).isEmpty();
}

bool deviceListed(const QAudioDevice& device) {
    const auto inputs = QMediaDevices::audioInputs();
    return std::any_of(inputs.begin(), inputs.end(),
                       [&](const QAudioDevice& d) { return d.id() == device.id(); });
}

}  // namespace

// Everything one recording shares between the GUI, capture and encoder threads.
struct QtAudioEngine::Recording {
    quint64 id = 0;
    QString path;
    QString deviceName;
    QAudioFormat format;
    CaptureConverter converter;
    std::unique_ptr<AudioFileWriter> writer;  // owned by the encoder thread while it runs
    SpscByteRing ring{kRingBytes};

    std::atomic<bool> paused{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<std::int64_t> lastDataMs{0};
    std::atomic<std::uint64_t> droppedBytes{0};
    // Bytes the capture callback has put into the ring so far.
    std::atomic<std::uint64_t> pushedBytes{0};
    // When the input vanished, PulseAudio moves the stream to another source and audio keeps
    // coming: the encoder keeps only the bytes captured while the input was last seen listed.
    std::atomic<std::uint64_t> keepBytes{~std::uint64_t(0)};
    std::uint64_t pushedWhenLastListed = 0;  // GUI thread only

    // The first fault wins: the claim is taken, the text written, then the code published.
    std::atomic<bool> faultClaimed{false};
    std::atomic<int> faultCode{0};
    QString faultText;
    QString finishError;  // written by the encoder thread before it ends

    QThread captureThread;
    QObject* worker = nullptr;
    std::thread encoder;

    void raiseFault(EngineErrorCode code, const QString& text) {
        bool expected = false;
        if (!faultClaimed.compare_exchange_strong(expected, true)) return;
        faultText = text;
        faultCode.store(int(code), std::memory_order_release);
    }
};

// The device Qt's audio source writes into, on the capture thread. It copies into the ring and
// measures peaks; it never locks, allocates or touches the disk.
class CaptureSink : public QIODevice {
public:
    CaptureSink(QtAudioEngine* engine, QtAudioEngine::Recording* rec)
        : m_engine(engine), m_rec(rec) {
        const QAudioFormat& f = rec->format;
        m_channels = std::max(1, f.channelCount());
        m_bytesPerSample = std::max(1, f.bytesPerSample());
        m_framesPerUpdate = std::max(1, f.sampleRate() / 20);
    }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 len) override {
        m_rec->lastDataMs.store(nowMs(), std::memory_order_relaxed);
        const bool paused = m_rec->paused.load(std::memory_order_relaxed);
        if (!paused) {
            const std::size_t pushed = m_rec->ring.push(data, std::size_t(len));
            m_rec->pushedBytes.fetch_add(pushed, std::memory_order_relaxed);
            if (pushed < std::size_t(len))
                m_rec->droppedBytes.fetch_add(std::size_t(len) - pushed, std::memory_order_relaxed);
        }
        measure(data, len, paused);
        return len;
    }

private:
    float sampleValue(const char* p) const {
        switch (m_rec->format.sampleFormat()) {
            case QAudioFormat::Int16: {
                std::int16_t v;
                std::memcpy(&v, p, sizeof v);
                return std::abs(float(v)) / 32768.0f;
            }
            case QAudioFormat::Int32: {
                std::int32_t v;
                std::memcpy(&v, p, sizeof v);
                return float(std::abs(double(v)) / 2147483648.0);
            }
            case QAudioFormat::Float: {
                float v;
                std::memcpy(&v, p, sizeof v);
                return std::min(1.0f, std::abs(v));
            }
            case QAudioFormat::UInt8:
                return std::abs(float(static_cast<unsigned char>(*p)) - 128.0f) / 128.0f;
            default:
                return 0.0f;
        }
    }

    void measure(const char* data, qint64 len, bool paused) {
        const qint64 frameBytes = qint64(m_channels) * m_bytesPerSample;
        const qint64 frames = len / frameBytes;
        for (qint64 i = 0; i < frames; ++i) {
            const char* frame = data + i * frameBytes;
            const float left = sampleValue(frame);
            const float right = m_channels > 1 ? sampleValue(frame + m_bytesPerSample) : left;
            m_peak[0] = std::max(m_peak[0], left);
            m_peak[1] = std::max(m_peak[1], right);
            if (++m_frames >= m_framesPerUpdate) {
                // Nothing is being recorded while paused, so the meters fall to zero.
                m_engine->publishPeak(0, paused ? 0.0f : m_peak[0]);
                m_engine->publishPeak(1, paused ? 0.0f : m_peak[1]);
                m_peak[0] = m_peak[1] = 0.0f;
                m_frames = 0;
            }
        }
    }

    QtAudioEngine* m_engine;
    QtAudioEngine::Recording* m_rec;
    int m_channels = 2;
    int m_bytesPerSample = 2;
    int m_framesPerUpdate = 2205;
    int m_frames = 0;
    float m_peak[2] = {0.0f, 0.0f};
};

namespace {

// Owns the Qt audio source; lives on the capture thread, whose event loop drives the source.
class CaptureWorker : public QObject {
public:
    CaptureWorker(QtAudioEngine* engine, QtAudioEngine::Recording* rec)
        : m_engine(engine), m_rec(rec) {}

    bool start(const QAudioDevice& device, QString* error) {
        m_sink = new CaptureSink(m_engine, m_rec);
        m_sink->setParent(this);
        m_sink->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        m_source = new QAudioSource(device, m_rec->format, this);
        connect(m_source, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
            if (m_stopping || state != QAudio::StoppedState) return;
            const QAudio::Error err = m_source->error();
            if (err == QAudio::NoError) return;
            m_rec->raiseFault(EngineErrorCode::DeviceLost,
                              QStringLiteral("Recording from \"%1\" ended: %2")
                                  .arg(m_rec->deviceName, audioErrorText(err)));
        });
        m_source->start(m_sink);
        if (m_source->error() != QAudio::NoError || m_source->state() == QAudio::StoppedState) {
            if (error)
                *error = QStringLiteral("Cannot record from \"%1\": %2")
                             .arg(m_rec->deviceName, audioErrorText(m_source->error()));
            stop();
            return false;
        }
        return true;
    }

    void stop() {
        m_stopping = true;
        if (m_source) {
            m_source->stop();
            delete m_source;
            m_source = nullptr;
        }
        if (m_sink) {
            m_sink->close();
            delete m_sink;
            m_sink = nullptr;
        }
    }

private:
    QtAudioEngine* m_engine;
    QtAudioEngine::Recording* m_rec;
    QAudioSource* m_source = nullptr;
    CaptureSink* m_sink = nullptr;
    bool m_stopping = false;
};

// Hands decoded audio to the Qt audio sink, which pulls it on the playback thread.
class DecoderDevice : public QIODevice {
public:
    explicit DecoderDevice(std::unique_ptr<PlaybackDecoder> decoder)
        : m_decoder(std::move(decoder)) {}

    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_decoder->atEnd(); }
    qint64 bytesAvailable() const override {
        return (m_decoder->atEnd() ? 0 : 1 << 16) + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override { return m_decoder->read(data, maxSize); }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::unique_ptr<PlaybackDecoder> m_decoder;
};

}  // namespace

struct QtAudioEngine::Playback {
    quint64 id = 0;
    QThread thread;
    QObject* worker = nullptr;
};

namespace {

// Owns the Qt audio sink; lives on the playback thread.
class PlaybackWorker : public QObject {
public:
    PlaybackWorker(QtAudioEngine* engine, quint64 id,
                   std::function<void(QtAudioEngine*, quint64, bool, QString)> ended)
        : m_engine(engine), m_id(id), m_ended(std::move(ended)) {}

    bool start(const QAudioDevice& output, std::unique_ptr<PlaybackDecoder> decoder,
               QString* error) {
        const QString name = decoder->path();
        m_device = new DecoderDevice(std::move(decoder));
        m_device->setParent(this);
        m_device->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        m_sink = new QAudioSink(output, recordingFormat(), this);
        m_endTimer = new QTimer(this);
        m_endTimer->setSingleShot(true);
        connect(m_endTimer, &QTimer::timeout, this,
                [this] { finish(!m_failure.isEmpty(), m_failure); });
        connect(m_sink, &QAudioSink::stateChanged, this, [this, name](QAudio::State state) {
            if (m_done) return;
            if (state == QAudio::IdleState && m_device->atEnd()) {
                // The sink has taken the last bytes; let what it still buffers play out.
                const qint64 buffered =
                    std::max<qint64>(0, m_sink->bufferSize() - m_sink->bytesFree());
                const int ms =
                    int(buffered * 1000 /
                        (PlaybackDecoder::kSampleRate * PlaybackDecoder::kBytesPerFrame));
                m_endTimer->start(ms + 150);
            } else if (state == QAudio::StoppedState && m_sink->error() != QAudio::NoError) {
                // Not from inside the sink's own signal: finishing deletes the sink.
                m_failure = QStringLiteral("Playing \"%1\" failed: %2")
                                .arg(name, audioErrorText(m_sink->error()));
                m_endTimer->start(0);
            }
        });
        m_sink->start(m_device);
        if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
            if (error)
                *error = QStringLiteral("Cannot play \"%1\": %2")
                             .arg(name, audioErrorText(m_sink->error()));
            stop();
            return false;
        }
        return true;
    }

    void stop() {
        m_done = true;
        if (m_endTimer) m_endTimer->stop();
        if (m_sink) {
            m_sink->stop();
            delete m_sink;
            m_sink = nullptr;
        }
        if (m_device) {
            m_device->close();
            delete m_device;
            m_device = nullptr;
        }
    }

    void suspend() {
        if (m_sink) m_sink->suspend();
    }
    void resume() {
        if (m_sink) m_sink->resume();
    }
    bool suspended() const { return m_sink && m_sink->state() == QAudio::SuspendedState; }

private:
    void finish(bool failed, const QString& text) {
        if (m_done) return;
        stop();
        m_ended(m_engine, m_id, failed, text);
    }

    QtAudioEngine* m_engine;
    quint64 m_id;
    std::function<void(QtAudioEngine*, quint64, bool, QString)> m_ended;
    DecoderDevice* m_device = nullptr;
    QAudioSink* m_sink = nullptr;
    QTimer* m_endTimer = nullptr;
    QString m_failure;
    bool m_done = false;
};

// Runs `fn` on the thread that owns `target` and waits for it.
template <typename Fn>
void runOn(QObject* target, Fn&& fn) {
    if (target->thread() == QThread::currentThread())
        fn();
    else
        QMetaObject::invokeMethod(target, std::forward<Fn>(fn), Qt::BlockingQueuedConnection);
}

}  // namespace

QtAudioEngine::QtAudioEngine(QObject* parent) : AudioEngine(parent) {
    m_devices = new QMediaDevices(this);
    connect(m_devices, &QMediaDevices::audioInputsChanged, this, &QtAudioEngine::onInputsChanged);
    // Qt 6.4's PulseAudio backend updates its device list but never emits audioInputsChanged, and
    // PulseAudio quietly moves a stream whose source vanished onto another one: only looking at
    // the list tells that the chosen input has gone.
    m_devicePoll = new QTimer(this);
    m_devicePoll->setInterval(kDevicePollMs);
    connect(m_devicePoll, &QTimer::timeout, this, &QtAudioEngine::onInputsChanged);
}

QtAudioEngine::~QtAudioEngine() {
    QString ignored;
    endRecording(&ignored);
    endPlayback();
}

// ---- devices ----

int QtAudioEngine::EnumerateInputs() {
    return int(QMediaDevices::audioInputs().size());
}

bool QtAudioEngine::GetInputInfo(int index, InputDeviceInfo* info) {
    const auto inputs = QMediaDevices::audioInputs();
    if (index < 0 || index >= inputs.size())
        return fail(QStringLiteral("There is no input device number %1 (%2 listed)")
                        .arg(index)
                        .arg(inputs.size()));
    if (!info) return fail(QStringLiteral("No device record was given"));
    info->deviceName = inputs.at(index).description();
    return succeed();
}

bool QtAudioEngine::SelectInput(int index) {
    const int count = EnumerateInputs();
    if (index < 0 || index >= count) {
        m_selectedInput = -1;
        return fail(
            QStringLiteral("There is no input device number %1 (%2 listed)").arg(index).arg(count));
    }
    m_selectedInput = index;
    return succeed();
}

// ---- sources ----

bool QtAudioEngine::OpenSource(const QString& name, libZPlay::TStreamFormat) {
    if (!name.startsWith(QLatin1String(kWaveInPrefix)))
        return fail(QStringLiteral("Unknown source \"%1\": only wavein:// sources can be opened")
                        .arg(name));
    // Opening a source replaces whatever was open, as with a file.
    QString ignored;
    endRecording(&ignored);
    endPlayback();
    m_decoder.reset();
    m_playPath.clear();
    m_mode = Mode::None;

    const auto inputs = QMediaDevices::audioInputs();
    if (m_selectedInput < 0 || m_selectedInput >= inputs.size())
        return fail(inputs.isEmpty() ? QStringLiteral("There is no audio input device")
                                     : QStringLiteral("No input device is selected"));
    m_inputDevice = inputs.at(m_selectedInput);
    m_mode = Mode::Input;
    return succeed();
}

bool QtAudioEngine::OpenSourceW(const QString& path, libZPlay::TStreamFormat) {
    QString ignored;
    endRecording(&ignored);
    endPlayback();
    m_decoder.reset();
    m_playPath.clear();
    m_mode = Mode::None;

    QString error;
    auto decoder = PlaybackDecoder::open(path, &error);
    if (!decoder) return fail(error);
    m_decoder = std::move(decoder);
    m_playPath = path;
    m_mode = Mode::File;
    return succeed();
}

bool QtAudioEngine::Close() {
    QString error;
    const bool ok = endRecording(&error);
    endPlayback();
    m_decoder.reset();
    m_playPath.clear();
    m_outputPath.clear();
    m_mode = Mode::None;
    return ok ? succeed() : fail(error);
}

bool QtAudioEngine::SetOutputFile(const QString& path, libZPlay::TStreamFormat format, int) {
    if (!isRecordingCode(format))
        return fail(QStringLiteral("Unknown recording format code %1").arg(int(format)));
    if (path.isEmpty()) return fail(QStringLiteral("No output file name was given"));
    // A new file while recording ends the running recording first: its file is complete.
    QString ignored;
    endRecording(&ignored);
    m_outputPath = path;
    m_outputFormat = format;
    return succeed();
}

// ---- flow ----

bool QtAudioEngine::Play() {
    if (m_recording) {
        m_recording->paused.store(false);
        return succeed();
    }
    if (m_playback) {
        Resume();
        return succeed();
    }

    if (m_mode == Mode::File) {
        if (!m_decoder) {
            // Played before and stopped: start again from the beginning.
            QString error;
            m_decoder = PlaybackDecoder::open(m_playPath, &error);
            if (!m_decoder) return fail(error);
        }
        auto pb = std::make_unique<Playback>();
        pb->id = m_nextId++;
        auto ended = [](QtAudioEngine* engine, quint64 id, bool failed, QString text) {
            QMetaObject::invokeMethod(
                engine, [engine, id, failed, text] { engine->onPlaybackEnded(id, failed, text); },
                Qt::QueuedConnection);
        };
        auto* worker = new PlaybackWorker(this, pb->id, ended);
        pb->worker = worker;
        worker->moveToThread(&pb->thread);
        pb->thread.setObjectName(QStringLiteral("vospa-playback"));
        pb->thread.start(QThread::HighPriority);
        const QAudioDevice output = QMediaDevices::defaultAudioOutput();
        bool ok = false;
        QString error;
        if (output.isNull()) {
            error = QStringLiteral("There is no audio output device");
        } else {
            std::unique_ptr<PlaybackDecoder> decoder = std::move(m_decoder);
            runOn(worker, [&] { ok = worker->start(output, std::move(decoder), &error); });
        }
        m_playback = std::move(pb);
        if (!ok) {
            endPlayback();
            return fail(error);
        }
        return succeed();
    }

    if (m_mode != Mode::Input) return fail(QStringLiteral("No source is open"));
    if (m_outputPath.isEmpty()) return fail(QStringLiteral("No output file is set"));
    if (!deviceListed(m_inputDevice))
        return fail(QStringLiteral("The input device \"%1\" is no longer available")
                        .arg(m_inputDevice.description()));

    auto rec = std::make_unique<Recording>();
    rec->id = m_nextId++;
    rec->path = m_outputPath;
    rec->deviceName = m_inputDevice.description();
    // Ask for the recording format; a device that refuses it delivers its own, converted later.
    rec->format = recordingFormat();
    if (!m_inputDevice.isFormatSupported(rec->format))
        rec->format = m_inputDevice.preferredFormat();
    QString error;
    if (!rec->format.isValid() || !rec->converter.setInputFormat(rec->format, &error))
        return fail(QStringLiteral("Cannot record from \"%1\": %2")
                        .arg(rec->deviceName,
                             error.isEmpty() ? QStringLiteral("no usable audio format") : error));

    rec->writer = AudioFileWriter::create(m_outputPath, m_outputFormat, &error);
    if (!rec->writer)
        return fail(error.isEmpty() ? QStringLiteral("Cannot create \"%1\"").arg(m_outputPath)
                                    : error);

    rec->lastDataMs.store(nowMs());
    auto* worker = new CaptureWorker(this, rec.get());
    rec->worker = worker;
    worker->moveToThread(&rec->captureThread);
    rec->captureThread.setObjectName(QStringLiteral("vospa-capture"));
    rec->captureThread.start(QThread::TimeCriticalPriority);
    bool ok = false;
    const QAudioDevice device = m_inputDevice;
    runOn(worker, [&] { ok = worker->start(device, &error); });
    if (!ok) {
        rec->captureThread.quit();
        rec->captureThread.wait();
        delete worker;
        rec->writer->finish();
        rec->writer.reset();
        QFile::remove(rec->path);
        return fail(error);
    }
    rec->encoder = std::thread(&QtAudioEngine::encoderMain, this, rec.get());
    m_recording = std::move(rec);
    m_devicePoll->start();
    // Each recording names its own file: a second Play without SetOutputFile must not
    // overwrite this one.
    m_outputPath.clear();
    return succeed();
}

bool QtAudioEngine::Stop() {
    if (m_recording) {
        QString error;
        return endRecording(&error) ? succeed() : fail(error);
    }
    if (m_playback) {
        endPlayback();
        // The next Play starts the file from its beginning.
        m_decoder.reset();
    }
    return succeed();
}

bool QtAudioEngine::Pause() {
    if (m_recording) {
        m_recording->paused.store(true);
        return succeed();
    }
    if (m_playback) {
        auto* worker = static_cast<PlaybackWorker*>(m_playback->worker);
        runOn(worker, [worker] { worker->suspend(); });
        return succeed();
    }
    return fail(QStringLiteral("Nothing is playing or recording"));
}

bool QtAudioEngine::Resume() {
    if (m_recording) {
        m_recording->paused.store(false);
        return succeed();
    }
    if (m_playback) {
        auto* worker = static_cast<PlaybackWorker*>(m_playback->worker);
        runOn(worker, [worker] { worker->resume(); });
        return succeed();
    }
    return fail(QStringLiteral("Nothing is playing or recording"));
}

bool QtAudioEngine::isPaused() const {
    if (m_recording) return m_recording->paused.load();
    if (m_playback) {
        auto* worker = static_cast<PlaybackWorker*>(m_playback->worker);
        bool suspended = false;
        runOn(worker, [&] { suspended = worker->suspended(); });
        return suspended;
    }
    return false;
}

// ---- endings ----

// Stops capture, lets the encoder drain the ring and finish the file, and forgets the recording.
// False with *error when the file could not be written completely.
bool QtAudioEngine::endRecording(QString* error) {
    if (!m_recording) return true;
    std::unique_ptr<Recording> rec = std::move(m_recording);
    m_devicePoll->stop();
    auto* worker = static_cast<CaptureWorker*>(rec->worker);
    runOn(worker, [worker] { worker->stop(); });
    rec->captureThread.quit();
    rec->captureThread.wait();
    delete worker;
    rec->worker = nullptr;

    rec->stopRequested.store(true, std::memory_order_release);
    if (rec->encoder.joinable()) rec->encoder.join();
    setPeak(0, 0.0f);
    setPeak(1, 0.0f);

    if (rec->faultCode.load(std::memory_order_acquire) == int(EngineErrorCode::WriteFailed)) {
        *error = rec->faultText;
        return false;
    }
    if (!rec->finishError.isEmpty()) {
        *error = rec->finishError;
        return false;
    }
    return true;
}

void QtAudioEngine::endPlayback() {
    if (!m_playback) return;
    std::unique_ptr<Playback> pb = std::move(m_playback);
    auto* worker = static_cast<PlaybackWorker*>(pb->worker);
    runOn(worker, [worker] { worker->stop(); });
    pb->thread.quit();
    pb->thread.wait();
    delete worker;
}

void QtAudioEngine::onRecordingEnded(quint64 id) {
    if (!m_recording || m_recording->id != id) return;  // already stopped by the owner
    const int code = m_recording->faultCode.load(std::memory_order_acquire);
    QString text = m_recording->faultText;
    QString finishError;
    endRecording(&finishError);
    if (!finishError.isEmpty() && finishError != text) text += QStringLiteral("; ") + finishError;
    emit engineError(code ? code : int(EngineErrorCode::Other), text);
}

void QtAudioEngine::onPlaybackEnded(quint64 id, bool failed, const QString& text) {
    if (!m_playback || m_playback->id != id) return;
    endPlayback();
    m_decoder.reset();
    if (failed) emit engineError(int(EngineErrorCode::PlaybackFailed), text);
}

void QtAudioEngine::onInputsChanged() {
    if (!m_recording) return;
    if (deviceListed(m_inputDevice)) {
        // Everything delivered up to now came from this input.
        m_recording->pushedWhenLastListed =
            m_recording->pushedBytes.load(std::memory_order_relaxed);
        return;
    }
    m_recording->keepBytes.store(m_recording->pushedWhenLastListed, std::memory_order_relaxed);
    m_recording->raiseFault(
        EngineErrorCode::DeviceLost,
        QStringLiteral("The input device \"%1\" was removed").arg(m_recording->deviceName));
}

// ---- encoder thread ----

void QtAudioEngine::encoderMain(QtAudioEngine* engine, Recording* rec) {
    AudioFileWriter& writer = *rec->writer;
    const int frameBytes = std::max(1, rec->converter.inputBytesPerFrame());
    // About 100 ms per pass at the recording format.
    std::vector<char> chunk(std::size_t(frameBytes) * 4410);
    std::int64_t lastFlush = nowMs();
    std::uint64_t consumed = 0;

    auto writeFailed = [&] {
        rec->raiseFault(
            EngineErrorCode::WriteFailed,
            QStringLiteral("Writing \"%1\" failed: %2").arg(rec->path, writer.errorString()));
    };

    for (;;) {
        // Read the stop request before the fill level: once capture has stopped, everything it
        // delivered is then visible in the ring.
        const bool stopping = rec->stopRequested.load(std::memory_order_acquire);
        const int fault = rec->faultCode.load(std::memory_order_acquire);
        if (fault == int(EngineErrorCode::WriteFailed)) break;

        std::size_t available = rec->ring.available();
        if (fault) {
            // The fault's code was published after keepBytes, so the limit is current here.
            const std::uint64_t keep = rec->keepBytes.load(std::memory_order_relaxed);
            available =
                std::size_t(std::min<std::uint64_t>(available, keep - std::min(keep, consumed)));
        }
        if (available >= std::size_t(frameBytes)) {
            std::size_t want = std::min(available, chunk.size());
            want -= want % std::size_t(frameBytes);
            rec->ring.pop(chunk.data(), want);
            consumed += want;
            const std::int16_t* out = nullptr;
            std::int64_t frames = 0;
            if (!rec->converter.convert(chunk.data(), std::int64_t(want / frameBytes), &out,
                                        &frames)) {
                rec->raiseFault(EngineErrorCode::WriteFailed,
                                QStringLiteral("Converting the input audio failed"));
                break;
            }
            if (frames > 0 && !writer.write(out, frames)) {
                writeFailed();
                break;
            }
        } else if (stopping || fault) {
            break;
        } else {
            if (nowMs() - rec->lastDataMs.load(std::memory_order_relaxed) > kNoDataTimeoutMs) {
                rec->raiseFault(EngineErrorCode::DeviceLost,
                                QStringLiteral("The input device \"%1\" stopped delivering audio")
                                    .arg(rec->deviceName));
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }

        if (nowMs() - lastFlush >= kFlushIntervalMs) {
            lastFlush = nowMs();
            if (!writer.flushToDisk()) {
                writeFailed();
                break;
            }
        }
    }

    if (rec->faultCode.load(std::memory_order_acquire) != int(EngineErrorCode::WriteFailed)) {
        const std::int16_t* out = nullptr;
        std::int64_t frames = 0;
        if (rec->converter.drain(&out, &frames) && frames > 0 && !writer.write(out, frames))
            writeFailed();
    }
    // Finish whatever happened: after a failure the file keeps as much as could be written.
    if (!writer.finish() && rec->finishError.isEmpty())
        rec->finishError =
            QStringLiteral("Finishing \"%1\" failed: %2").arg(rec->path, writer.errorString());

    if (!rec->stopRequested.load(std::memory_order_acquire)) {
        // The recording ended by itself: tell the owner on its own thread.
        const quint64 id = rec->id;
        QMetaObject::invokeMethod(
            engine, [engine, id] { engine->onRecordingEnded(id); }, Qt::QueuedConnection);
    }
}

std::unique_ptr<AudioEngine> CreateEngine(QObject* parent) {
    return std::make_unique<QtAudioEngine>(parent);
}
