/*
 * Holds the single table of recording formats and answers lookups over it by stream-format code or
 * by extension, each a linear scan that returns the first match. The table's row order is the
 * selector's order, and all(), extensions() and codes() keep that order.
 */
#include "RecordingFormats.h"

#include <array>

namespace formats {

namespace {

// Only flac sets a compression level; the flac, wav and pcm rows set no bit rate.
constexpr std::array<Format, 6> kFormats{{
    {libZPlay::sfMp3, "mp3", "mp3", Encoding::Mp3, 192000, -1},
    {libZPlay::sfOgg, "ogg", "ogg", Encoding::Vorbis, 160000, -1},
    {libZPlay::sfFLAC, "flac", "flac", Encoding::Flac, 0, 5},
    {libZPlay::sfAacADTS, "aac", "aac", Encoding::Aac, 192000, -1},
    {libZPlay::sfWav, "wav", "wav", Encoding::Wav, 0, -1},
    {libZPlay::sfPCM, "pcm", "s16le", Encoding::Pcm, 0, -1},
}};

}  // namespace

std::span<const Format> all() {
    return kFormats;
}

const Format* byCode(libZPlay::TStreamFormat code) {
    for (const Format& f : kFormats)
        if (f.code == code) return &f;
    return nullptr;
}

const Format* byExtension(const QString& extension) {
    for (const Format& f : kFormats)
        if (extension.compare(QLatin1String(f.extension), Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

QStringList extensions() {
    QStringList list;
    for (const Format& f : kFormats) list << QString::fromLatin1(f.extension);
    return list;
}

QList<libZPlay::TStreamFormat> codes() {
    QList<libZPlay::TStreamFormat> list;
    for (const Format& f : kFormats) list << f.code;
    return list;
}

}  // namespace formats

QString extensionForFormat(libZPlay::TStreamFormat format) {
    const formats::Format* f = formats::byCode(format);
    return f ? QString::fromLatin1(f->extension) : QString();
}
