#include "FfmpegModule.h"

#include "EncodingLogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <mutex>

namespace {

constexpr auto kModuleFile = "libvospa-ffmpeg.so";

// Where the module may be, in order: named by the environment (tests, a moved installation),
// beside the installed program, in the build tree.
QStringList candidates() {
    QStringList found;
    const QString named = qEnvironmentVariable("VOSPA_FFMPEG_MODULE");
    if (!named.isEmpty()) return {named};
    if (QCoreApplication::instance()) {
        found << QDir(QCoreApplication::applicationDirPath())
                     .filePath(QStringLiteral("../lib/vospa-recorder/modules/") +
                               QLatin1String(kModuleFile));
    }
#ifdef VOSPA_FFMPEG_MODULE_BUILT_AT
    found << QStringLiteral(VOSPA_FFMPEG_MODULE_BUILT_AT);
#endif
    return found;
}

struct Loaded {
    // Never unloaded, and kept here: what the module made may live until the program ends.
    QLibrary* library = nullptr;
    const FfmpegFunctions* functions = nullptr;
    QString error;
};

Loaded load() {
    Loaded result;
    QStringList tried;
    for (const QString& path : candidates()) {
        if (!QFileInfo::exists(path)) {
            tried << QDir::toNativeSeparators(path);
            continue;
        }
        auto* library = new QLibrary(path);
        if (!library->load()) {
            result.error = QCoreApplication::translate("FfmpegModule",
                                                       "the program's FFmpeg module cannot be "
                                                       "loaded: %1")
                               .arg(library->errorString());
            qCWarning(lcEncoding).noquote() << result.error;
            delete library;
            return result;
        }
        result.library = library;
        const auto entry =
            reinterpret_cast<FfmpegModuleEntry>(library->resolve(VOSPA_FFMPEG_ENTRY));
        result.functions = entry ? entry(kFfmpegModuleVersion) : nullptr;
        if (!result.functions) {
            result.error = QCoreApplication::translate(
                               "FfmpegModule",
                               "the FFmpeg module %1 belongs to another version of the program")
                               .arg(QDir::toNativeSeparators(path));
            qCWarning(lcEncoding).noquote() << result.error;
            return result;
        }
        qCDebug(lcEncoding).noquote() << "Loaded the FFmpeg module" << path;
        return result;
    }
    result.error =
        QCoreApplication::translate("FfmpegModule", "the program's FFmpeg module is missing (%1)")
            .arg(tried.join(QStringLiteral(", ")));
    qCWarning(lcEncoding).noquote() << result.error;
    return result;
}

}  // namespace

namespace ffmpegmodule {

const FfmpegFunctions* functions(QString* error) {
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] { loaded = load(); });
    if (!loaded.functions && error) *error = loaded.error;
    return loaded.functions;
}

}  // namespace ffmpegmodule
