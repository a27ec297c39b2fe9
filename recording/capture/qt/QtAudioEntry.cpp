/*
 * Publishes the module's four entry points as one constant table, reached through an exported C
 * function with an unmangled name.
 */
#include "QtAudioParts.h"

Q_LOGGING_CATEGORY(lcQtAudio, "vospa.qtaudio", QtWarningMsg)

namespace {

constexpr QtAudioFunctions kFunctions{
    qtaudio::makeInputList,
    qtaudio::makeCaptureSource,
    qtaudio::defaultOutput,
    qtaudio::startPlayback,
};

}  // namespace

extern "C" Q_DECL_EXPORT const QtAudioFunctions* vospa_qtaudio_functions(int version) {
    // A caller that asks for any other version gets null instead of the table.
    return version == kQtAudioModuleVersion ? &kFunctions : nullptr;
}
