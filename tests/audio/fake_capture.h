#pragma once

// Inputs made up by the test: a microphone and the monitor of the default output whose audio is
// computed in real time on a thread of each source, at a clock rate the test chooses. Each side
// plays a tone and a click at every whole second of real time (from a moment both share) on one
// channel, so a take that mixes them shows on each channel where that side's clicks landed.

#include "CaptureSource.h"
#include "GapMeter.h"
#include "RecordingFormats.h"

#include <QHash>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

namespace fakecapture {

inline const QString kMicId = QStringLiteral("fake_mic");
inline const QString kMonitorId = QStringLiteral("fake_speakers.monitor");

struct Signal {
    double clockScale = 1.0;  // the device's rate against the system clock
    int channel = 0;          // where the tone and the clicks go; the other channel is silent
    double toneHz = 440;
    double toneAmplitude = 0.2;
    double clickAmplitude = 0.65;
    int startDelayMs = 0;   // before the device delivers at all
    int faultAfterMs = -1;  // the device goes away this long after it started
    int pieceMs = 20;       // how often it delivers
};

class Source : public CaptureSource {
public:
    using SignalOf = std::function<Signal(const QString& deviceId)>;
    Source(SignalOf signalOf, std::int64_t epochNs)
        : m_signalOf(std::move(signalOf)), m_epochNs(epochNs) {}
    ~Source() override { stop(); }

    bool start(const QString& deviceId, const AudioFormat&, DataCallback onData,
               FaultCallback onFault, QString*) override {
        m_signal = m_signalOf(deviceId);
        m_running = true;
        m_thread = std::thread([this, onData, onFault] { run(onData, onFault); });
        return true;
    }
    void stop() override {
        m_running = false;
        if (m_thread.joinable()) m_thread.join();
    }

private:
    void run(const DataCallback& onData, const FaultCallback& onFault) {
        using namespace std::chrono;
        std::this_thread::sleep_for(milliseconds(m_signal.startDelayMs));
        const std::int64_t startNs = captureClockNs();
        const double rate = formats::kSampleRate * m_signal.clockScale;
        std::int64_t sent = 0;
        std::vector<std::int16_t> piece;
        double lastSecond = std::floor(double(startNs - m_epochNs) / 1e9);
        while (m_running) {
            std::this_thread::sleep_for(milliseconds(m_signal.pieceMs));
            const std::int64_t now = captureClockNs();
            if (m_signal.faultAfterMs >= 0 && now - startNs >= m_signal.faultAfterMs * 1000000LL) {
                onFault(QStringLiteral("the device was unplugged"));
                return;
            }
            const auto due = std::int64_t(double(now - startNs) / 1e9 * rate);
            const std::int64_t count = due - sent;
            if (count <= 0) continue;
            piece.assign(std::size_t(count) * 2, 0);
            for (std::int64_t i = 0; i < count; ++i) {
                // Frame n was captured at this moment of real time.
                const double t = double(startNs - m_epochNs) / 1e9 + double(sent + i) / rate;
                double v =
                    m_signal.toneAmplitude * std::sin(2 * std::numbers::pi * m_signal.toneHz * t);
                const double second = std::floor(t);
                if (second != lastSecond) {
                    lastSecond = second;
                    m_clickLeft = int(rate / 1000);  // 1 ms
                }
                if (m_clickLeft > 0) {
                    --m_clickLeft;
                    v += m_signal.clickAmplitude;
                }
                piece[std::size_t(2 * i + m_signal.channel)] = std::int16_t(std::lround(v * 32767));
            }
            sent = due;
            onData(reinterpret_cast<const char*>(piece.data()),
                   piece.size() * sizeof(std::int16_t));
        }
    }

    const SignalOf m_signalOf;
    Signal m_signal;
    const std::int64_t m_epochNs;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
    int m_clickLeft = 0;
};

// Creates sources for whichever input the engine opens; the microphone is the default input.
class Backend : public CaptureBackend {
public:
    Backend() { m_epochNs = captureClockNs(); }

    void setSignal(const QString& id, const Signal& signal) {
        std::lock_guard lock(m_mutex);
        m_signals[id] = signal;
    }

    QString name() const override { return QStringLiteral("fake"); }
    QList<CaptureDevice> inputs() override {
        CaptureDevice mic{kMicId, QStringLiteral("Fake Mic"), true, false, false};
        CaptureDevice monitor{kMonitorId, QStringLiteral("Monitor of Fake Speakers"), false, true,
                              true};
        return {mic, monitor};
    }
    AudioFormat captureFormat(const QString&) override { return formats::recordingAudioFormat(); }
    std::unique_ptr<CaptureSource> createSource() override {
        return std::make_unique<Source>(
            [this](const QString& id) {
                std::lock_guard lock(m_mutex);
                return m_signals.value(id);
            },
            m_epochNs);
    }
    bool needsDeviceWatch() const override { return false; }

private:
    std::mutex m_mutex;
    QHash<QString, Signal> m_signals;
    std::int64_t m_epochNs = 0;
};

}  // namespace fakecapture
