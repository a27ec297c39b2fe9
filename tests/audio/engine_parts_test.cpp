// The conversion of foreign device formats (the ring has its own tests in engine_ring_test).

#include "CaptureConverter.h"

#include "AudioProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

// The 44.1 kHz stereo Int16 input is the recording format itself, so convert hands back the
// caller's own buffer, as the pointer comparison checks.
TEST(EngineConvert, RecordingFormatPassesThrough) {
    AudioFormat f;
    f.setSampleRate(44100);
    f.setChannelCount(2);
    f.setSampleFormat(AudioFormat::Int16);
    CaptureConverter c;
    ASSERT_TRUE(c.setInputFormat(f, nullptr));
    EXPECT_TRUE(c.passthrough());
    const std::int16_t in[4] = {1, -2, 3, -4};
    const std::int16_t* out = nullptr;
    std::int64_t frames = 0;
    // The count is in frames, not bytes: two stereo frames are the four int16 values.
    ASSERT_TRUE(c.convert(reinterpret_cast<const char*>(in), 2, &out, &frames));
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(out, in);
}

// A device that only offers its own format (here 48 kHz mono float, or 8-bit 22 kHz) still
// gives a 44.1 kHz stereo recording of the same sound and length.
TEST(EngineConvert, ForeignFormatsBecomeTheRecordingFormat) {
    // Each case gives a rate, channel count and sample layout that differs from the recording
    // format.
    struct Case {
        int rate;
        int channels;
        AudioFormat::SampleFormat sampleFormat;
    };
    for (const Case& k : {Case{48000, 1, AudioFormat::Float}, Case{22050, 2, AudioFormat::UInt8},
                          Case{96000, 2, AudioFormat::Int32}}) {
        SCOPED_TRACE(k.rate);
        AudioFormat f;
        f.setSampleRate(k.rate);
        f.setChannelCount(k.channels);
        f.setSampleFormat(k.sampleFormat);
        CaptureConverter c;
        ASSERT_TRUE(c.setInputFormat(f, nullptr));
        EXPECT_FALSE(c.passthrough());
        EXPECT_EQ(c.inputBytesPerFrame(), f.bytesPerFrame());

        // One second is as many frames as the rate, e.g. 48000 at 48 kHz, so every case should
        // come out near 44100 frames.
        const int frames = k.rate;  // one second, fed in 10 ms blocks
        std::vector<char> input(std::size_t(frames) * std::size_t(f.bytesPerFrame()));
        for (int i = 0; i < frames; ++i) {
            const double v = 0.5 * std::sin(2 * std::numbers::pi * 440 * i / k.rate);
            for (int ch = 0; ch < k.channels; ++ch) {
                char* p = input.data() + std::size_t(i) * f.bytesPerFrame() +
                          std::size_t(ch) * f.bytesPerSample();
                if (k.sampleFormat == AudioFormat::Float) {
                    const float s = float(v);
                    std::memcpy(p, &s, 4);
                } else if (k.sampleFormat == AudioFormat::UInt8) {
                    *p = char(static_cast<unsigned char>(std::lround(128 + v * 127)));
                } else {
                    // Full-scale Int32, so 0.5 becomes about 1073741823.
                    const std::int32_t s = std::int32_t(v * 2147483647.0);
                    std::memcpy(p, &s, 4);
                }
            }
        }
        std::vector<float> mono;
        // Averages left and right and scales to about ±1: (l + r) / 2 / 32768 is (l + r) / 65536.
        auto take = [&](const std::int16_t* out, std::int64_t n) {
            for (std::int64_t i = 0; i < n; ++i)
                mono.push_back((out[2 * i] + out[2 * i + 1]) / 65536.0f);
        };
        // Integer division: 22050 / 100 gives 220, so 100 full blocks cover 22000 frames and
        // std::min trims the 101st to the last 50.
        const int block = k.rate / 100;
        for (int at = 0; at < frames; at += block) {
            const std::int16_t* out = nullptr;
            std::int64_t n = 0;
            ASSERT_TRUE(c.convert(input.data() + std::size_t(at) * f.bytesPerFrame(),
                                  std::min(block, frames - at), &out, &n));
            take(out, n);
        }
        const std::int16_t* out = nullptr;
        std::int64_t n = 0;
        // drain collects what the converter still holds after the last block; without it the
        // length could fall short of 44100.
        ASSERT_TRUE(c.drain(&out, &n));
        take(out, n);
        EXPECT_NEAR(double(mono.size()), 44100.0, 50.0);
        EXPECT_NEAR(dominantFrequency(mono, 44100), 440.0, 3.0);
        // A sine of peak 0.5 has RMS 0.5/√2 ≈ 0.354, about −9.0 dBFS, so the level must survive
        // conversion.
        EXPECT_NEAR(rmsDbfs(mono, 44100, 0.1, 0.9), 20 * std::log10(0.5 / std::sqrt(2.0)), 1.0);
    }
}
