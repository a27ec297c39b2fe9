/*
 * Loads the FFmpeg module once, on the first request, and from then on hands every caller the same
 * function table or the same failure text.
 */
#include "FfmpegModule.h"

#include "ProgramModule.h"

#include <QCoreApplication>

#include <mutex>

namespace {

// The failure texts handed to loadTable, marked for translation under the FfmpegModule context.
constexpr programmodule::FailureTexts kFailures{
    "FfmpegModule",
    QT_TRANSLATE_NOOP("FfmpegModule", "the program's FFmpeg module is missing (%1)"),
    QT_TRANSLATE_NOOP("FfmpegModule", "the program's FFmpeg module cannot be loaded: %1"),
    QT_TRANSLATE_NOOP("FfmpegModule",
                      "the FFmpeg module %1 belongs to another version of the program"),
};

}  // namespace

namespace ffmpegmodule {

const FfmpegFunctions* functions(QString* error) {
    static std::once_flag once;
    static const FfmpegFunctions* table = nullptr;
    static QString failure;
    // call_once runs the load on one thread while other callers wait; a failed load is not
    // retried, so every later call returns null with the stored failure.
    std::call_once(once, [] {
        programmodule::Where where{"libvospa-ffmpeg.so", "VOSPA_FFMPEG_MODULE", QString(),
                                   VOSPA_FFMPEG_ENTRY};
#ifdef VOSPA_FFMPEG_MODULE_BUILT_AT
        where.builtAt = QStringLiteral(VOSPA_FFMPEG_MODULE_BUILT_AT);
#endif
        table = programmodule::loadTable<FfmpegFunctions>(where, kFfmpegModuleVersion, kFailures,
                                                          &failure);
    });
    // error may be null, and it is left untouched when the table is there.
    if (!table && error) *error = failure;
    return table;
}

}  // namespace ffmpegmodule
