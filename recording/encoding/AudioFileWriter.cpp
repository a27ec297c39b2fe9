#include "AudioFileWriter.h"

#include "FfmpegAudioWriter.h"
#include "WavHeader.h"

std::unique_ptr<AudioFileWriter> AudioFileWriter::create(const QString& path,
                                                         libZPlay::TStreamFormat format,
                                                         QString* error) {
    return createFfmpegAudioWriter(path, format, error);
}

bool repairWavHeader(const QString& path, QString* error) {
    return wavheader::repair(path, error);
}
