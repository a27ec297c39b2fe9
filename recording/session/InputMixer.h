#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Sums the two sides of a take recorded from two inputs at once (the microphone and what the
// speakers play) into one stream, both sides already in the recording format (interleaved signed
// 16-bit stereo).
//
// Each side waits in its own queue until the other has audio for the same stretch of time; only
// what both hold is mixed. The sum goes through a peak limiter instead of a fixed cut: a voice
// over quiet system audio (most of a call or a commentary) keeps the level it has alone, and only
// the moments when both are loud together are turned down, just enough to stay under the ceiling,
// so two full-scale sources never clip. The limiter acts at once on a peak and lets go over
// kReleaseMs, which keeps its work inaudible on speech.
//
// Used by the encoder thread alone.
class InputMixer {
public:
    static constexpr int kSides = 2;
    static constexpr int kChannels = 2;
    // The loudest sample the mix may hold: -1 dBFS.
    static constexpr float kCeiling = 0.891f;
    static constexpr int kReleaseMs = 200;

    explicit InputMixer(int sampleRate);

    // Frames of `side`, after the ones it already holds.
    void push(int side, const std::int16_t* frames, std::int64_t count);
    // `count` frames of silence for `side`: time it has no audio for (it started late, stalled or
    // is gone).
    void pad(int side, std::int64_t count);
    // `count` frames of silence before what `side` holds now (the time before it began).
    void padBefore(int side, std::int64_t count);
    // Forgets the `count` oldest frames of `side` (audio that came after its time was filled).
    void drop(int side, std::int64_t count);
    std::int64_t queued(int side) const;

    // Mixes the frames both sides hold. The result stays valid until the next call.
    std::int64_t mix(const std::int16_t** out);
    // At the end of a take: mixes everything left, the shorter side filled with silence.
    std::int64_t mixAll(const std::int16_t** out);

private:
    struct Queue {
        std::vector<std::int16_t> samples;
        std::size_t readAt = 0;  // in samples
        std::int64_t frames() const { return std::int64_t((samples.size() - readAt) / kChannels); }
        const std::int16_t* data() const { return samples.data() + readAt; }
        void consume(std::int64_t count);
    };

    std::int64_t mixFrames(std::int64_t count, const std::int16_t** out);

    std::array<Queue, kSides> m_queues;
    std::vector<std::int16_t> m_out;
    float m_gain = 1.0f;
    float m_release;  // per frame, towards 1
};
