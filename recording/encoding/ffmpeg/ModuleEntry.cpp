#include "FfmpegModule.h"
#include "PlaybackDecoder.h"

#include <QLoggingCategory>

extern "C" {
#include <libavutil/log.h>
}

#include <mutex>

std::unique_ptr<PlaybackDecoder> openFfmpegDecoder(const QString& path, const char* rawDemuxer,
                                                   QString* why);
std::unique_ptr<StreamEncoder> makeFfmpegAacEncoder(int bitRate);
std::unique_ptr<AudioResampler> makeFfmpegResampler(const ResamplerInput& input, QString* why);

namespace {

Q_LOGGING_CATEGORY(lcFfmpeg, "vospa.ffmpeg", QtWarningMsg)

// FFmpeg writes its own notes to standard error ("Could not update timestamps for skipped
// samples" at every preview of an mp3); they go through the program's logging instead: its errors
// as warnings, the rest at debug, quiet by default like every module of the program.
void forwardLog(void* context, int level, const char* format, va_list args) {
    if (level > AV_LOG_VERBOSE) return;
    const bool fault = level <= AV_LOG_ERROR;
    if (fault ? !lcFfmpeg().isWarningEnabled() : !lcFfmpeg().isDebugEnabled()) return;
    char line[1024];
    int printPrefix = 1;
    av_log_format_line2(context, level, format, args, line, sizeof line, &printPrefix);
    const QString text = QString::fromUtf8(line).trimmed();
    if (fault)
        qCWarning(lcFfmpeg).noquote() << text;
    else
        qCDebug(lcFfmpeg).noquote() << text;
}

}  // namespace

extern "C" Q_DECL_EXPORT const FfmpegFunctions* vospa_ffmpeg_functions(int version) {
    static const FfmpegFunctions functions{&openFfmpegDecoder, &makeFfmpegAacEncoder,
                                           &makeFfmpegResampler};
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(forwardLog); });
    return version == kFfmpegModuleVersion ? &functions : nullptr;
}
