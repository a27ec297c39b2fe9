#include "FfmpegModule.h"
#include "PlaybackDecoder.h"

std::unique_ptr<PlaybackDecoder> openFfmpegDecoder(const QString& path, const char* rawDemuxer,
                                                   QString* why);
std::unique_ptr<StreamEncoder> makeFfmpegAacEncoder(int bitRate);
std::unique_ptr<AudioResampler> makeFfmpegResampler(const ResamplerInput& input, QString* why);

extern "C" Q_DECL_EXPORT const FfmpegFunctions* vospa_ffmpeg_functions(int version) {
    static const FfmpegFunctions functions{&openFfmpegDecoder, &makeFfmpegAacEncoder,
                                           &makeFfmpegResampler};
    return version == kFfmpegModuleVersion ? &functions : nullptr;
}
