/*
 * Opens recordings for playback and length probing through the FFmpeg module, loaded on first use;
 * headerless recordings get their demuxer from the format matching the file's extension.
 */
#include "PlaybackDecoder.h"

#include "FfmpegModule.h"

#include <QCoreApplication>
#include <QFileInfo>

std::unique_ptr<PlaybackDecoder> PlaybackDecoder::open(const QString& path, QString* error) {
    // Every failure is wrapped in one message naming the file; error may be null.
    auto failWith = [&](const QString& why) -> std::unique_ptr<PlaybackDecoder> {
        if (error)
            *error = QCoreApplication::translate("PlaybackDecoder", "Cannot play \"%1\": %2")
                         .arg(path, why);
        return nullptr;
    };
    const QFileInfo info(path);
    // Checked before loading the module, so asking for a missing file does not load FFmpeg.
    if (!info.isFile())
        return failWith(QCoreApplication::translate("PlaybackDecoder", "no such file"));
    QString why;
    const FfmpegFunctions* ffmpeg = ffmpegmodule::functions(&why);
    if (!ffmpeg) return failWith(why);
    // Raw recordings carry no header: they are read in the format they were recorded in.
    const formats::Format* format = formats::byExtension(info.suffix());
    // Only Pcm formats pass a demuxer; other files, and unknown extensions, are left for FFmpeg to
    // recognise.
    const char* raw =
        format && format->encoding == formats::Encoding::Pcm ? format->demuxer : nullptr;
    std::unique_ptr<PlaybackDecoder> decoder = ffmpeg->openDecoder(path, raw, &why);
    if (!decoder) return failWith(why);
    return decoder;
}

bool PlaybackDecoder::probeLength(const QString& path, std::int64_t* ms, QString* error) {
    // The decoder lives only for this call.
    const std::unique_ptr<PlaybackDecoder> d = open(path, error);
    if (!d) return false;
    *ms = d->lengthMs();
    // A negative length means the decoder could not tell it, which counts as a failure.
    if (*ms >= 0) return true;
    if (error)
        *error =
            QCoreApplication::translate("PlaybackDecoder", "the file does not tell its length");
    return false;
}
