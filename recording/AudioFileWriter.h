#pragma once

#include "AudioEngine.h"

#include <QString>

#include <cstdint>
#include <memory>

// Encodes interleaved signed 16-bit stereo at 44100 Hz into one of the six recording formats.
// Not thread-safe: one thread (the engine's encoder thread) owns a writer.
class AudioFileWriter {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    virtual ~AudioFileWriter() = default;

    // Creates the file. On failure returns null, sets *error and leaves no file behind.
    static std::unique_ptr<AudioFileWriter> create(const QString& path,
                                                   libZPlay::TStreamFormat format,
                                                   QString* error);

    // Encodes `frames` frames (2 samples each).
    virtual bool write(const std::int16_t* interleaved, std::int64_t frames) = 0;
    // Pushes everything encoded so far to the file so that a reader (or a crash) sees a
    // decodable file; for wav this also brings the header sizes up to date.
    virtual bool flushToDisk() = 0;
    // Drains the encoder, writes the trailer and closes the file.
    virtual bool finish() = 0;

    virtual QString errorString() const = 0;
    virtual std::int64_t framesWritten() const = 0;
};

// File extension (without dot) of a recording format, or empty for an unknown code.
QString extensionForFormat(libZPlay::TStreamFormat format);

// Rewrites the RIFF and data chunk sizes of a wav file cut off before its header was final.
// Returns false with *error when the file is not a wav file this program wrote.
bool repairWavHeader(const QString& path, QString* error);
