#pragma once

#include "CaptureSource.h"
#include "ThreadWake.h"

#include <QList>

#include <atomic>
#include <memory>

// Inputs and capture through the PulseAudio client API, which PulseAudio and PipeWire (through
// pipewire-pulse) both serve.
//
// Sources are known by their server name and shown with the server's description; the default
// source comes first and monitors of sinks last. The backend keeps the list itself, on a thread
// of its own that talks to the server: it connects by itself, follows the server's change events,
// and after a lost connection tries again every second until the server is back. Its owner only
// reads the last list and hears when it changed; nothing it calls waits on the server.
//
// A capture stream may not be moved by the server, so a source that vanishes, is suspended, or a
// server that goes away ends the capture at once instead of feeding it from another source.
class PulseCaptureBackend : public CaptureBackend {
    Q_OBJECT

public:
    explicit PulseCaptureBackend(QObject* parent = nullptr);
    ~PulseCaptureBackend() override;

    // True when the environment names a server to talk to: PULSE_SERVER, unless all it names are
    // local sockets that do not exist, or else the user's own socket. Looks at the environment
    // and the file system only, never at the server.
    static bool serverConfigured();
    // True when this program's audio, recording and preview alike, goes through the PulseAudio
    // client API rather than Qt Multimedia: VOSPA_AUDIO_BACKEND=pulse, or, unless it is =qt,
    // serverConfigured(). Like that, never asks the server.
    static bool useClientApi();

    // Tries to connect now when no connection is up or on its way, instead of at the next retry.
    // Returns at once, with serverConfigured(); the list follows by itself (inputsChanged).
    bool connectToServer();

    QString name() const override { return QStringLiteral("pulse"); }
    QList<CaptureDevice> inputs() override;
    QString unavailableReason() const override;
    AudioFormat captureFormat(const QString& deviceId) override;
    std::unique_ptr<CaptureSource> createSource() override;
    bool needsDeviceWatch() const override { return false; }

private:
    class ServerWatch;

    // Any thread: emits inputsChanged on the owner's thread, once for any number of changes
    // published before it runs.
    void announceChange();

    // Woken from the watch thread: the list changed (carries nothing; see inputs()).
    ThreadWake m_changeWaiting;
    std::unique_ptr<ServerWatch> m_watch;
};
