// tone_player: plays a steady sine into a PulseAudio sink until it is stopped, for the test sound
// servers that have no tone of their own (pipewire-pulse has no module-sine).
//
//   tone_player [--sink NAME] [--frequency HZ] [--amplitude A] [--rate HZ] [--channels N]
//               [--latency-msec MS] [--name NAME]
//
// The samples are computed, never read from a file, and written only when the server asks for
// them, so the server's clock alone sets the pace: nothing here can drift from it or fall behind
// a timer of its own. The server keeps --latency-msec of tone queued (500 ms by default), enough
// to ride out this process, or the server's thread that takes in client data, being kept off
// the CPU for a while on a busy machine; a continuous tone loses nothing by being queued.
// The stream may not be moved: if its sink goes away the tone ends instead of turning up on
// another sink. Exits 0 on SIGTERM or SIGINT, 1 when the server or the stream fails; each
// underrun is reported on stderr.

#include <pulse/pulseaudio.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string sink = "tonesink";
    std::string name = "vospa-tone";
    unsigned frequency = 440;
    double amplitude = 0.5;  // -6 dBFS
    unsigned rate = 44100;
    unsigned channels = 2;
    unsigned latencyMs = 500;
};

struct Player {
    Options opt;
    pa_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    // One exact repeat of the tone: rate / gcd(rate, frequency) frames hold a whole number of
    // cycles, so playing it over and over gives the frequency exactly, with no seam.
    std::vector<float> cycle;
    size_t position = 0;
    unsigned long underruns = 0;
    int exitCode = 0;
};

double monotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void quit(Player& p, int code) {
    p.exitCode = code;
    pa_mainloop_quit(p.loop, code);
}

void onWrite(pa_stream* s, size_t bytes, void* data) {
    auto& p = *static_cast<Player*>(data);
    const size_t frameBytes = sizeof(float) * p.opt.channels;
    while (bytes >= frameBytes) {
        void* buffer = nullptr;
        size_t n = bytes;
        if (pa_stream_begin_write(s, &buffer, &n) < 0 || buffer == nullptr) {
            std::fprintf(stderr, "tone_player: cannot write: %s\n",
                         pa_strerror(pa_context_errno(p.context)));
            quit(p, 1);
            return;
        }
        n -= n % frameBytes;
        if (n == 0) {
            pa_stream_cancel_write(s);
            return;
        }
        auto* out = static_cast<float*>(buffer);
        for (size_t frame = 0; frame < n / frameBytes; ++frame) {
            const float v = p.cycle[p.position];
            if (++p.position == p.cycle.size()) p.position = 0;
            for (unsigned c = 0; c < p.opt.channels; ++c) *out++ = v;
        }
        if (pa_stream_write(s, buffer, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            std::fprintf(stderr, "tone_player: cannot write: %s\n",
                         pa_strerror(pa_context_errno(p.context)));
            quit(p, 1);
            return;
        }
        bytes -= n;
    }
}

void onUnderflow(pa_stream*, void* data) {
    auto& p = *static_cast<Player*>(data);
    ++p.underruns;
    std::fprintf(stderr, "tone_player: underrun %lu at %.3f s (monotonic)\n", p.underruns,
                 monotonicSeconds());
}

void onStreamState(pa_stream* s, void* data) {
    auto& p = *static_cast<Player*>(data);
    switch (pa_stream_get_state(s)) {
    case PA_STREAM_READY: {
        const pa_buffer_attr* a = pa_stream_get_buffer_attr(s);
        std::fprintf(stderr, "tone_player: playing %u Hz into %s (tlength %u, minreq %u bytes)\n",
                     p.opt.frequency, pa_stream_get_device_name(s), a ? a->tlength : 0,
                     a ? a->minreq : 0);
        break;
    }
    case PA_STREAM_FAILED:
        std::fprintf(stderr, "tone_player: stream failed: %s\n",
                     pa_strerror(pa_context_errno(p.context)));
        quit(p, 1);
        break;
    case PA_STREAM_TERMINATED:
        std::fprintf(stderr, "tone_player: stream ended by the server\n");
        quit(p, 1);
        break;
    default:
        break;
    }
}

bool connectStream(Player& p) {
    pa_sample_spec sampleFormat{};
    sampleFormat.format = PA_SAMPLE_FLOAT32LE;
    sampleFormat.rate = p.opt.rate;
    sampleFormat.channels = static_cast<uint8_t>(p.opt.channels);
    pa_channel_map map;
    pa_channel_map_init_auto(&map, p.opt.channels, PA_CHANNEL_MAP_DEFAULT);
    p.stream = pa_stream_new(p.context, "tone", &sampleFormat, &map);
    if (p.stream == nullptr) return false;
    pa_stream_set_state_callback(p.stream, onStreamState, &p);
    pa_stream_set_write_callback(p.stream, onWrite, &p);
    pa_stream_set_underflow_callback(p.stream, onUnderflow, &p);

    const auto bytes = static_cast<uint32_t>(pa_usec_to_bytes(
        pa_usec_t(p.opt.latencyMs) * PA_USEC_PER_MSEC, &sampleFormat));
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = bytes;
    // Asked for in quarters of the queue: a late refill still finds three quarters queued.
    attr.minreq = bytes / 4;
    // Playing starts once the queue is full, and after an underrun again at once.
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(-1);
    // At full volume whatever the server remembers for this name; the amplitude sets the level.
    pa_cvolume volume;
    pa_cvolume_set(&volume, p.opt.channels, PA_VOLUME_NORM);
    return pa_stream_connect_playback(p.stream, p.opt.sink.c_str(), &attr,
                                      static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE |
                                                                     PA_STREAM_START_UNMUTED),
                                      &volume, nullptr) == 0;
}

void onContextState(pa_context* c, void* data) {
    auto& p = *static_cast<Player*>(data);
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY:
        if (!connectStream(p)) {
            std::fprintf(stderr, "tone_player: cannot play into %s: %s\n", p.opt.sink.c_str(),
                         pa_strerror(pa_context_errno(c)));
            quit(p, 1);
        }
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        std::fprintf(stderr, "tone_player: server connection ended: %s\n",
                     pa_strerror(pa_context_errno(c)));
        quit(p, 1);
        break;
    default:
        break;
    }
}

void onSignal(pa_mainloop_api*, pa_signal_event*, int, void* data) {
    quit(*static_cast<Player*>(data), 0);
}

bool parseUnsigned(const char* s, unsigned lo, unsigned hi, unsigned* out) {
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(s, &end, 10);
    if (errno != 0 || end == s || *end != '\0' || v < lo || v > hi) return false;
    *out = static_cast<unsigned>(v);
    return true;
}

bool parseArgs(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return false;
        const char* v = argv[++i];
        bool ok = true;
        if (arg == "--sink") {
            o->sink = v;
        } else if (arg == "--name") {
            o->name = v;
        } else if (arg == "--frequency") {
            ok = parseUnsigned(v, 1, 20000, &o->frequency);
        } else if (arg == "--rate") {
            ok = parseUnsigned(v, 8000, 192000, &o->rate);
        } else if (arg == "--channels") {
            ok = parseUnsigned(v, 1, 8, &o->channels);
        } else if (arg == "--latency-msec") {
            ok = parseUnsigned(v, 10, 2000, &o->latencyMs);
        } else if (arg == "--amplitude") {
            char* end = nullptr;
            o->amplitude = std::strtod(v, &end);
            ok = end != v && *end == '\0' && o->amplitude > 0 && o->amplitude <= 1;
        } else {
            ok = false;
        }
        if (!ok) return false;
    }
    return o->frequency * 2 < o->rate;
}

}  // namespace

int main(int argc, char** argv) {
    Player p;
    if (!parseArgs(argc, argv, &p.opt)) {
        std::fprintf(stderr,
                     "usage: tone_player [--sink NAME] [--frequency HZ] [--amplitude 0..1] "
                     "[--rate HZ] [--channels N] [--latency-msec MS] [--name NAME]\n");
        return 2;
    }
    const unsigned frames = p.opt.rate / std::gcd(p.opt.rate, p.opt.frequency);
    p.cycle.resize(frames);
    for (unsigned i = 0; i < frames; ++i) {
        // Reduced modulo the rate so the phase stays exact for every sample of the repeat.
        const double phase = double((unsigned long long)i * p.opt.frequency % p.opt.rate) /
                             double(p.opt.rate);
        p.cycle[i] = static_cast<float>(p.opt.amplitude * std::sin(2.0 * std::numbers::pi * phase));
    }

    p.loop = pa_mainloop_new();
    pa_mainloop_api* api = pa_mainloop_get_api(p.loop);
    pa_signal_init(api);
    pa_signal_new(SIGTERM, onSignal, &p);
    pa_signal_new(SIGINT, onSignal, &p);
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, p.opt.name.c_str());
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "test");
    p.context = pa_context_new_with_proplist(api, p.opt.name.c_str(), props);
    pa_proplist_free(props);
    pa_context_set_state_callback(p.context, onContextState, &p);
    if (pa_context_connect(p.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        std::fprintf(stderr, "tone_player: cannot connect to the server: %s\n",
                     pa_strerror(pa_context_errno(p.context)));
        return 1;
    }
    int ret = 0;
    pa_mainloop_run(p.loop, &ret);
    if (p.underruns > 0)
        std::fprintf(stderr, "tone_player: %lu underruns in all\n", p.underruns);
    if (p.stream) {
        pa_stream_disconnect(p.stream);
        pa_stream_unref(p.stream);
    }
    pa_context_disconnect(p.context);
    pa_context_unref(p.context);
    pa_signal_done();
    pa_mainloop_free(p.loop);
    return p.exitCode;
}
