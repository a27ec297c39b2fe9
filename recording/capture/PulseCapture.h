#pragma once

#include "CaptureSource.h"

#include <QList>

#include <atomic>

struct pa_context;
struct pa_threaded_mainloop;

// Inputs and capture through the PulseAudio client API, which PulseAudio and PipeWire (through
// pipewire-pulse) both serve.
//
// Sources are known by their server name and shown with the server's description; the default
// source comes first and monitors of sinks last. Changes come from the server's subscription
// events. A capture stream may not be moved by the server, so a source that vanishes, is
// suspended, or a server that goes away ends the capture at once instead of feeding it from
// another source.
class PulseCaptureBackend : public CaptureBackend {
    Q_OBJECT

public:
    explicit PulseCaptureBackend(QObject* parent = nullptr);
    ~PulseCaptureBackend() override;

    // Connects to the server named by the environment (PULSE_SERVER or the user's own); false
    // when none answers. Without a connection the list is empty and it is tried again later.
    bool connectToServer();

    QString name() const override { return QStringLiteral("pulse"); }
    QList<CaptureDevice> inputs() override;
    QAudioFormat captureFormat(const QString& deviceId) override;
    std::unique_ptr<CaptureSource> createSource() override;
    bool needsDeviceWatch() const override { return false; }

private:
    void disconnectFromServer();
    // On the mainloop thread.
    static void onContextState(pa_context* context, void* self);
    static void onSubscription(pa_context* context, int type, unsigned index, void* self);
    void notifyChanged();
    void scheduleReconnect();

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    // True while there is no connection: set on the mainloop thread when it is lost; the owner
    // reconnects later.
    std::atomic<bool> m_lost{true};
    bool m_reconnectPending = false;  // owner's thread only
};
