/*
 * Maps a recording format's code to the encoder for its files, taking the settings from the
 * formats table. AAC comes from the separately loaded FFmpeg module. When that module cannot be
 * had, an encoder that fails at start and gives the reason is returned instead.
 */
#include "Encoders.h"
#include "FfmpegModule.h"
#include "RecordingFormats.h"

#include <QCoreApplication>

namespace {

// Stands in for an encoder that cannot be had: its start fails and tells why.
class MissingEncoder final : public StreamEncoder {
public:
    // The reason is set at construction, so errorString() already tells it when start() fails.
    explicit MissingEncoder(const QString& why) { m_error = why; }
    bool start(EncodedOutput&) override { return false; }
    bool encode(const std::int16_t*, std::int64_t) override { return false; }
    bool finish() override { return false; }
};

std::unique_ptr<StreamEncoder> makeAacEncoder(int bitRate) {
    QString why;
    const FfmpegFunctions* ffmpeg = ffmpegmodule::functions(&why);
    if (!ffmpeg)
        return std::make_unique<MissingEncoder>(
            QCoreApplication::translate("AudioFileWriter", "Cannot record %1: %2")
                .arg(QStringLiteral("aac"), why));
    return ffmpeg->makeAacEncoder(bitRate);
}

}  // namespace

std::unique_ptr<StreamEncoder> makeStreamEncoder(libZPlay::TStreamFormat code) {
    const formats::Format* format = formats::byCode(code);
    // Codes outside the table, such as sfAutodetect, give null rather than a MissingEncoder.
    if (!format) return nullptr;
    switch (format->encoding) {
        case formats::Encoding::Mp3:
            return makeMp3Encoder(format->bitRate);
        case formats::Encoding::Vorbis:
            return makeVorbisEncoder(format->bitRate);
        case formats::Encoding::Flac:
            return makeFlacEncoder(format->compressionLevel);
        case formats::Encoding::Aac:
            return makeAacEncoder(format->bitRate);
        case formats::Encoding::Wav:
            // Wav and raw pcm both come from makePcmEncoder and differ only in its flag.
            return makePcmEncoder(true);
        case formats::Encoding::Pcm:
            return makePcmEncoder(false);
    }
    return nullptr;
}
