/*
 * Passes the writer's static entry points on: creation goes to the encoded-file writer, the test
 * hooks to the file-system call table, and wav repair to the wav header code.
 */
#include "AudioFileWriter.h"

#include "EncodedFileWriter.h"
#include "FileSystemCalls.h"
#include "WavHeader.h"

std::unique_ptr<AudioFileWriter> AudioFileWriter::create(const QString& path,
                                                         libZPlay::TStreamFormat format,
                                                         QString* error, bool* fileExisted) {
    // Every format code goes through this one path. An unknown code or an empty path returns null
    // with *error set.
    return createEncodedFileWriter(path, format, error, fileExisted);
}

void AudioFileWriter::setSyncFunctionForTesting(int (*sync)(int fd)) {
    fscalls::setSyncFunction(sync);
}

void AudioFileWriter::setStatFunctionForTesting(int (*stat)(const char* path, struct stat* info)) {
    fscalls::setStatFunction(stat);
}

bool repairWavHeader(const QString& path, QString* error) {
    return wavheader::repair(path, error);
}
