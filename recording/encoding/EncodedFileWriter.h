#pragma once

#include "AudioFileWriter.h"

#include <QString>

#include <memory>

// The AudioFileWriter behind AudioFileWriter::create(): FFmpeg encoders and muxers writing through
// our own file handle, so errors keep their system text and the file can be synced and removed.
std::unique_ptr<AudioFileWriter> createFfmpegAudioWriter(const QString& path,
                                                         libZPlay::TStreamFormat format,
                                                         QString* error,
                                                         bool* fileExisted = nullptr);
