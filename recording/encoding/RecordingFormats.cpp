#include "RecordingFormats.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

#include <array>

namespace formats {

QAudioFormat recordingAudioFormat() {
    static_assert(kBytesPerSample == 2, "the recording format is 16-bit");
    QAudioFormat f;
    f.setSampleRate(kSampleRate);
    f.setChannelCount(kChannels);
    f.setSampleFormat(QAudioFormat::Int16);
    return f;
}

namespace {

constexpr std::array<Format, 6> kFormats{{
    {libZPlay::sfMp3, "mp3", "mp3", "libmp3lame", AV_CODEC_ID_MP3, 192000, -1},
    {libZPlay::sfOgg, "ogg", "ogg", "libvorbis", AV_CODEC_ID_VORBIS, 160000, -1},
    {libZPlay::sfFLAC, "flac", "flac", "flac", AV_CODEC_ID_FLAC, 0, 5},
    {libZPlay::sfAacADTS, "aac", "adts", "aac", AV_CODEC_ID_AAC, 192000, -1},
    {libZPlay::sfWav, "wav", "wav", nullptr, AV_CODEC_ID_PCM_S16LE, 0, -1},
    {libZPlay::sfPCM, "pcm", "s16le", nullptr, AV_CODEC_ID_PCM_S16LE, 0, -1},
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
