/*
 * Builds, reads and corrects the headers of the program's 16-bit PCM wav files. emptyHeader()
 * writes the current kind with a JUNK placeholder. parse() accepts only the chunk sequences this
 * program writes and returns their offsets as a Layout. sizePatches() turns a Layout and a data
 * length into byte patches for the size fields, choosing the RIFF or RF64 form. repair() chains
 * parse, a length taken from the file's size, and sizePatches.
 */
#include "WavHeader.h"

#include "EncodingLogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <limits>

namespace wavheader {

namespace {

// This is both the largest 32-bit size and the value RF64 puts in the 32-bit size fields.
constexpr std::uint32_t kUnknown32 = 0xFFFFFFFFu;
// The ds64 body holds the RIFF size, the data size and the sample frames at 8 bytes each, then a
// 4-byte table count: 8+8+8+4 = 28.
constexpr std::int64_t kDs64BodySize = 28;

std::uint32_t le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[0]) | std::uint32_t(u[1]) << 8 | std::uint32_t(u[2]) << 16 |
           std::uint32_t(u[3]) << 24;
}

std::uint16_t le16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint16_t(u[0] | u[1] << 8);
}

void putLe32(QByteArray& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xff));
}

void putLe16(QByteArray& out, std::uint16_t v) {
    for (int i = 0; i < 2; ++i) out.append(char((v >> (8 * i)) & 0xff));
}

void putLe64(QByteArray& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.append(char((v >> (8 * i)) & 0xff));
}

bool setError(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// A 16-byte PCM "fmt " body with 16-bit samples and consistent rates.
bool readPcmFormat(const char* p, Layout* layout) {
    const std::uint16_t channels = le16(p + 2);
    const std::uint32_t rate = le32(p + 4);
    const std::uint16_t blockAlign = le16(p + 12);
    // Offsets in the fmt body are: format tag 0, channels 2, rate 4, byte rate 8, block align 12,
    // bits per sample 14. Stereo at 44100 Hz must read block align 4 and byte rate 176400; any
    // field out of step refuses the header.
    if (le16(p) != 1 || channels < 1 || channels > 8 || rate == 0 || rate > 768000 ||
        blockAlign != channels * 2 || le32(p + 8) != rate * blockAlign || le16(p + 14) != 16) {
        return false;
    }
    layout->channels = channels;
    layout->sampleRate = int(rate);
    layout->blockAlign = blockAlign;
    return true;
}

}  // namespace

QByteArray emptyHeader(int channels, int sampleRate) {
    const int blockAlign = channels * 2;
    QByteArray h("RIFF", 4);
    // The RIFF size for no audio is 4 for WAVE, 8+28 for JUNK, 8+16 for fmt and 8 for the data
    // chunk's header, which is 72, so the audio starts at byte 80.
    putLe32(h, 4 + 8 + kDs64BodySize + 8 + 16 + 8);
    h.append("WAVEJUNK", 8);
    putLe32(h, kDs64BodySize);
    h.append(kDs64BodySize, '\0');
    h.append("fmt ", 4);
    putLe32(h, 16);
    putLe16(h, 1);  // integer PCM
    putLe16(h, std::uint16_t(channels));
    putLe32(h, std::uint32_t(sampleRate));
    putLe32(h, std::uint32_t(sampleRate * blockAlign));
    putLe16(h, std::uint16_t(blockAlign));
    putLe16(h, 16);
    h.append("data", 4);
    putLe32(h, 0);
    return h;
}

std::optional<Layout> parse(const QByteArray& head, QString* why) {
    const auto refuse = [&](const char* text) -> std::optional<Layout> {
        if (why) *why = QString::fromLatin1(text);
        return std::nullopt;
    };
    const char* p = head.constData();
    const std::int64_t size = head.size();
    if (size < 12) return refuse("too short for a wav header");
    Layout layout;
    if (std::memcmp(p, "RF64", 4) == 0) {
        layout.rf64 = true;
    } else if (std::memcmp(p, "RIFF", 4) != 0) {
        return refuse("no RIFF or RF64 signature");
    }
    if (std::memcmp(p + 8, "WAVE", 4) != 0) return refuse("not a WAVE file");

    bool haveFormat = false;
    for (std::int64_t at = 12;;) {
        // The data chunk's header must lie within both the bytes given and kMaxHeaderSize.
        if (at + 8 > size || at + 8 > kMaxHeaderSize) return refuse("no data chunk in the header");
        const char* id = p + at;
        const std::int64_t body = le32(p + at + 4);
        // The data chunk's size field is not read, because the data runs to the end of the file
        // and the field may be stale or hold the RF64 value.
        if (std::memcmp(id, "data", 4) == 0) {
            if (!haveFormat) return refuse("data before the format chunk");
            layout.dataOffset = at + 8;
            break;
        }
        // The RIFF size at byte 4 is never read, because after a crash it need not be true; only
        // each chunk's own size must fit the bytes given.
        if (at + 8 + body > size) return refuse("chunk runs past the header");
        const bool junk = std::memcmp(id, "JUNK", 4) == 0;
        const bool ds64 = std::memcmp(id, "ds64", 4) == 0;
        if (junk || ds64) {
            // A ds64 chunk where RF64 needs it, or the JUNK chunk holding its place. Either may
            // go with either signature: a crash can land between the header's writes.
            if (body != kDs64BodySize || layout.ds64Offset >= 0 || haveFormat)
                return refuse("unexpected JUNK or ds64 chunk");
            layout.ds64Offset = at + 8;
        } else if (std::memcmp(id, "fmt ", 4) == 0) {
            if (body != 16 || haveFormat || !readPcmFormat(p + at + 8, &layout))
                return refuse("not 16-bit PCM");
            haveFormat = true;
        } else {
            return refuse("unexpected chunk in the header");
        }
        // In the current kind, JUNK sits at 12, fmt at 48 and data at 72, giving dataOffset 80. In
        // the canonical kind, fmt sits at 12 and data at 36, giving dataOffset 44.
        at += 8 + body;
    }
    // A RIFF signature over a ds64 chunk passes, and so does RF64 over JUNK; only RF64 with no
    // ds64 place at all is refused.
    if (layout.rf64 && layout.ds64Offset < 0) return refuse("RF64 without a ds64 chunk");
    return layout;
}

bool needsRf64(const Layout& layout, std::int64_t dataBytes) {
    // With dataOffset 80, the plain form holds up to 4294967295 - 72 = 4294967223 bytes of audio.
    return layout.dataOffset - 8 + dataBytes > std::int64_t(kUnknown32);
}

std::int64_t maxDataBytes(const Layout& layout) {
    if (layout.blockAlign <= 0) return 0;
    // The ds64 chunk's 64-bit sizes describe any file a disk can hold.
    const std::int64_t limit = layout.ds64Offset >= 0
                                   ? std::numeric_limits<std::int64_t>::max() - layout.dataOffset
                                   : std::int64_t(kUnknown32) - (layout.dataOffset - 8);
    // The limit is rounded down to whole frames. For example, a canonical header with dataOffset
    // 44 and block align 4 gives 4294967259, rounded down to 4294967256.
    return limit / layout.blockAlign * layout.blockAlign;
}

std::vector<Patch> sizePatches(const Layout& layout, std::int64_t dataBytes) {
    // Negative counts become 0 and counts past what the header can describe are capped. This keeps
    // the 32-bit RIFF size written for a header without the ds64 place always in range.
    dataBytes = std::clamp<std::int64_t>(dataBytes, 0, maxDataBytes(layout));
    std::vector<Patch> patches;
    QByteArray riff;
    QByteArray dataSize;
    if (layout.ds64Offset >= 0 && needsRf64(layout, dataBytes)) {
        riff = QByteArray("RF64");
        putLe32(riff, kUnknown32);
        QByteArray ds64("ds64");
        putLe32(ds64, kDs64BodySize);
        putLe64(ds64, std::uint64_t(layout.dataOffset - 8 + dataBytes));
        putLe64(ds64, std::uint64_t(dataBytes));
        putLe64(ds64, std::uint64_t(dataBytes / layout.blockAlign));  // sample frames
        putLe32(ds64, 0);                                             // no chunk size table
        // The patch also covers the chunk's 8-byte header, which turns the JUNK id into ds64.
        patches.push_back({layout.ds64Offset - 8, ds64});
        putLe32(dataSize, kUnknown32);
    } else {
        riff = QByteArray("RIFF");
        putLe32(riff, std::uint32_t(layout.dataOffset - 8 + dataBytes));
        if (layout.ds64Offset >= 0) {
            // Back to the placeholder, should a file that was RF64 have been cut short again.
            QByteArray junk("JUNK");
            putLe32(junk, kDs64BodySize);
            junk.append(QByteArray(kDs64BodySize, '\0'));
            patches.push_back({layout.ds64Offset - 8, junk});
        }
        putLe32(dataSize, std::uint32_t(dataBytes));
    }
    // The signature and RIFF size, 8 bytes at offset 0, go first; the data size is the 4 bytes
    // just before the audio.
    patches.insert(patches.begin(), {0, riff});
    patches.push_back({layout.dataOffset - 4, dataSize});
    return patches;
}

bool repair(const QString& path, QString* error) {
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        return setError(error,
                        QCoreApplication::translate("WavHeader", "Cannot open the file %1: %2")
                            .arg(shown, file.errorString()));
    }
    QString why;
    const std::optional<Layout> layout = parse(file.read(kMaxHeaderSize), &why);
    if (!layout) {
        qCDebug(lcEncoding) << "Not repairing" << shown << "-" << why;
        return setError(error,
                        QCoreApplication::translate(
                            "WavHeader", "%1 is not a 16-bit PCM wav file written by this program")
                            .arg(shown));
    }
    const std::int64_t available = std::max<std::int64_t>(0, file.size() - layout->dataOffset);
    // For example, 1003 bytes after the header with block align 4 give 1000.
    const std::int64_t wholeFrames = available / layout->blockAlign * layout->blockAlign;
    // A canonical header cannot describe more than 4 GiB; the rest stays in the file unplayed.
    const std::int64_t dataBytes = std::min(wholeFrames, maxDataBytes(*layout));
    // A write cut off mid-frame leaves a few stray bytes; readers expect whole frames.
    if (dataBytes == wholeFrames && available != wholeFrames &&
        !file.resize(layout->dataOffset + dataBytes)) {
        return setError(error,
                        QCoreApplication::translate("WavHeader", "Cannot shorten the file %1: %2")
                            .arg(shown, file.errorString()));
    }
    qCDebug(lcEncoding) << "Repairing the wav header of" << shown << "for" << dataBytes
                        << "bytes of audio" << (needsRf64(*layout, dataBytes) ? "(RF64)" : "");
    for (const Patch& patch : sizePatches(*layout, dataBytes)) {
        if (!file.seek(patch.offset) || file.write(patch.bytes) != patch.bytes.size()) {
            return setError(
                error, QCoreApplication::translate("WavHeader", "Cannot write to the file %1: %2")
                           .arg(shown, file.errorString()));
        }
    }
    // The flush makes a failed write of the buffered patches show up here, rather than going
    // unnoticed when the file closes.
    if (!file.flush()) {
        return setError(error,
                        QCoreApplication::translate("WavHeader", "Cannot write to the file %1: %2")
                            .arg(shown, file.errorString()));
    }
    return true;
}

}  // namespace wavheader
