#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The headers of the 16-bit PCM wav files this program writes, and how their sizes are kept true.
//
// Three kinds exist:
//  - the canonical 44-byte header of older recordings: "RIFF", "WAVE", a 16-byte "fmt " chunk,
//    then the "data" chunk;
//  - the current header: the same with a 28-byte "JUNK" chunk after "WAVE", holding the place of
//    a "ds64" chunk in case the recording grows past 4 GiB;
//  - RF64: that header once the data passed 4 GiB: "RF64" instead of "RIFF", "ds64" instead of
//    "JUNK", the real sizes in the ds64 chunk and 0xFFFFFFFF in the 32-bit size fields.
// In every kind the data chunk runs to the end of the file.
namespace wavheader {

// The current kind's header for no audio yet: RIFF, the 28-byte JUNK place for ds64, a 16-byte
// PCM fmt chunk for 16-bit samples, then the data chunk. sizePatches() keeps it true as audio
// follows.
QByteArray emptyHeader(int channels, int sampleRate);

// How far into a file its header may reach; more is not a header this program wrote.
constexpr std::int64_t kMaxHeaderSize = 512;

struct Layout {
    std::int64_t ds64Offset = -1;  // start of the JUNK/ds64 chunk's body, or -1 when there is none
    std::int64_t dataOffset = 0;   // first byte of the audio
    int blockAlign = 0;            // bytes per frame
    int channels = 0;
    int sampleRate = 0;
    bool rf64 = false;  // the header is in its RF64 form now
};

// Reads the header at the start of `head` (at least the first kMaxHeaderSize bytes of the file,
// or the whole file when shorter). Null with *why when it is not a 16-bit PCM header of one of the
// three kinds.
std::optional<Layout> parse(const QByteArray& head, QString* why = nullptr);

// True when `dataBytes` of audio behind a header of `layout` need the RF64 form: the RIFF size
// (the file's length minus 8) no longer fits 32 bits.
bool needsRf64(const Layout& layout, std::int64_t dataBytes);

// The bytes to write, at their offsets, so that the header describes exactly `dataBytes` of audio:
// the plain RIFF form while that fits, else the RF64 form (only when the layout has the ds64
// place; a canonical header is capped at the most that 32 bits can describe).
struct Patch {
    std::int64_t offset;
    QByteArray bytes;
};
std::vector<Patch> sizePatches(const Layout& layout, std::int64_t dataBytes);

// The most audio, in bytes, a header of `layout` can describe.
std::int64_t maxDataBytes(const Layout& layout);

// Crash recovery: rewrites the sizes of a wav file cut off before its header was final from the
// file's length, counting whole frames only (a partial trailing frame is cut off), in the RF64
// form when the data passes 4 GiB. Refuses anything but a header of the three kinds.
bool repair(const QString& path, QString* error);

}  // namespace wavheader
