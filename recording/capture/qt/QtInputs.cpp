/*
 * Lists Qt Multimedia's audio inputs and records from one of them. The list reports inputs by
 * their Qt id, calls the given callback when Qt's list changes, and picks a capture format that
 * the device accepts. A capture source runs a thread of its own at time-critical priority. On that
 * thread runCapture builds a QAudioSource that writes into a ForwardingDevice, which passes each
 * block to the data callback, and a device error after start reaches the fault callback once.
 * Stopping ends that thread, and the destructor stops it too.
 */
#include "AudioErrors.h"
#include "OwnedThread.h"
#include "QtAudioParts.h"
#include "RecordingFormats.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>

#include <algorithm>

namespace {

// Ids are compared as UTF-8 bytes, the form QAudioDevice::id() gives; an id no longer in the list
// yields a null device, which the callers treat as gone.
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
    // Write-only: any read fails.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
        // An empty write reaches no callback, and the full length is always returned, so the
        // source sees every block as taken.
        if (len > 0) m_onData(data, std::size_t(len));
        return len;
    }

private:
    // A reference to the callback that runCapture was given, so it stays alive for as long as that
    // call, and with it this device, exists.
    const CaptureSource::DataCallback& m_onData;
};

// The capture thread's body. Everything Qt's audio source touches is made, run and destroyed on
// that thread; the owner only learns how the start went and asks the thread to end.
void runCapture(OwnedThread& thread, const QAudioDevice& device, const QAudioFormat& format,
                const CaptureSource::DataCallback& onData,
                const CaptureSource::FaultCallback& onFault) {
    // Raised before every deliberate stop, so that the StoppedState caused by stop() is not
    // reported as a fault; raised by the first fault too, so onFault runs at most once.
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
    // A failed start shows either as an error or as an immediate StoppedState; both count, and the
    // reason goes back through reportStart after the source is stopped.
    if (source.error() != QAudio::NoError || source.state() == QAudio::StoppedState) {
        stopping = true;
        const QString reason = audioErrorText(source.error());
        source.stop();
        thread.reportStart(reason);
    } else {
        thread.reportStart();
        // Runs until the owner ends the thread; stopping is raised before stop() for the reason
        // given where it is declared.
        thread.runEventLoop();
        stopping = true;
        source.stop();
    }
    sink.close();
}

class QtCaptureSource : public CaptureSource {
public:
    ~QtCaptureSource() override { stop(); }

    bool start(const QString& deviceId, const AudioFormat& wanted, DataCallback onData,
               FaultCallback onFault, QString* error) override {
        const QAudioDevice device = inputById(deviceId);
        const QAudioFormat format = qtaudio::toQt(wanted);
        // A missing device fails at once, and no thread is made.
        if (device.isNull()) {
            if (error)
                *error =
                    QCoreApplication::translate("QtCapture", "the device is no longer available");
            return false;
        }
        // The lambda holds copies of the device and format and takes over both callbacks, so the
        // references that runCapture receives stay valid for as long as it runs.
        auto thread = std::make_unique<OwnedThread>(
            QStringLiteral("vospa-capture"), QThread::TimeCriticalPriority,
            [device, format, onData = std::move(onData), onFault = std::move(onFault)](
                OwnedThread& self) { runCapture(self, device, format, onData, onFault); });
        // A thread that fails to begin is destroyed when this returns, and m_thread is left as it
        // was.
        if (!thread->begin(error)) return false;
        m_thread = std::move(thread);
        return true;
    }

    // With no thread this does nothing, which lets the destructor call it unconditionally.
    void stop() override {
        if (m_thread) m_thread->end();
        m_thread.reset();
    }

private:
    std::unique_ptr<OwnedThread> m_thread;
};

// Qt 6.4 knows PulseAudio inputs only by position, marks no default, hides monitor sources, never
// says when the list changed, and the server quietly moves a capture whose source vanished: a
// recording on this path watches the list itself.
class QtInputListImpl : public QtInputList {
public:
    // The connection's context is m_devices, so the connection lasts exactly as long as this list.
    explicit QtInputListImpl(std::function<void()> changed) {
        QObject::connect(&m_devices, &QMediaDevices::audioInputsChanged, &m_devices,
                         std::move(changed));
    }

    QList<CaptureDevice> inputs() override {
        QList<CaptureDevice> out;
        // Ids are handed out as UTF-8 text, the form in which inputById reads them back.
        for (const QAudioDevice& d : QMediaDevices::audioInputs())
            out.append({QString::fromUtf8(d.id()), d.description(), d.isDefault(), false});
        return out;
    }

    AudioFormat captureFormat(const QString& deviceId) override {
        const QAudioFormat wanted = qtaudio::toQt(formats::recordingAudioFormat());
        const QAudioDevice device = inputById(deviceId);
        // Without the device, the recording format is returned unchanged and start reports the
        // missing device. A device that cannot take that format gets its own preferred one
        // instead.
        if (device.isNull() || device.isFormatSupported(wanted)) return qtaudio::fromQt(wanted);
        return qtaudio::fromQt(device.preferredFormat());
    }

private:
    QMediaDevices m_devices;
};

}  // namespace

namespace qtaudio {

std::unique_ptr<QtInputList> makeInputList(std::function<void()> changed) {
    return std::make_unique<QtInputListImpl>(std::move(changed));
}

std::unique_ptr<CaptureSource> makeCaptureSource() {
    return std::make_unique<QtCaptureSource>();
}

}  // namespace qtaudio
