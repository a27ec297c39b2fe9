/*
 * Repairs a 16-bit PCM wav file whose size fields no longer match its length. It checks the
 * 44-byte header field by field and works out how many whole frames the file holds. It then writes
 * that count into the RIFF and data size fields in place, trimming a trailing partial frame first.
 */
#include "WavHeader.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>

namespace wavheader {

namespace {

// Little-endian reads, as every wav header field is stored.
std::uint32_t le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[0]) | std::uint32_t(u[1]) << 8 | std::uint32_t(u[2]) << 16 |
           std::uint32_t(u[3]) << 24;
}

std::uint16_t le16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint16_t(u[0] | u[1] << 8);
}

std::array<char, 4> toLe32(std::uint32_t v) {
    return {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
}

bool setError(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

}  // namespace

bool repair(const QString& path, QString* error) {
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        return setError(
            error, QStringLiteral("Cannot open the file %1: %2").arg(shown, file.errorString()));
    }
    const QByteArray h = file.read(kHeaderSize);
    const auto notOurs = [&] {
        return setError(
            error,
            QStringLiteral("%1 is not a 16-bit PCM wav file written by this program").arg(shown));
    };
    if (h.size() < kHeaderSize) return notOurs();
    const char* p = h.constData();
    const std::uint16_t channels = le16(p + 22);
    const std::uint32_t rate = le32(p + 24);
    const std::uint16_t blockAlign = le16(p + 32);
    // The offsets follow the canonical layout: channels at 22, rate at 24, byte rate at 28, block
    // align at 32 and bits at 34. Block align must be two bytes per channel.
    const bool canonical = std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WAVE", 4) == 0 &&
                           std::memcmp(p + 12, "fmt ", 4) == 0 && le32(p + 16) == 16 &&
                           le16(p + 20) == 1 && channels >= 1 && channels <= 8 && rate > 0 &&
                           blockAlign == channels * 2 && le32(p + 28) == rate * blockAlign &&
                           le16(p + 34) == 16 && std::memcmp(p + 36, "data", 4) == 0;
    if (!canonical) return notOurs();

    // The 32-bit sizes cap a plain RIFF file just under 4 GiB; longer data is left as it is.
    const std::int64_t maxData = (std::int64_t(0xFFFFFFFFu) - 36) / blockAlign * blockAlign;
    // Example with stereo (block align 4) and a 54-byte file: 10 bytes are available and 8 of them
    // are whole frames, so the file is cut to 52 bytes, the data size becomes 8 and the RIFF size
    // 44.
    const std::int64_t available = file.size() - kHeaderSize;
    const std::int64_t wholeFrames = available / blockAlign * blockAlign;
    const std::int64_t dataBytes = std::min(wholeFrames, maxData);
    // A write cut off mid-frame leaves a few stray bytes; readers expect whole frames.
    if (dataBytes == wholeFrames && available != wholeFrames &&
        !file.resize(kHeaderSize + dataBytes)) {
        return setError(
            error, QStringLiteral("Cannot shorten the file %1: %2").arg(shown, file.errorString()));
    }
    // The RIFF size counts everything after its own field: the 36 remaining header bytes plus the
    // data.
    const auto riff = toLe32(std::uint32_t(36 + dataBytes));
    const auto data = toLe32(std::uint32_t(dataBytes));
    // Both fields are rewritten in place and flushed; the samples themselves are never touched.
    if (!file.seek(kRiffSizeOffset) || file.write(riff.data(), 4) != 4 ||
        !file.seek(kDataSizeOffset) || file.write(data.data(), 4) != 4 || !file.flush()) {
        return setError(
            error,
            QStringLiteral("Cannot write to the file %1: %2").arg(shown, file.errorString()));
    }
    return true;
}

}  // namespace wavheader
