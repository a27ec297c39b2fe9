#include "PulseCapture.h"

#include "CaptureLogging.h"
#include "RecordingFormats.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QTimer>

#include <pulse/pulseaudio.h>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

namespace {

constexpr char kClientName[] = "Vospa Audio Recorder";
// The server hands captured audio over in pieces of about this length: the capture thread wakes
// about twenty times a second, and a lost source is noticed within one piece.
constexpr pa_usec_t kFragmentUsec = 50 * 1000;
// How soon a lost connection to the server is tried again, so the list refills once it is back.
constexpr int kReconnectMs = 1000;

// Disconnects and releases a context, its callbacks cleared first so none runs during teardown.
// Called with the context's loop locked.
void dropContext(pa_context*& context) {
    if (!context) return;
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
}

// Unlocks a locked loop, stops its thread and frees it.
void dropLoop(pa_threaded_mainloop*& loop) {
    pa_threaded_mainloop_unlock(loop);
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
    loop = nullptr;
}

pa_sample_spec recordingSampleFormat() {
    static_assert(formats::kBytesPerSample == 2, "the server is asked for 16-bit samples");
    pa_sample_spec sampleFormat{};
    sampleFormat.format = PA_SAMPLE_S16LE;
    sampleFormat.rate = formats::kSampleRate;
    sampleFormat.channels = formats::kChannels;
    return sampleFormat;
}

pa_context* newContext(pa_mainloop_api* api) {
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, kClientName);
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "example.quorvel.VospaAudioRecorder");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, "example.quorvel.VospaAudioRecorder");
    pa_context* context = pa_context_new_with_proplist(api, kClientName, props);
    pa_proplist_free(props);
    return context;
}

// With the mainloop locked: connects and waits until the context is ready or has failed. The
// context's state callback must signal the mainloop.
bool connectContext(pa_threaded_mainloop* loop, pa_context* context) {
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY) return true;
        if (!PA_CONTEXT_IS_GOOD(state)) return false;
        pa_threaded_mainloop_wait(loop);
    }
}

// With the mainloop locked: waits until the operation is done or the connection is gone.
void waitFor(pa_threaded_mainloop* loop, pa_context* context, pa_operation* op) {
    if (!op) return;
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING &&
           PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
        pa_threaded_mainloop_wait(loop);
    pa_operation_unref(op);
}

void signalLoop(pa_threaded_mainloop* loop) {
    pa_threaded_mainloop_signal(loop, 0);
}

// What a server-side error means to the user.
QString errorText(int error) {
    switch (error) {
        case PA_ERR_NOENTITY:
            return QStringLiteral("the device is no longer available");
        case PA_ERR_KILLED:
            return QStringLiteral("the device was removed");
        case PA_ERR_CONNECTIONREFUSED:
        case PA_ERR_CONNECTIONTERMINATED:
            return QStringLiteral("the sound server went away");
        default:
            break;
    }
    return QString::fromUtf8(pa_strerror(error));
}

// One capture stream on a connection and mainloop of its own, run by a thread of its own: the
// capture thread. A second connection costs little, and a failure of this one (the server going
// away) then concerns this recording alone.
//
// The server hands audio over as its source produces it, which may be a hundred or more small
// pieces a second. Recording needs no low latency, so once the stream runs the thread waits at
// least kMinWakeMs between looks at the connection and takes whatever has arrived in one go: the
// pieces wait in the connection's buffers meanwhile, and the thread wakes about twenty times a
// second instead of once per piece.
class PulseCaptureSource : public CaptureSource {
public:
    PulseCaptureSource() : m_quitFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~PulseCaptureSource() override {
        stop();
        if (m_quitFd >= 0) ::close(m_quitFd);
    }
    PulseCaptureSource(const PulseCaptureSource&) = delete;
    PulseCaptureSource& operator=(const PulseCaptureSource&) = delete;

    bool start(const QString& deviceId, const QAudioFormat& format, DataCallback onData,
               FaultCallback onFault, QString* error) override {
        if (format != formats::recordingAudioFormat()) {
            if (error) *error = QStringLiteral("the server is only asked for the recording format");
            return false;
        }
        m_onData = std::move(onData);
        m_onFault = std::move(onFault);
        m_deviceId = deviceId.toUtf8();
        std::promise<QString> started;
        std::future<QString> result = started.get_future();
        m_thread = std::thread(&PulseCaptureSource::run, this, std::move(started));
        const QString reason = result.get();
        if (reason.isEmpty()) return true;
        m_thread.join();
        if (error) *error = reason;
        return false;
    }

    void stop() override {
        if (!m_thread.joinable()) return;
        m_quit.store(true);
        // Ends a throttling wait at once; should the write fail, the loop still sees the stop
        // once the wait is over.
        if (m_quitFd >= 0) {
            const std::uint64_t one = 1;
            (void)!::write(m_quitFd, &one, sizeof one);
        }
        if (pa_mainloop* loop = m_loop.load()) pa_mainloop_wakeup(loop);
        m_thread.join();
    }

private:
    static constexpr int kMinWakeMs = 45;

    // ---- on the capture thread ----

    void run(std::promise<QString> started) {
        pthread_setname_np(pthread_self(), "vospa-capture");
        pa_mainloop* loop = pa_mainloop_new();
        if (!loop) {
            started.set_value(QStringLiteral("out of memory"));
            return;
        }
        pa_mainloop_set_poll_func(loop, &PulseCaptureSource::pollThrottled, this);
        m_loop.store(loop);
        const QString reason = open(loop);
        const bool ok = reason.isEmpty();
        if (ok) {
            const pa_buffer_attr* got = pa_stream_get_buffer_attr(m_stream);
            qCDebug(lcCapture) << "Capturing from source" << m_deviceId << "in pieces of"
                               << (got ? got->fragsize : 0) << "bytes";
            m_started = true;
            m_startedAt.start();
            m_throttle = true;
        }
        started.set_value(reason);
        while (ok && !quitting()) {
            // One wait (throttled), then everything that is ready: the connection may hand
            // over one piece per look, so a single look per wake would fall behind.
            int dispatched = pa_mainloop_iterate(loop, 1, nullptr);
            while (dispatched > 0 && !quitting())
                dispatched = pa_mainloop_iterate(loop, 0, nullptr);
            if (dispatched < 0) break;
        }
        // What had arrived when the stop came is part of the recording: take it, without waiting.
        if (ok) {
            m_throttle = false;
            for (int i = 0; i < 100 && pa_mainloop_iterate(loop, 0, nullptr) > 0; ++i) {
            }
        }
        close();
        m_loop.store(nullptr);
        pa_mainloop_free(loop);
    }

    // Connects and creates the stream; returns why it failed, or nothing.
    QString open(pa_mainloop* loop) {
        m_context = newContext(pa_mainloop_get_api(loop));
        if (!m_context) return QStringLiteral("out of memory");
        pa_context_set_state_callback(m_context, &PulseCaptureSource::onContextState, this);
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return errorText(pa_context_errno(m_context));
        if (!iterateWhile(loop,
                          [this] {
                              return pa_context_get_state(m_context) != PA_CONTEXT_READY &&
                                     PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context));
                          }) ||
            pa_context_get_state(m_context) != PA_CONTEXT_READY)
            return errorText(pa_context_errno(m_context));

        const pa_sample_spec sampleFormat = recordingSampleFormat();
        pa_channel_map map;
        pa_channel_map_init_stereo(&map);
        m_stream = pa_stream_new(m_context, "Recording", &sampleFormat, &map);
        if (!m_stream) return errorText(pa_context_errno(m_context));
        pa_stream_set_state_callback(m_stream, &PulseCaptureSource::onStreamState, this);
        pa_stream_set_read_callback(m_stream, &PulseCaptureSource::onRead, this);
        pa_stream_set_suspended_callback(m_stream, &PulseCaptureSource::onSuspended, this);
        pa_buffer_attr attr;
        attr.maxlength = std::uint32_t(-1);
        attr.tlength = std::uint32_t(-1);
        attr.prebuf = std::uint32_t(-1);
        attr.minreq = std::uint32_t(-1);
        attr.fragsize = std::uint32_t(pa_usec_to_bytes(kFragmentUsec, &sampleFormat));
        // DONT_MOVE: a vanished source must end the capture, not feed it from another.
        // ADJUST_LATENCY: the source itself runs at the fragment size, so audio comes evenly
        // rather than in the source's own (possibly seconds-long) blocks.
        const auto flags = pa_stream_flags_t(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY);
        if (pa_stream_connect_record(m_stream, m_deviceId.constData(), &attr, flags) < 0)
            return errorText(pa_context_errno(m_context));
        if (!iterateWhile(loop,
                          [this] { return pa_stream_get_state(m_stream) == PA_STREAM_CREATING; }))
            return QStringLiteral("the capture was stopped while it started");
        if (pa_stream_get_state(m_stream) != PA_STREAM_READY)
            return errorText(pa_context_errno(m_context));
        if (pa_stream_is_suspended(m_stream) == 1) return QStringLiteral("the device is suspended");
        return {};
    }

    // Runs the loop while `pending` holds; false if the loop failed or a stop was asked for.
    template <typename Pending>
    bool iterateWhile(pa_mainloop* loop, Pending pending) {
        while (pending()) {
            if (quitting() || pa_mainloop_iterate(loop, 1, nullptr) < 0) return false;
        }
        return true;
    }

    void close() {
        m_stopping = true;
        if (m_stream) {
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_set_read_callback(m_stream, nullptr, nullptr);
            pa_stream_set_suspended_callback(m_stream, nullptr, nullptr);
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
            m_stream = nullptr;
        }
        dropContext(m_context);
    }

    bool quitting() const { return m_quit.load(); }

    // The loop's poll: while the stream runs, a waiting poll first waits out the rest of
    // kMinWakeMs since the last wake (a stop ends the wait at once, through m_quitFd). A poll that
    // only looks (timeout 0) is not held up.
    static int pollThrottled(pollfd* fds, unsigned long count, int timeoutMs, void* p) {
        auto* self = static_cast<PulseCaptureSource*>(p);
        if (self->m_throttle && self->m_lastWake.isValid()) {
            const qint64 rest = kMinWakeMs - self->m_lastWake.elapsed();
            if (rest > 0 && (timeoutMs < 0 || timeoutMs > rest) && !self->quitting()) {
                pollfd quit{self->m_quitFd, POLLIN, 0};
                ::poll(&quit, 1, int(rest));
                if (timeoutMs > 0) timeoutMs = int(std::max<qint64>(0, timeoutMs - rest));
            }
        }
        const int ready = ::poll(fds, nfds_t(count), timeoutMs);
        self->m_lastWake.start();
        return ready;
    }

    // Copies what the server has captured; a gap it reports is handed on as silence.
    static void onRead(pa_stream* stream, std::size_t, void* p) {
        auto* self = static_cast<PulseCaptureSource*>(p);
        for (;;) {
            const void* data = nullptr;
            std::size_t bytes = 0;
            if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) break;
            if (!self->m_firstData && self->m_started) {
                self->m_firstData = true;
                qCDebug(lcCapture) << "First audio" << self->m_startedAt.elapsed()
                                   << "ms after the stream was ready";
            }
            self->m_onData(static_cast<const char*>(data), bytes);
            pa_stream_drop(stream);
        }
    }

    static void onStreamState(pa_stream* stream, void* p) {
        auto* self = static_cast<PulseCaptureSource*>(p);
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
            const int error = pa_context_errno(self->m_context);
            self->fault(error == PA_OK ? QStringLiteral("the device was removed")
                                       : errorText(error));
        }
    }

    static void onSuspended(pa_stream* stream, void* p) {
        auto* self = static_cast<PulseCaptureSource*>(p);
        if (pa_stream_is_suspended(stream) == 1)
            self->fault(QStringLiteral("the device was suspended"));
    }

    static void onContextState(pa_context* context, void* p) {
        auto* self = static_cast<PulseCaptureSource*>(p);
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
            self->fault(QStringLiteral("the sound server went away"));
    }

    void fault(const QString& reason) {
        if (!m_started || m_stopping || m_faulted) return;
        m_faulted = true;
        m_onFault(reason);
    }

    DataCallback m_onData;
    FaultCallback m_onFault;
    QByteArray m_deviceId;
    std::thread m_thread;
    // Set by the capture thread while it runs; the owner only wakes it.
    std::atomic<pa_mainloop*> m_loop{nullptr};
    std::atomic<bool> m_quit{false};
    const int m_quitFd;  // readable once a stop was asked for

    // Capture thread only (before start() returns, handed over through the promise).
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    QElapsedTimer m_lastWake;
    QElapsedTimer m_startedAt;
    bool m_throttle = false;
    bool m_started = false;
    bool m_stopping = false;
    bool m_faulted = false;
    bool m_firstData = false;
};

}  // namespace

PulseCaptureBackend::PulseCaptureBackend(QObject* parent) : CaptureBackend(parent) {}

PulseCaptureBackend::~PulseCaptureBackend() {
    disconnectFromServer();
}

bool PulseCaptureBackend::connectToServer() {
    disconnectFromServer();
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) return false;
    pa_threaded_mainloop_set_name(m_loop, "vospa-devices");
    m_context = newContext(pa_threaded_mainloop_get_api(m_loop));
    bool ok = false;
    if (m_context) {
        pa_context_set_state_callback(m_context, &PulseCaptureBackend::onContextState, this);
        if (pa_threaded_mainloop_start(m_loop) == 0) {
            pa_threaded_mainloop_lock(m_loop);
            ok = connectContext(m_loop, m_context);
            if (ok) {
                pa_context_set_subscribe_callback(
                    m_context,
                    [](pa_context* c, pa_subscription_event_type_t type, std::uint32_t index,
                       void* self) { onSubscription(c, int(type), index, self); },
                    this);
                pa_operation* op =
                    pa_context_subscribe(m_context,
                                         pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE |
                                                                PA_SUBSCRIPTION_MASK_SERVER),
                                         nullptr, nullptr);
                if (op) pa_operation_unref(op);
            } else {
                qCDebug(lcCapture)
                    << "No PulseAudio server answers:" << pa_strerror(pa_context_errno(m_context));
            }
            pa_threaded_mainloop_unlock(m_loop);
        }
    }
    if (!ok) disconnectFromServer();
    m_lost.store(!ok);
    return ok;
}

void PulseCaptureBackend::disconnectFromServer() {
    if (!m_loop) return;
    pa_threaded_mainloop_lock(m_loop);
    dropContext(m_context);
    dropLoop(m_loop);
}

void PulseCaptureBackend::onContextState(pa_context* context, void* p) {
    auto* self = static_cast<PulseCaptureBackend*>(p);
    signalLoop(self->m_loop);
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
        if (!self->m_lost.exchange(true)) self->notifyChanged();
    }
}

void PulseCaptureBackend::onSubscription(pa_context*, int type, unsigned, void* p) {
    const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    // A source came or went or was renamed, or the default source changed.
    if (facility == PA_SUBSCRIPTION_EVENT_SOURCE || facility == PA_SUBSCRIPTION_EVENT_SERVER)
        static_cast<PulseCaptureBackend*>(p)->notifyChanged();
}

void PulseCaptureBackend::notifyChanged() {
    // From the mainloop thread to the owner's; dropped if the backend is gone by then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_lost.load()) scheduleReconnect();
            emit inputsChanged();
        },
        Qt::QueuedConnection);
}

void PulseCaptureBackend::scheduleReconnect() {
    if (m_reconnectPending) return;
    m_reconnectPending = true;
    QTimer::singleShot(kReconnectMs, this, [this] {
        m_reconnectPending = false;
        if (!m_lost.load()) return;
        if (connectToServer()) {
            qCDebug(lcCapture) << "Connected to the sound server again";
            emit inputsChanged();
        } else {
            scheduleReconnect();
        }
    });
}

QList<CaptureDevice> PulseCaptureBackend::inputs() {
    if (m_lost.load() && !connectToServer()) return {};
    struct Query {
        pa_threaded_mainloop* loop;
        QString defaultName;
        QList<CaptureDevice> sources;
    } q{m_loop, {}, {}};

    pa_threaded_mainloop_lock(m_loop);
    pa_operation* server = pa_context_get_server_info(
        m_context,
        [](pa_context*, const pa_server_info* info, void* p) {
            auto* q = static_cast<Query*>(p);
            if (info && info->default_source_name)
                q->defaultName = QString::fromUtf8(info->default_source_name);
            signalLoop(q->loop);
        },
        &q);
    pa_operation* list = pa_context_get_source_info_list(
        m_context,
        [](pa_context*, const pa_source_info* info, int eol, void* p) {
            auto* q = static_cast<Query*>(p);
            if (eol != 0 || !info) {
                signalLoop(q->loop);
                return;
            }
            q->sources.append(
                {QString::fromUtf8(info->name),
                 QString::fromUtf8(info->description ? info->description : info->name), false,
                 info->monitor_of_sink != PA_INVALID_INDEX});
        },
        &q);
    waitFor(m_loop, m_context, server);
    waitFor(m_loop, m_context, list);
    pa_threaded_mainloop_unlock(m_loop);

    // The default first, then the other inputs, then the monitors, each in the server's order.
    auto rank = [&](const CaptureDevice& d) { return d.isDefault ? 0 : d.isMonitor ? 2 : 1; };
    for (CaptureDevice& d : q.sources) d.isDefault = d.id == q.defaultName;
    std::stable_sort(
        q.sources.begin(), q.sources.end(),
        [&](const CaptureDevice& a, const CaptureDevice& b) { return rank(a) < rank(b); });
    return q.sources;
}

QAudioFormat PulseCaptureBackend::captureFormat(const QString&) {
    // The server converts whatever the source delivers.
    return formats::recordingAudioFormat();
}

std::unique_ptr<CaptureSource> PulseCaptureBackend::createSource() {
    return std::make_unique<PulseCaptureSource>();
}
