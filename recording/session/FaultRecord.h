#pragma once

#include "AudioEngine.h"

#include <QString>

#include <atomic>
#include <mutex>

// The first thing that went wrong with a recording. Raised from the capture thread, the encoder
// thread and the owner's thread; read by the encoder (to stop) and by the owner (to report). The
// first fault wins: a device that vanishes makes writes fail too, and the user needs the cause.
class FaultRecord {
public:
    struct Fault {
        int code = 0;  // an EngineErrorCode, 0 while nothing went wrong
        QString text;
        explicit operator bool() const { return code != 0; }
    };

    // Records the fault unless one was recorded before; true when this one was kept.
    bool raise(EngineErrorCode code, const QString& text) {
        std::lock_guard lock(m_mutex);
        if (m_fault.code != 0) return false;
        m_fault.code = int(code);
        m_fault.text = text;
        m_code.store(int(code), std::memory_order_release);
        return true;
    }

    Fault get() const {
        std::lock_guard lock(m_mutex);
        return m_fault;
    }

    // The code alone, without the lock: the encoder asks on every pass. Whatever was stored
    // before the fault was raised is visible once this reads non-zero.
    int code() const { return m_code.load(std::memory_order_acquire); }

private:
    mutable std::mutex m_mutex;
    Fault m_fault;
    std::atomic<int> m_code{0};
};
