#include "Encoders.h"
#include "RecordingFormats.h"

std::unique_ptr<StreamEncoder> makeStreamEncoder(libZPlay::TStreamFormat code) {
    const formats::Format* format = formats::byCode(code);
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
            return makePcmEncoder(true);
        case formats::Encoding::Pcm:
            return makePcmEncoder(false);
    }
    return nullptr;
}
