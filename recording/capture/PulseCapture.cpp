#include "PulseCapture.h"

#include "CaptureLogging.h"
#include "OwnedThread.h"
#include "PulseClient.h"
#include "RecordingFormats.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QMetaObject>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <vector>

namespace {

// The server hands captured audio over in pieces of about this length: the capture thread wakes
// about twenty times a second, and a lost source is noticed within one piece.
constexpr pa_usec_t kFragmentUsec = 50 * 1000;
// How soon a lost connection to the server is tried again, so the list refills once it is back.
constexpr int kReconnectMs = 1000;

// What unavailableReason() says.
// Looked up when said, not at start-up: the translation is installed after static data is made.
QString noServerText() {
    return QCoreApplication::translate("PulseCapture", "No sound server is running");
}
QString noAnswerText() {
    return QCoreApplication::translate("PulseCapture", "The sound server does not answer");
}

void dropContext(pa_context*& context) {
    pulse::releaseContext(context);
    context = nullptr;
}

pa_sample_spec recordingSampleFormat() {
    static_assert(formats::kBytesPerSample == 2, "the server is asked for 16-bit samples");
    return pulse::s16SampleFormat(formats::kSampleRate, formats::kChannels);
}

// What a server-side error means to the user.
QString errorText(int error) {
    switch (error) {
        case PA_ERR_NOENTITY:
            return QCoreApplication::translate("PulseCapture", "the device is no longer available");
        case PA_ERR_KILLED:
            return QCoreApplication::translate("PulseCapture", "the device was removed");
        default:
            break;
    }
    return pulse::connectionErrorText(error);
}

// True when one entry of PULSE_SERVER ("{machine}unix:/path", "/path", "tcp:host:port", "host")
// may lead to a server: anything but a local socket that does not exist.
bool serverEntryReachable(QString entry) {
    if (entry.startsWith(QLatin1Char('{'))) {
        const qsizetype close = entry.indexOf(QLatin1Char('}'));
        if (close < 0) return false;
        entry = entry.mid(close + 1);
    }
    if (entry.startsWith(QLatin1String("unix:"))) entry = entry.mid(5);
    if (!entry.startsWith(QLatin1Char('/'))) return !entry.isEmpty();
    return QFileInfo::exists(entry);
}

// ---- capture ----

// One capture stream, made, run and destroyed on its capture thread, on a connection and mainloop
// of its own: a second connection costs little, and a failure of this one (the server going away)
// then concerns this recording alone.
//
// The server hands audio over as its source produces it, which may be a hundred or more small
// pieces a second. Recording needs no low latency, so once the stream runs the thread waits at
// least kMinWakeMs between looks at the connection and takes whatever has arrived in one go: the
// pieces wait in the connection's buffers meanwhile, and the thread wakes about twenty times a
// second instead of once per piece.
//
// Nothing outside the thread touches its mainloop: the owner ends it through the thread's end
// request and `stopFd`, which every wait of the mainloop watches too.
class CaptureStream {
public:
    CaptureStream(OwnedThread& thread, int stopFd, const QByteArray& deviceId,
                  const CaptureSource::DataCallback& onData,
                  const CaptureSource::FaultCallback& onFault,
                  const CaptureSource::RoomCallback& hasRoom)
        : m_thread(thread),
          m_stopFd(stopFd),
          m_deviceId(deviceId),
          m_onData(onData),
          m_onFault(onFault),
          m_hasRoom(hasRoom) {}
    CaptureStream(const CaptureStream&) = delete;
    CaptureStream& operator=(const CaptureStream&) = delete;

    // Opens the stream, reports how that went, captures until the owner asks for the end, and
    // takes what had arrived by then. Opening gives up at `startDeadline`.
    void run(const QDeadlineTimer& startDeadline) {
        pa_mainloop* loop = pa_mainloop_new();
        if (!loop) {
            m_thread.reportStart(QCoreApplication::translate("PulseCapture", "out of memory"));
            return;
        }
        pa_mainloop_set_poll_func(loop, &CaptureStream::pollThrottled, this);
        const QString reason = open(loop, startDeadline);
        const bool ok = reason.isEmpty();
        if (ok) {
            const pa_buffer_attr* got = pa_stream_get_buffer_attr(m_stream);
            qCDebug(lcCapture) << "Capturing from source" << m_deviceId << "in pieces of"
                               << (got ? got->fragsize : 0) << "bytes";
            m_started = true;
            m_startedAt.start();
            m_throttle = true;
        } else {
            qCDebug(lcCapture) << "Cannot capture from source" << m_deviceId << ":" << reason;
        }
        m_thread.reportStart(reason);
        while (ok && !stopping()) {
            // One wait (throttled), then everything that is ready: the connection may hand
            // over one piece per look, so a single look per wake would fall behind.
            int dispatched = pa_mainloop_iterate(loop, 1, nullptr);
            while (dispatched > 0 && !stopping())
                dispatched = pa_mainloop_iterate(loop, 0, nullptr);
            if (dispatched < 0) break;
        }
        // What had arrived when the stop came is part of the recording: take it, without waiting,
        // and all of it, room or not (what the consumer cannot keep, it counts as dropped).
        if (ok) {
            m_throttle = false;
            m_stopped = true;
            onRead(m_stream, 0, this);
            for (int i = 0; i < 100 && pa_mainloop_iterate(loop, 0, nullptr) > 0; ++i) {
            }
            onRead(m_stream, 0, this);
        }
        close(pa_mainloop_get_api(loop));
        pa_mainloop_free(loop);
    }

private:
    static constexpr int kMinWakeMs = 45;

    bool stopping() const { return m_thread.endRequested(); }

    // Connects and creates the stream; returns why it failed, or nothing.
    QString open(pa_mainloop* loop, const QDeadlineTimer& deadline) {
        m_context = pulse::newContext(pa_mainloop_get_api(loop));
        if (!m_context) return QCoreApplication::translate("PulseCapture", "out of memory");
        // A server that takes the connection but never answers (stopped, hung) must not hold
        // the start up: past the deadline it counts as not answering.
        m_deadline = pa_context_rttime_new(
            m_context,
            pa_rtclock_now() + pa_usec_t(std::max<qint64>(0, deadline.remainingTimeNSecs()) / 1000),
            [](pa_mainloop_api*, pa_time_event*, const timeval*, void* p) {
                static_cast<CaptureStream*>(p)->m_timedOut = true;
            },
            this);
        pa_context_set_state_callback(m_context, &CaptureStream::onContextState, this);
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return errorText(pa_context_errno(m_context));
        QString reason = iterateWhile(loop, [this] {
            return pa_context_get_state(m_context) != PA_CONTEXT_READY &&
                   PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context));
        });
        if (!reason.isEmpty()) return reason;
        if (pa_context_get_state(m_context) != PA_CONTEXT_READY)
            return errorText(pa_context_errno(m_context));

        const pa_sample_spec sampleFormat = recordingSampleFormat();
        pa_channel_map map;
        pa_channel_map_init_stereo(&map);
        m_stream = pa_stream_new(m_context, "Recording", &sampleFormat, &map);
        if (!m_stream) return errorText(pa_context_errno(m_context));
        pa_stream_set_state_callback(m_stream, &CaptureStream::onStreamState, this);
        pa_stream_set_read_callback(m_stream, &CaptureStream::onRead, this);
        pa_stream_set_suspended_callback(m_stream, &CaptureStream::onSuspended, this);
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
        reason = iterateWhile(
            loop, [this] { return pa_stream_get_state(m_stream) == PA_STREAM_CREATING; });
        if (!reason.isEmpty()) return reason;
        if (pa_stream_get_state(m_stream) != PA_STREAM_READY)
            return errorText(pa_context_errno(m_context));
        if (pa_stream_is_suspended(m_stream) == 1)
            return QCoreApplication::translate("PulseCapture", "the device is suspended");
        freeDeadline(pa_mainloop_get_api(loop));
        return {};
    }

    // Runs the loop while `pending` holds; why it gave up early, or nothing.
    template <typename Pending>
    QString iterateWhile(pa_mainloop* loop, Pending pending) {
        while (pending()) {
            if (stopping())
                return QCoreApplication::translate("PulseCapture",
                                                   "the capture was stopped while it started");
            if (m_timedOut) return errorText(PA_ERR_TIMEOUT);
            if (pa_mainloop_iterate(loop, 1, nullptr) < 0)
                return QCoreApplication::translate("PulseCapture",
                                                   "the capture's event loop failed");
        }
        return {};
    }

    void freeDeadline(pa_mainloop_api* api) {
        if (m_deadline) api->time_free(m_deadline);
        m_deadline = nullptr;
    }

    void close(pa_mainloop_api* api) {
        m_closing = true;
        freeDeadline(api);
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

    // The loop's poll, which also watches the stop: while the stream runs, a waiting poll first
    // waits out the rest of kMinWakeMs since the last wake. A poll that only looks (timeout 0) is
    // not held up.
    static int pollThrottled(pollfd* fds, unsigned long count, int timeoutMs, void* p) {
        auto* self = static_cast<CaptureStream*>(p);
        pollfd stop{self->m_stopFd, POLLIN, 0};
        if (self->m_throttle && self->m_lastWake.isValid()) {
            const qint64 rest = kMinWakeMs - self->m_lastWake.elapsed();
            if (rest > 0 && (timeoutMs < 0 || timeoutMs > rest)) {
                if (::poll(&stop, 1, int(rest)) > 0) return 0;
                if (timeoutMs > 0) timeoutMs = int(std::max<qint64>(0, timeoutMs - rest));
            }
        }
        // The loop's own descriptors, then the stop's. Sized once: the connection's
        // descriptors stay the same while the stream runs.
        self->m_pollSet.assign(fds, fds + count);
        self->m_pollSet.push_back(stop);
        int ready = ::poll(self->m_pollSet.data(), nfds_t(self->m_pollSet.size()), timeoutMs);
        self->m_lastWake.start();
        if (ready <= 0) return ready;
        for (unsigned long i = 0; i < count; ++i) fds[i].revents = self->m_pollSet[i].revents;
        if (self->m_pollSet.back().revents != 0) --ready;
        return ready;
    }

    // Copies what the server has captured; a gap it reports is handed on as silence. What the
    // consumer has no room for stays in the stream's buffer: the next piece to arrive brings the
    // thread back here, and it is taken then.
    static void onRead(pa_stream* stream, std::size_t, void* p) {
        auto* self = static_cast<CaptureStream*>(p);
        for (;;) {
            const void* data = nullptr;
            std::size_t bytes = 0;
            if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) break;
            if (self->m_hasRoom && !self->m_stopped && !self->m_hasRoom(bytes)) break;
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
        auto* self = static_cast<CaptureStream*>(p);
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
            const int error = pa_context_errno(self->m_context);
            self->fault(error == PA_OK
                            ? QCoreApplication::translate("PulseCapture", "the device was removed")
                            : errorText(error));
        }
    }

    static void onSuspended(pa_stream* stream, void* p) {
        auto* self = static_cast<CaptureStream*>(p);
        if (pa_stream_is_suspended(stream) == 1)
            self->fault(QCoreApplication::translate("PulseCapture", "the device was suspended"));
    }

    static void onContextState(pa_context* context, void* p) {
        auto* self = static_cast<CaptureStream*>(p);
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
            self->fault(QCoreApplication::translate("PulseCapture", "the sound server went away"));
    }

    void fault(const QString& reason) {
        if (!m_started || m_closing || m_faulted) return;
        m_faulted = true;
        m_onFault(reason);
    }

    OwnedThread& m_thread;
    const int m_stopFd;
    const QByteArray m_deviceId;
    const CaptureSource::DataCallback& m_onData;
    const CaptureSource::FaultCallback& m_onFault;
    const CaptureSource::RoomCallback& m_hasRoom;

    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    pa_time_event* m_deadline = nullptr;
    std::vector<pollfd> m_pollSet;
    QElapsedTimer m_lastWake;
    QElapsedTimer m_startedAt;
    bool m_timedOut = false;
    bool m_throttle = false;
    bool m_stopped = false;  // the final look after a stop: everything goes to the consumer
    bool m_started = false;
    bool m_closing = false;
    bool m_faulted = false;
    bool m_firstData = false;
};

// The owner's side of a capture: starts the capture thread and ends it.
class PulseCaptureSource : public CaptureSource {
public:
    PulseCaptureSource() = default;
    ~PulseCaptureSource() override { stop(); }
    PulseCaptureSource(const PulseCaptureSource&) = delete;
    PulseCaptureSource& operator=(const PulseCaptureSource&) = delete;

    bool start(const QString& deviceId, const AudioFormat& format, DataCallback onData,
               FaultCallback onFault, QString* error) override {
        const QDeadlineTimer deadline(kStartTimeoutMs);
        stop();
        if (format != formats::recordingAudioFormat()) {
            if (error)
                *error = QCoreApplication::translate(
                    "PulseCapture", "the server is only asked for the recording format");
            return false;
        }
        // Readable once the owner asks the thread to end: wakes it from any wait.
        const int stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (stopFd < 0) {
            if (error)
                *error = QCoreApplication::translate("PulseCapture",
                                                     "cannot create the capture's stop signal");
            return false;
        }
        auto thread = std::make_unique<OwnedThread>(
            QStringLiteral("vospa-capture"), QThread::TimeCriticalPriority,
            [stopFd, deadline, id = deviceId.toUtf8(), onData = std::move(onData),
             onFault = std::move(onFault), hasRoom = m_hasRoom](OwnedThread& self) {
                CaptureStream(self, stopFd, id, onData, onFault, hasRoom).run(deadline);
            });
        thread->setEndHook([stopFd] {
            const std::uint64_t one = 1;
            // Should the write fail, the thread still sees the end request at its next wake.
            (void)!::write(stopFd, &one, sizeof one);
        });
        if (!thread->begin(error)) {
            ::close(stopFd);
            return false;
        }
        m_thread = std::move(thread);
        m_stopFd = stopFd;
        return true;
    }

    void stop() override {
        if (!m_thread) return;
        m_thread->end();
        m_thread.reset();
        ::close(m_stopFd);
        m_stopFd = -1;
    }

    void setRoomCheck(RoomCallback hasRoom) override { m_hasRoom = std::move(hasRoom); }

private:
    RoomCallback m_hasRoom;
    std::unique_ptr<OwnedThread> m_thread;
    int m_stopFd = -1;  // the running thread's; closed once it has ended
};

}  // namespace

// ---- the list of inputs ----

// The connection that keeps the list of inputs: a threaded mainloop of its own (the watch
// thread) connects, follows the server's change events, queries the list after each, and after a
// lost connection tries again every kReconnectMs. All it knows of the server lives on that thread
// (or is touched with its loop locked), so no change of the connection can be missed; the owner
// only reads what was last published.
class PulseCaptureBackend::ServerWatch {
public:
    // `changed` is called on the watch thread whenever the published list or reason changed.
    explicit ServerWatch(std::function<void()> changed) : m_changed(std::move(changed)) {
        m_loop = pa_threaded_mainloop_new();
        if (!m_loop) {
            qCWarning(lcCapture) << "Cannot make the PulseAudio mainloop";
            m_reason = QCoreApplication::translate("PulseCapture", "Out of memory");
            return;
        }
        pa_threaded_mainloop_set_name(m_loop, "vospa-devices");
        m_api = pa_threaded_mainloop_get_api(m_loop);
        m_retry = m_api->time_new(
            m_api, nullptr,
            [](pa_mainloop_api*, pa_time_event*, const timeval*, void* p) {
                static_cast<ServerWatch*>(p)->connect();
            },
            this);
        m_deadline = m_api->time_new(
            m_api, nullptr,
            [](pa_mainloop_api*, pa_time_event*, const timeval*, void* p) {
                static_cast<ServerWatch*>(p)->onNoAnswer();
            },
            this);
        // The first connection is made on the watch thread too: even making a context reads
        // configuration files.
        startTimer(m_retry, 0);
        if (pa_threaded_mainloop_start(m_loop) < 0) {
            qCWarning(lcCapture) << "Cannot start the PulseAudio mainloop";
            m_reason = QCoreApplication::translate("PulseCapture", "Out of memory");
        }
    }

    ~ServerWatch() {
        if (!m_loop) return;
        pa_threaded_mainloop_lock(m_loop);
        dropContext(m_context);
        m_api->time_free(m_retry);
        m_api->time_free(m_deadline);
        pa_threaded_mainloop_unlock(m_loop);
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
    }

    ServerWatch(const ServerWatch&) = delete;
    ServerWatch& operator=(const ServerWatch&) = delete;

    // Owner: connect now unless a connection is up or on its way. Holds the loop's lock only
    // for as long as the watch thread runs a callback, which never waits on the server.
    void connectSoon() {
        if (!m_loop) return;
        pa_threaded_mainloop_lock(m_loop);
        if (!m_context || m_failed) startTimer(m_retry, 0);
        pa_threaded_mainloop_unlock(m_loop);
    }

    // Any thread.
    QList<CaptureDevice> inputs() const {
        std::lock_guard lock(m_mutex);
        return m_inputs;
    }
    QString unavailableReason() const {
        std::lock_guard lock(m_mutex);
        return m_reason;
    }

private:
    // ---- on the watch thread ----

    void startTimer(pa_time_event* timer, int ms) {
        timeval when;
        pa_gettimeofday(&when);
        pa_timeval_add(&when, pa_usec_t(ms) * PA_USEC_PER_MSEC);
        m_api->time_restart(timer, &when);
    }
    void stopTimer(pa_time_event* timer) { m_api->time_restart(timer, nullptr); }

    // Starts a new connection in place of whatever was there.
    void connect() {
        dropContext(m_context);
        resetRefresh();
        m_failed = false;
        m_context = pulse::newContext(m_api);
        if (!m_context) {
            qCWarning(lcCapture) << "Cannot make a PulseAudio context";
            onFailed(PA_ERR_INTERNAL);
            return;
        }
        pa_context_set_state_callback(m_context, &ServerWatch::onContextState, this);
        // The answer is due within the deadline, from the connection to the first list.
        armDeadline();
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            onFailed(pa_context_errno(m_context));
    }

    static void onContextState(pa_context* context, void* p) {
        auto* self = static_cast<ServerWatch*>(p);
        if (context != self->m_context) return;
        switch (pa_context_get_state(context)) {
            case PA_CONTEXT_READY:
                self->onReady();
                break;
            case PA_CONTEXT_FAILED:
            case PA_CONTEXT_TERMINATED:
                self->onFailed(pa_context_errno(context));
                break;
            default:
                break;
        }
    }

    void onReady() {
        qCDebug(lcCapture) << "Connected to the sound server" << pa_context_get_server(m_context);
        m_up = true;
        pa_context_set_subscribe_callback(m_context, &ServerWatch::onSubscription, this);
        // Subscribed before the first query, so no change after its answer goes unheard.
        pa_operation* op = pa_context_subscribe(
            m_context,
            pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER),
            nullptr, nullptr);
        if (op) pa_operation_unref(op);
        refresh();
    }

    // The connection failed or was lost: the list empties, and a new one is tried later. Called
    // once per connection.
    void onFailed(int error) {
        if (m_failed) return;
        m_failed = true;
        if (m_up)
            qCWarning(lcCapture) << "Lost the sound server:" << pa_strerror(error);
        else
            qCDebug(lcCapture) << "No sound server answers:" << pa_strerror(error);
        m_up = false;
        resetRefresh();
        publish({}, error == PA_ERR_TIMEOUT ? noAnswerText() : noServerText());
        // The context is replaced from the retry, not from within its own callback.
        startTimer(m_retry, kReconnectMs);
    }

    // The deadline passed: the list is empty until the server answers after all (or the
    // connection fails).
    void onNoAnswer() {
        m_deadlineRunning = false;
        if (publish({}, noAnswerText()))
            qCWarning(lcCapture) << "The sound server does not answer within"
                                 << CaptureSource::kStartTimeoutMs << "ms";
    }

    static void onSubscription(pa_context* context, pa_subscription_event_type_t type,
                               std::uint32_t, void* p) {
        auto* self = static_cast<ServerWatch*>(p);
        const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        // A source came or went or was renamed, or the default source changed.
        if (context == self->m_context &&
            (facility == PA_SUBSCRIPTION_EVENT_SOURCE || facility == PA_SUBSCRIPTION_EVENT_SERVER))
            self->refresh();
    }

    // Queries the default source and the sources. Changes that come while a query runs are
    // gathered into one more query after it.
    void refresh() {
        if (m_partsPending > 0) {
            m_refreshAgain = true;
            return;
        }
        m_refreshAgain = false;
        m_defaultSource.clear();
        m_defaultSink.clear();
        m_monitorOf.clear();
        m_found.clear();
        pa_operation* server =
            pa_context_get_server_info(m_context, &ServerWatch::onServerInfo, this);
        pa_operation* sources =
            pa_context_get_source_info_list(m_context, &ServerWatch::onSourceInfo, this);
        m_partsPending = (server ? 1 : 0) + (sources ? 1 : 0);
        if (server) pa_operation_unref(server);
        if (sources) pa_operation_unref(sources);
        if (m_partsPending < 2) {
            // Only when the connection is breaking down: its failure follows.
            qCWarning(lcCapture) << "Cannot ask the sound server for its sources:"
                                 << pa_strerror(pa_context_errno(m_context));
            m_partsPending = 0;
            return;
        }
        armDeadline();
    }

    static void onServerInfo(pa_context*, const pa_server_info* info, void* p) {
        auto* self = static_cast<ServerWatch*>(p);
        if (info && info->default_source_name)
            self->m_defaultSource = QString::fromUtf8(info->default_source_name);
        if (info && info->default_sink_name)
            self->m_defaultSink = QString::fromUtf8(info->default_sink_name);
        self->partDone();
    }

    static void onSourceInfo(pa_context*, const pa_source_info* info, int eol, void* p) {
        auto* self = static_cast<ServerWatch*>(p);
        if (eol == 0 && info) {
            self->m_found.append(
                {QString::fromUtf8(info->name),
                 QString::fromUtf8(info->description ? info->description : info->name), false,
                 info->monitor_of_sink != PA_INVALID_INDEX});
            if (info->monitor_of_sink != PA_INVALID_INDEX && info->monitor_of_sink_name)
                self->m_monitorOf.insert(QString::fromUtf8(info->name),
                                         QString::fromUtf8(info->monitor_of_sink_name));
            return;
        }
        if (eol < 0)
            qCWarning(lcCapture) << "The sound server did not list its sources:"
                                 << pa_strerror(pa_context_errno(self->m_context));
        self->partDone();
    }

    void partDone() {
        if (m_partsPending == 0 || --m_partsPending > 0) return;
        disarmDeadline();
        // The default first, then the other inputs, then the monitors, each in the server's
        // order.
        for (CaptureDevice& d : m_found) {
            d.isDefault = d.id == m_defaultSource;
            d.monitorsDefaultOutput =
                d.isMonitor && !m_defaultSink.isEmpty() && m_monitorOf.value(d.id) == m_defaultSink;
        }
        auto rank = [](const CaptureDevice& d) { return d.isDefault ? 0 : d.isMonitor ? 2 : 1; };
        std::stable_sort(
            m_found.begin(), m_found.end(),
            [&](const CaptureDevice& a, const CaptureDevice& b) { return rank(a) < rank(b); });
        publish(std::move(m_found), QString());
        m_found.clear();
        if (m_refreshAgain) refresh();
    }

    // Forgets a query in flight; its operations went with the connection.
    void resetRefresh() {
        m_partsPending = 0;
        m_refreshAgain = false;
        m_found.clear();
        disarmDeadline();
    }

    // The deadline runs from the start of a connection or query until its answer; one that is
    // already running keeps its time.
    void armDeadline() {
        if (!m_deadlineRunning) startTimer(m_deadline, CaptureSource::kStartTimeoutMs);
        m_deadlineRunning = true;
    }
    void disarmDeadline() {
        stopTimer(m_deadline);
        m_deadlineRunning = false;
    }

    // True when it changed what the owner sees.
    bool publish(QList<CaptureDevice> inputs, const QString& reason) {
        {
            std::lock_guard lock(m_mutex);
            const bool same =
                reason == m_reason &&
                std::equal(inputs.begin(), inputs.end(), m_inputs.begin(), m_inputs.end(),
                           [](const CaptureDevice& a, const CaptureDevice& b) {
                               return a.id == b.id && a.description == b.description &&
                                      a.isDefault == b.isDefault && a.isMonitor == b.isMonitor &&
                                      a.monitorsDefaultOutput == b.monitorsDefaultOutput;
                           });
            if (same) return false;
            m_inputs = std::move(inputs);
            m_reason = reason;
        }
        m_changed();
        return true;
    }

    const std::function<void()> m_changed;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_mainloop_api* m_api = nullptr;
    pa_time_event* m_retry = nullptr;     // connects when it fires
    pa_time_event* m_deadline = nullptr;  // the server did not answer in time when it fires

    // The watch thread's, or touched with the loop locked.
    pa_context* m_context = nullptr;
    bool m_failed = false;  // m_context failed; the retry replaces it
    bool m_up = false;      // m_context was ready
    bool m_deadlineRunning = false;
    int m_partsPending = 0;  // answers the query in flight still waits for
    bool m_refreshAgain = false;
    QString m_defaultSource;
    QString m_defaultSink;
    QHash<QString, QString> m_monitorOf;  // monitor source -> its sink
    QList<CaptureDevice> m_found;

    // What the owner reads.
    mutable std::mutex m_mutex;
    QList<CaptureDevice> m_inputs;
    QString m_reason;
};

PulseCaptureBackend::PulseCaptureBackend(QObject* parent) : CaptureBackend(parent) {
    // Connected before the watch thread starts, so its first announcement is not lost.
    connect(&m_changeWaiting, &ThreadWake::woken, this, &PulseCaptureBackend::inputsChanged);
    m_watch = std::make_unique<ServerWatch>([this] { announceChange(); });
}

PulseCaptureBackend::~PulseCaptureBackend() {
    // The watch thread ends first: nothing announces a change to a backend half gone.
    m_watch.reset();
}

bool PulseCaptureBackend::serverConfigured() {
    const QString server = qEnvironmentVariable("PULSE_SERVER").simplified();
    if (!server.isEmpty()) {
        const QStringList entries = server.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return std::any_of(entries.begin(), entries.end(), serverEntryReachable);
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/pulse/native"));
}

bool PulseCaptureBackend::useClientApi() {
    const QString forced = qEnvironmentVariable("VOSPA_AUDIO_BACKEND").trimmed().toLower();
    if (forced == QLatin1String("pulse")) return true;
    return forced != QLatin1String("qt") && serverConfigured();
}

bool PulseCaptureBackend::connectToServer() {
    m_watch->connectSoon();
    return serverConfigured();
}

void PulseCaptureBackend::announceChange() {
    // From the watch thread to the owner's, by a wake that carries nothing (the list itself is
    // published under the watch's mutex); changes made before the owner woke are told once.
    m_changeWaiting.post();
}

QList<CaptureDevice> PulseCaptureBackend::inputs() {
    return m_watch->inputs();
}

QString PulseCaptureBackend::unavailableReason() const {
    return m_watch->unavailableReason();
}

AudioFormat PulseCaptureBackend::captureFormat(const QString&) {
    // The server converts whatever the source delivers.
    return formats::recordingAudioFormat();
}

std::unique_ptr<CaptureSource> PulseCaptureBackend::createSource() {
    return std::make_unique<PulseCaptureSource>();
}
