#pragma once

#include "StreamEncoder.h"

#include <QString>

#include <cstdint>
#include <memory>

class PlaybackDecoder;

// Brings audio of any sample format, channel count and rate into the recording format; an
// adjustable one can also put out a little more or less than the rates alone say.
class AudioResampler {
public:
    virtual ~AudioResampler() = default;
    // The most frames convert() puts out for `frames` in (also what it still holds).
    virtual int maxOutput(int frames) = 0;
    // Converts whole input frames (null input: hands out what it holds). Returns the frames put
    // out, or -1.
    virtual int convert(const std::uint8_t* input, int frames, std::int16_t* out, int capacity) = 0;
    // From now on puts out `delta` more frames (fewer when negative) over the next `distance`.
    virtual bool setCompensation(int delta, int distance) = 0;
};

struct ResamplerInput {
    int sampleFormat = 0;  // an AudioFormat::SampleFormat
    int channels = 0;
    int sampleRate = 0;
    bool adjustable = false;
};

// What the FFmpeg module does for the program: the aac encoder, the decoder for preview and
// lengths, and the resampler for inputs that do not deliver the recording format. FFmpeg's
// libraries are a large part of the program's memory and start-up; they are loaded the first
// time one of these is needed, not before.
struct FfmpegFunctions {
    // rawDemuxer: FFmpeg's demuxer for a headerless file, or null to recognise the file.
    std::unique_ptr<PlaybackDecoder> (*openDecoder)(const QString& path, const char* rawDemuxer,
                                                    QString* why);
    std::unique_ptr<StreamEncoder> (*makeAacEncoder)(int bitRate);
    std::unique_ptr<AudioResampler> (*makeResampler)(const ResamplerInput& input, QString* why);
};

// The module's one exported function: the table for this version of the program, or null when
// the module was built for another one.
constexpr int kFfmpegModuleVersion = 1;
using FfmpegModuleEntry = const FfmpegFunctions* (*)(int version);
#define VOSPA_FFMPEG_ENTRY "vospa_ffmpeg_functions"

namespace ffmpegmodule {

// The module's functions, loaded the first time they are asked for; null with *error (why, in
// a sentence) when the module cannot be loaded. Any thread.
const FfmpegFunctions* functions(QString* error);

}  // namespace ffmpegmodule
