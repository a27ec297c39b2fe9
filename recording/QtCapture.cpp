/*
 * Captures audio from Qt Multimedia inputs that are named by id strings. The backend lists the
 * inputs, passes device-list changes on as inputsChanged, picks a format for each device and hands
 * out capture sources. A source's start() looks the device up again, then runs a dedicated thread
 * that creates a QAudioSource writing into a ForwardingDevice, which hands every block to the data
 * callback. Errors the running source reports go to the fault callback from that thread, and the
 * owner ends capture with stop().
 */
#include "QtCapture.h"

#include "HandshakeThread.h"
#include "RecordingFormats.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>

#include <algorithm>

namespace {

// Re-reads the current input list on every call, so a device unplugged since it was listed is not
// found. The id is compared as the UTF-8 bytes that inputs() made it from, and no match gives a
// null QAudioDevice.
QAudioDevice inputById(const QString& id) {
    const QByteArray raw = id.toUtf8();
    const auto inputs = QMediaDevices::audioInputs();
    const auto it = std::find_if(inputs.begin(), inputs.end(),
                                 [&](const QAudioDevice& d) { return d.id() == raw; });
    return it == inputs.end() ? QAudioDevice() : *it;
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

// What Qt's audio source writes into, on the capture thread: it hands the bytes on as they come.
class ForwardingDevice : public QIODevice {
public:
    explicit ForwardingDevice(const CaptureSource::DataCallback& onData) : m_onData(onData) {}
    bool isSequential() const override { return true; }

protected:
    // Write-only device: reads are refused with -1, and writeData counts every byte as written
    // because the callback takes all of it.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
        if (len > 0) m_onData(data, std::size_t(len));
        return len;
    }

private:
    // A reference to the capture thread's own callback member, which outlives the device built
    // inside runOwned.
    const CaptureSource::DataCallback& m_onData;
};

// The capture thread. Everything Qt's audio source touches is made, run and destroyed here; the
// owner only learns how the start went and asks the thread to quit.
class QtCaptureThread : public HandshakeThread {
public:
    // Time-critical priority, so the audio source's writes are not held up behind other threads.
    QtCaptureThread(QAudioDevice device, QAudioFormat format, CaptureSource::DataCallback onData,
                    CaptureSource::FaultCallback onFault)
        : HandshakeThread(QThread::TimeCriticalPriority),
          m_device(std::move(device)),
          m_format(format),
          m_onData(std::move(onData)),
          m_onFault(std::move(onFault)) {
        setObjectName(QStringLiteral("vospa-capture"));
    }

protected:
    void runOwned() override {
        // Set once the thread itself is stopping the source, so the stateChanged handler reports
        // no fault for the StoppedState that source.stop() causes.
        bool stopping = false;
        {
            ForwardingDevice sink(m_onData);
            sink.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
            // Declared after the sink, so it is destroyed first and never writes into a destroyed
            // sink. The inner block ends both before runOwned returns.
            QAudioSource source(m_device, m_format);
            QObject::connect(&source, &QAudioSource::stateChanged, &source,
                             [this, &source, &stopping](QAudio::State state) {
                                 if (stopping || state != QAudio::StoppedState) return;
                                 const QAudio::Error err = source.error();
                                 if (err == QAudio::NoError) return;
                                 stopping = true;
                                 m_onFault(audioErrorText(err));
                             });
            source.start(&sink);
            // A start that failed at once goes to the owner as the handshake's reason.
            if (source.error() != QAudio::NoError || source.state() == QAudio::StoppedState) {
                stopping = true;
                const QString reason = audioErrorText(source.error());
                source.stop();
                reportStart(reason);
            } else {
                reportStart(QString());
                // Runs this thread's event loop, where the source's state changes are delivered,
                // until the owner asks the thread to quit.
                exec();
                stopping = true;
                source.stop();
            }
            sink.close();
        }
    }

private:
    const QAudioDevice m_device;
    const QAudioFormat m_format;
    const CaptureSource::DataCallback m_onData;
    const CaptureSource::FaultCallback m_onFault;
};

class QtCaptureSource : public CaptureSource {
public:
    ~QtCaptureSource() override { stop(); }

    bool start(const QString& deviceId, const QAudioFormat& format, DataCallback onData,
               FaultCallback onFault, QString* error) override {
        const QAudioDevice device = inputById(deviceId);
        if (device.isNull()) {
            if (error) *error = QStringLiteral("the device is no longer available");
            return false;
        }
        auto thread = std::make_unique<QtCaptureThread>(device, format, std::move(onData),
                                                        std::move(onFault));
        if (!thread->begin(error)) return false;
        m_thread = std::move(thread);
        return true;
    }

    void stop() override {
        // With no thread this only resets an empty pointer, so a second call, as from the
        // destructor after stop(), does nothing more.
        if (m_thread) m_thread->end();
        m_thread.reset();
    }

private:
    std::unique_ptr<QtCaptureThread> m_thread;
};

}  // namespace

// The QMediaDevices is a child of the backend and is deleted with it.
QtCaptureBackend::QtCaptureBackend(QObject* parent) : CaptureBackend(parent) {
    m_devices = new QMediaDevices(this);
    connect(m_devices, &QMediaDevices::audioInputsChanged, this, &CaptureBackend::inputsChanged);
}

QtCaptureBackend::~QtCaptureBackend() = default;

QList<CaptureDevice> QtCaptureBackend::inputs() {
    QList<CaptureDevice> out;
    for (const QAudioDevice& d : QMediaDevices::audioInputs())
        out.append({QString::fromUtf8(d.id()), d.description(), d.isDefault(), false});
    return out;
}

// Asks for the recording rate and channel count as signed 16-bit. A device that cannot deliver
// that gives its preferred format instead; an unknown id still gets the wanted format, and start()
// then fails on the missing device.
QAudioFormat QtCaptureBackend::captureFormat(const QString& deviceId) {
    QAudioFormat wanted;
    wanted.setSampleRate(formats::kSampleRate);
    wanted.setChannelCount(formats::kChannels);
    wanted.setSampleFormat(QAudioFormat::Int16);
    const QAudioDevice device = inputById(deviceId);
    if (device.isNull() || device.isFormatSupported(wanted)) return wanted;
    return device.preferredFormat();
}

std::unique_ptr<CaptureSource> QtCaptureBackend::createSource() {
    return std::make_unique<QtCaptureSource>();
}
