/*
 * Loads the Qt audio module at most once per process and hands out its function table; the
 * outcome, table or failure text, is fixed by the first call and reused by every later one.
 */
#include "QtAudioModule.h"

#include "ProgramModule.h"
#include "QtAudioExit.h"

#include <QCoreApplication>

#include <mutex>

namespace {

constexpr programmodule::FailureTexts kFailures{
    "QtAudioModule",
    QT_TRANSLATE_NOOP("QtAudioModule", "the program's Qt audio module is missing (%1)"),
    QT_TRANSLATE_NOOP("QtAudioModule", "the program's Qt audio module cannot be loaded: %1"),
    QT_TRANSLATE_NOOP("QtAudioModule",
                      "the Qt audio module %1 belongs to another version of the program"),
};

}  // namespace

namespace qtaudiomodule {

const QtAudioFunctions* functions(QString* error) {
    static std::once_flag once;
    static const QtAudioFunctions* table = nullptr;
    static QString failure;
    // call_once makes concurrent first callers wait until the load is done, so none sees a
    // half-set table or failure.
    std::call_once(once, [] {
        programmodule::Where where{"libvospa-qtaudio.so", "VOSPA_QTAUDIO_MODULE", QString(),
                                   VOSPA_QTAUDIO_ENTRY};
#ifdef VOSPA_QTAUDIO_MODULE_BUILT_AT
        where.builtAt = QStringLiteral(VOSPA_QTAUDIO_MODULE_BUILT_AT);
#endif
        table = programmodule::loadTable<QtAudioFunctions>(where, kQtAudioModuleVersion, kFailures,
                                                           &failure);
        // From here on Qt's audio connection may be made: the process ends accordingly.
        if (table) QtAudioExit::noteClientUsed();
    });
    // A failed load leaves table null; a caller passing no error pointer just gets null.
    if (!table && error) *error = failure;
    return table;
}

}  // namespace qtaudiomodule
