#include "PulsePlayback.h"

#include <QCoreApplication>

#include "OwnedThread.h"
#include "PlaybackDecoder.h"
#include "PulseClient.h"
#include "SessionLogging.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace {

// How much audio the server keeps queued for the preview: enough to ride out the decoder being
// held up for a moment (a slow disk, a busy machine). Pause and stop take effect on the server's
// side at once whatever it is; a shorter queue would only wake the thread more often.
constexpr pa_usec_t kQueueUsec = 200 * 1000;

struct MainloopFree {
    void operator()(pa_mainloop* loop) const { pa_mainloop_free(loop); }
};
using MainloopPtr = std::unique_ptr<pa_mainloop, MainloopFree>;

// A time event of the mainloop behind `api`.
struct TimeEventFree {
    pa_mainloop_api* api = nullptr;
    void operator()(pa_time_event* event) const { api->time_free(event); }
};
using TimeEventPtr = std::unique_ptr<pa_time_event, TimeEventFree>;

using pulse::ContextPtr;

struct StreamDrop {
    void operator()(pa_stream* stream) const {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }
};
using StreamPtr = std::unique_ptr<pa_stream, StreamDrop>;

// An operation whose answer nobody waits for: the request stands, the handle goes.
struct OperationUnref {
    void operator()(pa_operation* op) const { pa_operation_unref(op); }
};
using OperationPtr = std::unique_ptr<pa_operation, OperationUnref>;

// An operation whose answer calls back: cancelled when it goes while still pending, so that its
// callback never runs on what has gone meanwhile.
struct OperationCancel {
    void operator()(pa_operation* op) const {
        if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_operation_cancel(op);
        pa_operation_unref(op);
    }
};
using PendingOperationPtr = std::unique_ptr<pa_operation, OperationCancel>;

// What a server-side error means to the user.
QString errorText(int error) {
    switch (error) {
        case PA_OK:
        case PA_ERR_KILLED:
            return QCoreApplication::translate("PulsePlayback",
                                               "the sound server ended the playback");
        case PA_ERR_NOENTITY:
            return QCoreApplication::translate("PulsePlayback",
                                               "the output device is no longer available");
        default:
            break;
    }
    return pulse::connectionErrorText(error);
}

pa_sample_spec recordingSampleFormat() {
    static_assert(PlaybackDecoder::kBytesPerFrame == 4 && PlaybackDecoder::kChannels == 2,
                  "the server is given 16-bit stereo");
    return pulse::s16SampleFormat(PlaybackDecoder::kSampleRate, PlaybackDecoder::kChannels);
}

// One playback stream, made, run and destroyed on the calling thread. The server asks for audio
// as it plays (the write callback) and gets it straight from the decoder; at the end of the file
// the stream is drained, so that the end is reported once the last of it has been played.
class PulsePlayback {
public:
    PulsePlayback(OwnedThread& thread, PulsePlaybackControl& control, PlaybackDecoder& decoder)
        : m_thread(thread), m_control(control), m_decoder(decoder) {}
    PulsePlayback(const PulsePlayback&) = delete;
    PulsePlayback& operator=(const PulsePlayback&) = delete;

    PulsePlaybackEnd run(int startTimeoutMs) {
        m_loop.reset(pa_mainloop_new());
        if (!m_loop)
            return {PulsePlaybackEnd::Kind::NotStarted,
                    QCoreApplication::translate("PulsePlayback", "out of memory")};
        pa_mainloop_set_poll_func(m_loop.get(), &PulsePlayback::pollWithWake, this);
        const QString reason = open(startTimeoutMs);
        if (!reason.isEmpty()) {
            if (stopping()) return {PulsePlaybackEnd::Kind::Stopped, {}};
            return {PulsePlaybackEnd::Kind::NotStarted, reason};
        }
        qCDebug(lcRecording) << "Preview plays to" << pa_stream_get_device_name(m_stream.get())
                             << "through the sound server"
                             << pa_context_get_server(m_context.get());
        m_started = true;
        while (!m_end) {
            if (stopping()) return {PulsePlaybackEnd::Kind::Stopped, {}};
            followPause();
            if (pa_mainloop_iterate(m_loop.get(), 1, nullptr) < 0)
                fail(QCoreApplication::translate("PulsePlayback",
                                                 "the playback's event loop failed"));
        }
        return *m_end;
    }

    ~PulsePlayback() {
        // What the server holds of it stops with the stream; nothing waits for the server.
        m_drain.reset();
        m_stream.reset();
        m_context.reset();
        m_deadline.reset();
        m_loop.reset();
    }

private:
    bool stopping() const { return m_thread.endRequested(); }

    // Connects and creates the stream; why that failed, or nothing.
    QString open(int timeoutMs) {
        pa_mainloop_api* api = pa_mainloop_get_api(m_loop.get());
        m_context.reset(pulse::newContext(api));
        if (!m_context) return QCoreApplication::translate("PulsePlayback", "out of memory");
        // A server that takes the connection but never answers (stopped, hung) must not hold the
        // start up: past the deadline it counts as not answering.
        m_deadline = TimeEventPtr(
            pa_context_rttime_new(
                m_context.get(), pa_rtclock_now() + pa_usec_t(timeoutMs) * PA_USEC_PER_MSEC,
                [](pa_mainloop_api*, pa_time_event*, const timeval*, void* p) {
                    static_cast<PulsePlayback*>(p)->m_timedOut = true;
                },
                this),
            TimeEventFree{api});
        pa_context_set_state_callback(m_context.get(), &PulsePlayback::onContextState, this);
        if (pa_context_connect(m_context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return errorText(pa_context_errno(m_context.get()));
        QString reason = iterateWhile([this] {
            const pa_context_state_t state = pa_context_get_state(m_context.get());
            return state != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state);
        });
        if (!reason.isEmpty()) return reason;
        if (pa_context_get_state(m_context.get()) != PA_CONTEXT_READY)
            return errorText(pa_context_errno(m_context.get()));

        const pa_sample_spec sampleFormat = recordingSampleFormat();
        pa_channel_map map;
        pa_channel_map_init_stereo(&map);
        m_stream.reset(pa_stream_new(m_context.get(), "Preview", &sampleFormat, &map));
        if (!m_stream) return errorText(pa_context_errno(m_context.get()));
        pa_stream_set_state_callback(m_stream.get(), &PulsePlayback::onStreamState, this);
        pa_stream_set_write_callback(m_stream.get(), &PulsePlayback::onWrite, this);
        const auto queue = std::uint32_t(pa_usec_to_bytes(kQueueUsec, &sampleFormat));
        pa_buffer_attr attr;
        attr.maxlength = std::uint32_t(-1);
        attr.tlength = queue;
        attr.prebuf = std::uint32_t(-1);
        attr.minreq = queue / 4;
        attr.fragsize = std::uint32_t(-1);
        // ADJUST_LATENCY: the queue is the whole way to the speakers, not what waits in front of
        // a sink that may buffer seconds of its own. A pause asked for before the stream is up
        // starts it paused.
        m_corked = m_control.pauseWanted();
        auto flags = PA_STREAM_ADJUST_LATENCY;
        if (m_corked) flags = pa_stream_flags_t(flags | PA_STREAM_START_CORKED);
        // The server's default sink; the server moves the stream should that sink go away.
        if (pa_stream_connect_playback(m_stream.get(), nullptr, &attr, flags, nullptr, nullptr) < 0)
            return errorText(pa_context_errno(m_context.get()));
        reason = iterateWhile(
            [this] { return pa_stream_get_state(m_stream.get()) == PA_STREAM_CREATING; });
        if (!reason.isEmpty()) return reason;
        if (pa_stream_get_state(m_stream.get()) != PA_STREAM_READY)
            return errorText(pa_context_errno(m_context.get()));
        m_deadline.reset();
        return {};
    }

    // Runs the loop while `pending` holds; why it gave up early, or nothing.
    template <typename Pending>
    QString iterateWhile(Pending pending) {
        while (pending()) {
            if (stopping())
                return QCoreApplication::translate("PulsePlayback",
                                                   "the preview was stopped while it started");
            if (m_timedOut) return errorText(PA_ERR_TIMEOUT);
            if (pa_mainloop_iterate(m_loop.get(), 1, nullptr) < 0)
                return QCoreApplication::translate("PulsePlayback",
                                                   "the playback's event loop failed");
        }
        return {};
    }

    // Corks or uncorks the stream when the owner changed its mind.
    void followPause() {
        const bool wanted = m_control.pauseWanted();
        if (wanted == m_corked) return;
        OperationPtr op(pa_stream_cork(m_stream.get(), wanted ? 1 : 0, nullptr, nullptr));
        if (!op) {
            fail(errorText(pa_context_errno(m_context.get())));
            return;
        }
        m_corked = wanted;
        qCDebug(lcRecording) << (wanted ? "Preview paused" : "Preview resumed");
    }

    // The server wants `bytes` more. Handed over in the server's own buffers, straight from the
    // decoder; at the end of the file the stream is drained instead.
    void feed(std::size_t bytes) {
        while (!m_inputDone && bytes >= std::size_t(PlaybackDecoder::kBytesPerFrame)) {
            void* buffer = nullptr;
            std::size_t size = bytes;
            if (pa_stream_begin_write(m_stream.get(), &buffer, &size) < 0 || !buffer) {
                fail(errorText(pa_context_errno(m_context.get())));
                return;
            }
            size = std::min(size, bytes);
            size -= size % PlaybackDecoder::kBytesPerFrame;
            const std::int64_t got =
                size == 0 ? 0 : m_decoder.read(static_cast<char*>(buffer), std::int64_t(size));
            if (got <= 0) {
                pa_stream_cancel_write(m_stream.get());
                if (size > 0) endOfInput();
                return;
            }
            if (pa_stream_write(m_stream.get(), buffer, std::size_t(got), nullptr, 0,
                                PA_SEEK_RELATIVE) < 0) {
                fail(errorText(pa_context_errno(m_context.get())));
                return;
            }
            bytes -= std::size_t(got);
        }
    }

    // Everything has been handed over: the end comes once the server has played it out.
    void endOfInput() {
        m_inputDone = true;
        if (!m_decoder.errorString().isEmpty())
            qCWarning(lcRecording).noquote()
                << "Preview of" << m_decoder.path()
                << "ends early: the rest cannot be decoded:" << m_decoder.errorString();
        m_drain.reset(pa_stream_drain(m_stream.get(), &PulsePlayback::onDrained, this));
        if (!m_drain) fail(errorText(pa_context_errno(m_context.get())));
    }

    void fail(const QString& reason) {
        if (!m_end) m_end = PulsePlaybackEnd{PulsePlaybackEnd::Kind::Failed, reason};
    }

    // The loop's poll, which also watches the owner's wake: a wake alone makes the loop's
    // iteration return, and the loop then looks at what the owner wants.
    static int pollWithWake(pollfd* fds, unsigned long count, int timeoutMs, void* p) {
        auto* self = static_cast<PulsePlayback*>(p);
        self->m_pollSet.assign(fds, fds + count);
        self->m_pollSet.push_back(pollfd{self->m_control.wakeFd(), POLLIN, 0});
        int ready = ::poll(self->m_pollSet.data(), nfds_t(self->m_pollSet.size()), timeoutMs);
        if (ready <= 0) return ready;
        for (unsigned long i = 0; i < count; ++i) fds[i].revents = self->m_pollSet[i].revents;
        if (self->m_pollSet.back().revents != 0) {
            self->m_control.clearWake();
            --ready;
        }
        return ready;
    }

    static void onContextState(pa_context* context, void* p) {
        auto* self = static_cast<PulsePlayback*>(p);
        // While it starts, open() looks at the state itself.
        if (self->m_started && !PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
            self->fail(errorText(pa_context_errno(context)));
    }

    static void onStreamState(pa_stream* stream, void* p) {
        auto* self = static_cast<PulsePlayback*>(p);
        if (self->m_started && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
            self->fail(errorText(pa_context_errno(self->m_context.get())));
    }

    static void onWrite(pa_stream*, std::size_t bytes, void* p) {
        static_cast<PulsePlayback*>(p)->feed(bytes);
    }

    static void onDrained(pa_stream*, int success, void* p) {
        auto* self = static_cast<PulsePlayback*>(p);
        if (!success) {
            self->fail(errorText(pa_context_errno(self->m_context.get())));
        } else if (!self->m_end) {
            self->m_end = PulsePlaybackEnd{PulsePlaybackEnd::Kind::Played, {}};
        }
    }

    OwnedThread& m_thread;
    PulsePlaybackControl& m_control;
    PlaybackDecoder& m_decoder;
    // Taken down in the reverse order, by the destructor.
    MainloopPtr m_loop;
    TimeEventPtr m_deadline;
    ContextPtr m_context;
    StreamPtr m_stream;
    PendingOperationPtr m_drain;
    std::vector<pollfd> m_pollSet;
    std::optional<PulsePlaybackEnd> m_end;  // set once: played out, or failed
    bool m_timedOut = false;
    bool m_started = false;
    bool m_corked = false;     // as last asked of the server
    bool m_inputDone = false;  // the decoder is at its end; the stream drains
};

}  // namespace

PulsePlaybackControl::PulsePlaybackControl() : m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

PulsePlaybackControl::~PulsePlaybackControl() {
    if (m_wakeFd >= 0) ::close(m_wakeFd);
}

void PulsePlaybackControl::setPaused(bool paused) {
    m_paused.store(paused);
    wake();
}

void PulsePlaybackControl::wake() {
    const std::uint64_t one = 1;
    // Should the write fail, the playback still sees the change at its next wake.
    (void)!::write(m_wakeFd, &one, sizeof one);
}

void PulsePlaybackControl::clearWake() {
    std::uint64_t count = 0;
    (void)!::read(m_wakeFd, &count, sizeof count);
}

PulsePlaybackEnd playThroughSoundServer(OwnedThread& thread, PulsePlaybackControl& control,
                                        PlaybackDecoder& decoder, int startTimeoutMs) {
    return PulsePlayback(thread, control, decoder).run(startTimeoutMs);
}
