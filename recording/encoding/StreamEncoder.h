#pragma once

#include <QString>

#include <cstdint>
#include <memory>

#include "StreamFormat.h"

// Where an encoder puts the bytes of its file. The writer behind it owns the file and its safety
// rules; the encoder only says where a whole unit (an mp3 frame, an ogg page, a flac frame, an
// aac packet) ends, since the file can be cut back only there and still decode to its end.
class EncodedOutput {
public:
    virtual ~EncodedOutput() = default;
    virtual bool append(const void* data, std::size_t size) = 0;
    // Everything appended so far ends in whole units.
    virtual void markWholeUnits() = 0;
    // What has been appended so far: the offset of the next append.
    virtual std::int64_t size() const = 0;
    // Replaces bytes appended earlier (a header completed once the stream ends).
    virtual bool writeAt(std::int64_t offset, const void* data, std::size_t size) = 0;
};

// Turns interleaved 16-bit stereo at 44.1 kHz into the bytes of one kind of file. One thread
// makes every call. A call that fails returns false; errorString() then tells why in the
// encoder's words, or is empty when the output refused the bytes (the writer knows why).
class StreamEncoder {
public:
    virtual ~StreamEncoder() = default;

    // Writes the file's header, if it has one.
    virtual bool start(EncodedOutput& out) = 0;
    virtual bool encode(const std::int16_t* interleaved, std::int64_t frames) = 0;
    // Hands out what whole units it holds back (ogg pages not yet full), so the file ends
    // cleanly after the next flush to disk.
    virtual bool flush() { return true; }
    // Encodes what is left and completes the headers.
    virtual bool finish() = 0;

    // PCM without an encoder: any whole sample frame after dataOffset() is a clean end.
    virtual bool isPcm() const { return false; }
    virtual std::int64_t dataOffset() const { return 0; }

    QString errorString() const { return m_error; }

protected:
    bool fail(const QString& text) {
        m_error = text;
        return false;
    }
    QString m_error;
};

// The encoder for a recording format, or null for a code that is not one.
std::unique_ptr<StreamEncoder> makeStreamEncoder(libZPlay::TStreamFormat format);
