#pragma once

#include "RecordingFormats.h"
#include "StreamFormat.h"

#include <QString>

#include <cstdint>
#include <memory>

// Encodes interleaved signed 16-bit stereo at 44100 Hz into one of the six recording formats.
// Not thread-safe: one thread (the engine's encoder thread) owns a writer.
class AudioFileWriter {
public:
    // The recording format (see RecordingFormats.h), under the names the writer's users know.
    static constexpr int kSampleRate = formats::kSampleRate;
    static constexpr int kChannels = formats::kChannels;

    virtual ~AudioFileWriter() = default;

    // Creates the file. On failure returns null, sets *error and leaves no file behind.
    static std::unique_ptr<AudioFileWriter> create(const QString& path,
                                                   libZPlay::TStreamFormat format, QString* error);

    // Encodes `frames` frames (2 samples each).
    virtual bool write(const std::int16_t* interleaved, std::int64_t frames) = 0;
    // Pushes everything encoded so far to the file so that a reader (or a crash) sees a
    // decodable file; for wav this also brings the header sizes up to date.
    virtual bool flushToDisk() = 0;
    // Drains the encoder, writes the trailer and closes the file. After a failed write the file
    // is cut back to the last point that was completely on disk (for wav with its header sizes
    // rewritten to match), so what it holds decodes to its end; finish() still returns false and
    // errorString() tells the first cause. Idempotent.
    virtual bool finish() = 0;

    virtual QString errorString() const = 0;
    virtual std::int64_t framesWritten() const = 0;

    // Where finish() puts the file when its folder vanished while it was written (the open file
    // still holds the audio): first the folder is made again; when that fails, this folder.
    virtual void setRescueFolder(const QString& folder) = 0;
    // Where the file is after finish(): the path it was created with, or where it was rescued to.
    virtual QString finalPath() const = 0;
    virtual bool rescued() const = 0;
};

// Rewrites the sizes of a wav file cut off before its header was final (RF64 form once its data
// passed 4 GiB). Returns false with *error when the file is not a wav file this program wrote.
bool repairWavHeader(const QString& path, QString* error);
