#pragma once

// What every connection of ours to the sound server's PulseAudio client API shares: how it
// introduces itself, how it is taken down, the sample format, and what the server's errors mean.

#include <pulse/pulseaudio.h>

#include <QString>

#include <cstdint>
#include <memory>

namespace pulse {

// A new, unconnected context named after the program; null when out of memory.
pa_context* newContext(pa_mainloop_api* api);

// Disconnects and releases a context, its callbacks cleared first so none runs during teardown.
// Called on the context's loop thread, or with its loop locked.
void releaseContext(pa_context* context);

struct ContextRelease {
    void operator()(pa_context* context) const { releaseContext(context); }
};
using ContextPtr = std::unique_ptr<pa_context, ContextRelease>;

// 16-bit little-endian samples, the only sample format our streams use.
pa_sample_spec s16SampleFormat(std::uint32_t rate, std::uint8_t channels);

// What an error of the connection itself (no server, gone, silent) means to the user, or the
// library's own text for anything else. Device errors differ between recording and playback and
// are worded by each before falling back on this.
QString connectionErrorText(int error);

}  // namespace pulse
