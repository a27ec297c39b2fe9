/*
 * Capture backed by the Qt audio module's table: inputs come from the module's list when it loads,
 * and otherwise the backend offers an empty list, the program's recording format and a source
 * whose start fails with the load error.
 */
#include "QtCapture.h"

#include "QtAudioModule.h"
#include "RecordingFormats.h"

namespace {

// What the backend hands out when the module is missing: every start fails, saying why.
class MissingModuleSource : public CaptureSource {
public:
    explicit MissingModuleSource(QString why) : m_why(std::move(why)) {}
    bool start(const QString&, const AudioFormat&, DataCallback, FaultCallback,
               QString* error) override {
        if (error) *error = m_why;
        return false;
    }
    void stop() override {}

private:
    const QString m_why;
};

}  // namespace

QtCaptureBackend::QtCaptureBackend(QObject* parent) : CaptureBackend(parent) {
    if (const QtAudioFunctions* qt = qtaudiomodule::functions(&m_moduleError))
        m_inputs = qt->makeInputList([this] { emit inputsChanged(); });
}

QtCaptureBackend::~QtCaptureBackend() = default;

QList<CaptureDevice> QtCaptureBackend::inputs() {
    return m_inputs ? m_inputs->inputs() : QList<CaptureDevice>();
}

AudioFormat QtCaptureBackend::captureFormat(const QString& deviceId) {
    return m_inputs ? m_inputs->captureFormat(deviceId) : formats::recordingAudioFormat();
}

std::unique_ptr<CaptureSource> QtCaptureBackend::createSource() {
    // The load result is cached, so this returns the same table, or null, as at construction; null
    // is why the failure text from construction is reused here.
    if (const QtAudioFunctions* qt = qtaudiomodule::functions(nullptr))
        return qt->makeCaptureSource();
    return std::make_unique<MissingModuleSource>(m_moduleError);
}
