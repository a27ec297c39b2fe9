#pragma once

#include "AudioFileWriter.h"

#include <QString>

#include <memory>

// The AudioFileWriter behind AudioFileWriter::create(): one encoder per format (LAME, libvorbis,
// libFLAC, FFmpeg's aac, our own PCM) writing through our own file handle, so errors keep their
// system text, the file can be synced, cut back to whole units and rescued.
std::unique_ptr<AudioFileWriter> createEncodedFileWriter(const QString& path,
                                                         libZPlay::TStreamFormat format,
                                                         QString* error,
                                                         bool* fileExisted = nullptr);
