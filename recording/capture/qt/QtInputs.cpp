#include "QtCapture.h"

#include "AudioErrors.h"
#include "OwnedThread.h"
#include "QtAudioExit.h"
#include "RecordingFormats.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>

#include <algorithm>

namespace {

QAudioDevice inputById(const QString& id) {
    const QByteArray raw = id.toUtf8();
    const auto inputs = QMediaDevices::audioInputs();
    const auto it = std::find_if(inputs.begin(), inputs.end(),
                                 [&](const QAudioDevice& d) { return d.id() == raw; });
    return it == inputs.end() ? QAudioDevice() : *it;
}

// What Qt's audio source writes into, on the capture thread: it hands the bytes on as they come.
class ForwardingDevice : public QIODevice {
public:
    explicit ForwardingDevice(const CaptureSource::DataCallback& onData) : m_onData(onData) {}
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
        if (len > 0) m_onData(data, std::size_t(len));
        return len;
    }

private:
    const CaptureSource::DataCallback& m_onData;
};

// The capture thread's body. Everything Qt's audio source touches is made, run and destroyed on
// that thread; the owner only learns how the start went and asks the thread to end.
void runCapture(OwnedThread& thread, const QAudioDevice& device, const QAudioFormat& format,
                const CaptureSource::DataCallback& onData,
                const CaptureSource::FaultCallback& onFault) {
    bool stopping = false;
    ForwardingDevice sink(onData);
    sink.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    QAudioSource source(device, format);
    QObject::connect(&source, &QAudioSource::stateChanged, &source,
                     [&onFault, &source, &stopping](QAudio::State state) {
                         if (stopping || state != QAudio::StoppedState) return;
                         const QAudio::Error err = source.error();
                         if (err == QAudio::NoError) return;
                         stopping = true;
                         onFault(audioErrorText(err));
                     });
    source.start(&sink);
    if (source.error() != QAudio::NoError || source.state() == QAudio::StoppedState) {
        stopping = true;
        const QString reason = audioErrorText(source.error());
        source.stop();
        thread.reportStart(reason);
    } else {
        thread.reportStart();
        thread.runEventLoop();
        stopping = true;
        source.stop();
    }
    sink.close();
}

class QtCaptureSource : public CaptureSource {
public:
    ~QtCaptureSource() override { stop(); }

    bool start(const QString& deviceId, const QAudioFormat& format, DataCallback onData,
               FaultCallback onFault, QString* error) override {
        const QAudioDevice device = inputById(deviceId);
        if (device.isNull()) {
            if (error)
                *error =
                    QCoreApplication::translate("QtCapture", "the device is no longer available");
            return false;
        }
        auto thread = std::make_unique<OwnedThread>(
            QStringLiteral("vospa-capture"), QThread::TimeCriticalPriority,
            [device, format, onData = std::move(onData), onFault = std::move(onFault)](
                OwnedThread& self) { runCapture(self, device, format, onData, onFault); });
        if (!thread->begin(error)) return false;
        m_thread = std::move(thread);
        return true;
    }

    void stop() override {
        if (m_thread) m_thread->end();
        m_thread.reset();
    }

private:
    std::unique_ptr<OwnedThread> m_thread;
};

}  // namespace

QtCaptureBackend::QtCaptureBackend(QObject* parent) : CaptureBackend(parent) {
    QtAudioExit::noteClientUsed();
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

QAudioFormat QtCaptureBackend::captureFormat(const QString& deviceId) {
    const QAudioFormat wanted = formats::recordingAudioFormat();
    const QAudioDevice device = inputById(deviceId);
    if (device.isNull() || device.isFormatSupported(wanted)) return wanted;
    return device.preferredFormat();
}

std::unique_ptr<CaptureSource> QtCaptureBackend::createSource() {
    return std::make_unique<QtCaptureSource>();
}
