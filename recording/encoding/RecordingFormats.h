#pragma once

#include "AudioFormat.h"
#include "StreamFormat.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>

// Everything the program knows about its output formats, in one table: the format selector's
// items, the stream-format codes, file extensions and how each file is made. Nothing else
// may keep its own copy of any of these facts.
namespace formats {

// What is recorded: interleaved signed 16-bit samples, stereo, 44.1 kHz.
constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;
constexpr int kBytesPerFrame = kChannels * kBytesPerSample;

// The same as a format: what capture asks for and what preview plays.
constexpr AudioFormat recordingAudioFormat() {
    static_assert(kBytesPerSample == 2, "the recording format is 16-bit");
    return {kSampleRate, kChannels, AudioFormat::Int16};
}

// How a format's file is made.
enum class Encoding { Mp3, Vorbis, Flac, Aac, Wav, Pcm };

struct Format {
    libZPlay::TStreamFormat code;
    const char* extension;  // also the text of the format selector's item
    const char* demuxer;    // FFmpeg's demuxer that reads the file back (preview)
    Encoding encoding;
    int bitRate;           // 0: not set by bit rate
    int compressionLevel;  // -1: not set by level
};

// In the order of the format selector's items: mp3, ogg, flac, aac, wav, pcm.
std::span<const Format> all();

// The entry for a stream-format code, or null for a code that is not a recording format.
const Format* byCode(libZPlay::TStreamFormat code);
// The entry for an extension (case-insensitive, no dot), or null.
const Format* byExtension(const QString& extension);

// The selector's item texts, in order.
QStringList extensions();
// Stream-format codes in selector order (the window's formatCodes).
QList<libZPlay::TStreamFormat> codes();

}  // namespace formats

// File extension (without dot) of a recording format, or empty for an unknown code.
QString extensionForFormat(libZPlay::TStreamFormat format);
