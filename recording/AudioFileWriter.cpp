/*
 * Binds the writer's declarations to their workers: create() hands every format to
 * createFfmpegAudioWriter, extensionForFormat() maps format codes to file suffixes, and
 * repairWavHeader() passes straight to wavheader::repair.
 */
#include "AudioFileWriter.h"

#include "FfmpegAudioWriter.h"
#include "WavHeader.h"

std::unique_ptr<AudioFileWriter> AudioFileWriter::create(const QString& path,
                                                         libZPlay::TStreamFormat format,
                                                         QString* error) {
    // Every format, wav included, goes through this one factory.
    return createFfmpegAudioWriter(path, format, error);
}

QString extensionForFormat(libZPlay::TStreamFormat format) {
    switch (format) {
        case libZPlay::sfMp3:
            return QStringLiteral("mp3");
        case libZPlay::sfOgg:
            return QStringLiteral("ogg");
        case libZPlay::sfWav:
            return QStringLiteral("wav");
        case libZPlay::sfPCM:
            return QStringLiteral("pcm");
        case libZPlay::sfFLAC:
            return QStringLiteral("flac");
        case libZPlay::sfAacADTS:
            return QStringLiteral("aac");
        // sfAutodetect names no file format, so it falls through to the empty text, as does any
        // code outside the listed cases.
        case libZPlay::sfAutodetect:
            break;
    }
    return {};
}

bool repairWavHeader(const QString& path, QString* error) {
    return wavheader::repair(path, error);
}
