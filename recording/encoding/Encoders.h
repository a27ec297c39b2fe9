#pragma once

#include "StreamEncoder.h"

// One encoder per kind of file; makeStreamEncoder() picks among them.
std::unique_ptr<StreamEncoder> makeMp3Encoder(int bitRate);
std::unique_ptr<StreamEncoder> makeVorbisEncoder(int bitRate);
std::unique_ptr<StreamEncoder> makeFlacEncoder(int compressionLevel);
// wav with our header, or headerless pcm.
std::unique_ptr<StreamEncoder> makePcmEncoder(bool wav);
