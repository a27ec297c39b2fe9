#pragma once

#include "RecordingFormats.h"
#include "StreamFormat.h"

#include <QString>

#include <cstdint>
#include <memory>

struct stat;

// Encodes interleaved signed 16-bit stereo at 44100 Hz into one of the six recording formats.
// One thread (the engine's encoder thread) owns a writer and makes every call but one:
// syncToStorage() may run on another thread, so that a slow storage device never holds up the
// encoding.
class AudioFileWriter {
public:
    // The recording format (see RecordingFormats.h), under the names the writer's users know.
    static constexpr int kSampleRate = formats::kSampleRate;
    static constexpr int kChannels = formats::kChannels;

    virtual ~AudioFileWriter() = default;

    // Creates the file, never over anything already at `path`. On failure returns null, sets
    // *error and leaves no file behind; *fileExisted tells whether it failed because something
    // (a file, a folder, a device) is already there, so the caller can pick another name.
    static std::unique_ptr<AudioFileWriter> create(const QString& path,
                                                   libZPlay::TStreamFormat format, QString* error,
                                                   bool* fileExisted = nullptr);

    // Encodes `frames` frames (2 samples each).
    virtual bool write(const std::int16_t* interleaved, std::int64_t frames) = 0;

    // Hands everything encoded so far to the system, so that a reader (or a crash of this
    // program) sees a decodable file; for wav this also brings the header sizes up to date. Never
    // waits for the storage device. Returns false once the writer has failed, also when an
    // earlier syncToStorage() on another thread failed.
    //
    // Writers that do not split the two may leave this as it is: it then does flushToDisk().
    virtual bool flush() { return flushToDisk(); }

    // Asks the system to put on the storage device what was handed to it so far, and waits for
    // that: a power cut then loses at most what came after. Safe to call from another thread
    // while the owner calls write() and flush(); calls are serialised with each other. Must not
    // overlap finish() (stop syncing first); once the file is closed it does nothing and returns
    // the recorded outcome. A failure is recorded as the writer's error: errorString() names it
    // and the owner's next write(), flush() or finish() returns false. Returns false when this
    // sync failed or the writer had already failed.
    //
    // Writers whose flush() already syncs may leave this as it is.
    virtual bool syncToStorage() { return true; }

    // flush() and syncToStorage(), on the calling thread.
    virtual bool flushToDisk() = 0;

    // Drains the encoder, writes the trailer, syncs and closes the file. After a failed write the
    // file is cut back to the last point that was completely on disk (for wav with its header
    // sizes rewritten to match), so what it holds decodes to its end; finish() still returns
    // false and errorString() tells the first cause. Idempotent.
    virtual bool finish() = 0;

    // The first cause of failure; thread-safe.
    virtual QString errorString() const = 0;
    virtual std::int64_t framesWritten() const = 0;

    // Where finish() puts the file when its folder vanished while it was written (the open file
    // still holds the audio): first the folder is made again; when that fails, this folder.
    virtual void setRescueFolder(const QString& folder) = 0;
    // Where the file is after finish(): the path it was created with, or where it was rescued to.
    virtual QString finalPath() const = 0;
    virtual bool rescued() const = 0;

    // For tests: every sync of an output file calls `sync` instead of fdatasync(), and every
    // look-up of an output file's path by name calls `stat` instead of stat(). nullptr restores
    // the system call. Set while no writer is in use.
    static void setSyncFunctionForTesting(int (*sync)(int fd));
    static void setStatFunctionForTesting(int (*stat)(const char* path, struct stat* info));
};

// Rewrites the sizes of a wav file cut off before its header was final (RF64 form once its data
// passed 4 GiB). Returns false with *error when the file is not a wav file this program wrote.
bool repairWavHeader(const QString& path, QString* error);
