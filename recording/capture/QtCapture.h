#pragma once

#include "CaptureSource.h"

class QMediaDevices;

// Inputs and capture through Qt Multimedia: the path on Windows and macOS, and on Linux when no
// PulseAudio server answers.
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
    QAudioFormat captureFormat(const QString& deviceId) override;
    std::unique_ptr<CaptureSource> createSource() override;
    bool needsDeviceWatch() const override { return true; }

private:
    QMediaDevices* m_devices = nullptr;
};
