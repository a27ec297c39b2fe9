#pragma once

#include "CaptureSource.h"

#include <memory>

class QtInputList;

// Inputs and capture through Qt Multimedia, in the Qt audio module: the path on Windows and
// macOS, and on Linux when no PulseAudio server answers. The module is loaded when this backend
// is made; without it the backend lists no input and says why.
//
// Qt 6.4 knows PulseAudio inputs only by position, marks no default, hides monitor sources, never
// says when the list changed, and the server quietly moves a capture whose source vanished: the
// recording has to watch the list itself (needsDeviceWatch).
class QtCaptureBackend : public CaptureBackend {
    Q_OBJECT

public:
    explicit QtCaptureBackend(QObject* parent = nullptr);
    ~QtCaptureBackend() override;

    QString name() const override { return QStringLiteral("qt"); }
    QList<CaptureDevice> inputs() override;
    QString unavailableReason() const override { return m_moduleError; }
    AudioFormat captureFormat(const QString& deviceId) override;
    std::unique_ptr<CaptureSource> createSource() override;
    bool needsDeviceWatch() const override { return true; }

private:
    std::unique_ptr<QtInputList> m_inputs;
    QString m_moduleError;
};
