/*
 * Plays a decoded recording on a Qt audio output. startPlayback builds a SinkOutput, whose
 * QAudioSink pulls bytes from a DecoderDevice that wraps the decoder. The sink's state changes
 * drive the end. Going idle at the decoder's end waits out the sink's buffer on a single-shot
 * timer. A stop with an error is recorded and finished on the next timer tick. finish tears
 * everything down and calls the ended callback with a failure flag and the reason, and a stop()
 * from the owner beforehand keeps that callback from ever running.
 */
#include "AudioErrors.h"
#include "PlaybackDecoder.h"
#include "QtAudioParts.h"
#include "RecordingFormats.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>

// Holds a chosen output; defaultOutput hands it out as a shared const object, and startPlayback
// plays on the device inside it.
class QtOutputDevice {
public:
    explicit QtOutputDevice(const QAudioDevice& device) : device(device) {}
    const QAudioDevice device;
};

namespace {

// Hands decoded audio to the Qt audio sink, which pulls it on the playback thread.
class DecoderDevice : public QIODevice {
public:
    explicit DecoderDevice(std::unique_ptr<PlaybackDecoder> decoder)
        : m_decoder(std::move(decoder)) {}

    bool isSequential() const override { return true; }
    // While the decoder has more, it claims 65536 bytes ready on top of QIODevice's own buffer, so
    // the sink keeps reading. At the end, only that buffer counts.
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

// Owns the Qt audio sink; lives on the playback thread.
class SinkOutput : public QObject, public QtPlaybackOutput {
public:
    explicit SinkOutput(std::function<void(bool, const QString&)> ended)
        : m_ended(std::move(ended)) {}
    ~SinkOutput() override { stop(); }

    bool start(const QAudioDevice& output, std::unique_ptr<PlaybackDecoder> decoder,
               QString* error) {
        // Read before the decoder is moved into the device; it names the file in a failure
        // message.
        const QString name = decoder->path();
        m_device = new DecoderDevice(std::move(decoder));
        // Parented like the sink and the timer, while stop() still deletes the device and the sink
        // itself, in a fixed order.
        m_device->setParent(this);
        m_device->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        // The sink always plays in the recording format, the same one the end-timer arithmetic
        // below assumes for the decoder's bytes.
        m_sink = new QAudioSink(output, qtaudio::toQt(formats::recordingAudioFormat()), this);
        m_endTimer = new QTimer(this);
        m_endTimer->setSingleShot(true);
        connect(m_endTimer, &QTimer::timeout, this, [this] { finish(); });
        connect(m_sink, &QAudioSink::stateChanged, this, [this, name](QAudio::State state) {
            // After stop or finish, any later state change from the sink is ignored.
            if (m_done) return;
            if (state == QAudio::IdleState && m_device->atEnd()) {
                // The sink has taken the last bytes; let what it still buffers play out.
                const qint64 buffered =
                    std::max<qint64>(0, m_sink->bufferSize() - m_sink->bytesFree());
                // Queued bytes become milliseconds at the recording rate. If the buffer holds
                // exactly one second of frames, this gives 1000 ms and the timer fires after 1150
                // ms, with 150 ms as margin. std::max keeps a negative difference at 0.
                const int ms =
                    int(buffered * 1000 / (formats::kSampleRate * formats::kBytesPerFrame));
                m_endTimer->start(ms + 150);
            } else if (state == QAudio::StoppedState && m_sink->error() != QAudio::NoError) {
                // Not from inside the sink's own signal: finishing deletes the sink.
                m_failure =
                    QCoreApplication::translate("PreviewSession", "Playing \"%1\" failed: %2")
                        .arg(name, audioErrorText(m_sink->error()));
                m_endTimer->start(0);
            }
        });
        m_sink->start(m_device);
        // As on the capture side, a failed start shows as an error or as an immediate
        // StoppedState. stop() then removes what was built, and startPlayback returns null.
        if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
            if (error)
                *error = QCoreApplication::translate("PreviewSession",
                                                     "The sound output could not start: %1")
                             .arg(audioErrorText(m_sink->error()));
            stop();
            return false;
        }
        return true;
    }

    void stop() override {
        // Set first, so that any state change the sink emits while stopping neither arms the end
        // timer nor leads to finish.
        m_done = true;
        if (m_endTimer) m_endTimer->stop();
        // The sink goes before the device it reads from.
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

    void suspend() override {
        if (m_sink && !m_done) m_sink->suspend();
    }
    void resume() override {
        if (m_sink && !m_done) m_sink->resume();
    }

private:
    // Reached only from the end timer, and it acts at most once, because stop() sets m_done. An
    // empty m_failure means a normal end.
    void finish() {
        if (m_done) return;
        stop();
        if (!m_failure.isEmpty()) qCWarning(lcQtAudio).noquote() << m_failure;
        m_ended(!m_failure.isEmpty(), m_failure);
    }

    std::function<void(bool, const QString&)> m_ended;
    DecoderDevice* m_device = nullptr;
    QAudioSink* m_sink = nullptr;
    QTimer* m_endTimer = nullptr;
    QString m_failure;
    bool m_done = false;
};

}  // namespace

namespace qtaudio {

std::shared_ptr<const QtOutputDevice> defaultOutput(QString* description) {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    // With no default output, the result is null and description is left untouched.
    if (device.isNull()) return nullptr;
    if (description) *description = device.description();
    return std::make_shared<const QtOutputDevice>(device);
}

std::unique_ptr<QtPlaybackOutput> startPlayback(
    const QtOutputDevice& device, std::unique_ptr<PlaybackDecoder> decoder,
    std::function<void(bool failed, const QString& why)> ended, QString* error) {
    // On a failed start the output, already stopped, is destroyed when this returns; error holds
    // the reason, if it was given.
    auto output = std::make_unique<SinkOutput>(std::move(ended));
    if (!output->start(device.device, std::move(decoder), error)) return nullptr;
    return output;
}

}  // namespace qtaudio
