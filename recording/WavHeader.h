#pragma once

#include <QString>

#include <cstdint>

// The canonical 44-byte header of a 16-bit PCM wav file: "RIFF", "WAVE", a 16-byte "fmt " chunk,
// then the "data" chunk running to the end of the file. This is exactly what the recorder writes.
namespace wavheader {

constexpr std::int64_t kHeaderSize = 44;
constexpr std::int64_t kRiffSizeOffset = 4;
constexpr std::int64_t kDataSizeOffset = 40;

// Rewrites the RIFF and data sizes from the file's length, counting whole frames only (a partial
// trailing frame is cut off). Refuses anything but a canonical 16-bit PCM header.
bool repair(const QString& path, QString* error);

}  // namespace wavheader
