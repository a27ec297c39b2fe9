#pragma once

#include <QFunctionPointer>
#include <QString>
#include <QStringList>

// A shared library of the program's own, loaded the first time it is needed: what only some
// recordings use (FFmpeg, Qt Multimedia) stays out of every other one.
namespace programmodule {

struct Where {
    const char* fileName;      // e.g. "libvospa-ffmpeg.so"
    const char* pathVariable;  // names the module's path instead (tests, a moved installation)
    QString builtAt;           // where the build tree has it, or empty
    const char* entry;         // the one function it exports
};

struct Loaded {
    enum class Failure { None, Missing, NotLoadable, NoEntry };
    Failure failure = Failure::Missing;
    QFunctionPointer entry = nullptr;
    QString path;         // the file loaded, or the last one tried
    QStringList tried;    // Missing: where it was looked for
    QString loaderError;  // NotLoadable: the system's reason
};

// Looks for the module beside the installed program (../lib/vospa-recorder/modules), then in
// the build tree, and loads the first one found. A module loaded stays loaded until the program
// ends: what it made may live that long.
Loaded load(const Where& where);

// How a module's failures are told: texts marked with QT_TRANSLATE_NOOP in `context`, each with
// one %1 (where it was looked for, the system's reason, the module's path).
struct FailureTexts {
    const char* context;
    const char* missing;
    const char* notLoadable;
    const char* otherVersion;
};

// The failure of `module` in a sentence, also logged as a warning.
QString describeFailure(const Loaded& module, const FailureTexts& texts);

// Loads the module and asks its entry, a `const Table* (int version)`, for this version's table.
// Null with *error when the module is missing, does not load, or belongs to another version.
template <typename Table>
const Table* loadTable(const Where& where, int version, const FailureTexts& texts, QString* error) {
    const Loaded module = load(where);
    const Table* table = nullptr;
    if (module.failure == Loaded::Failure::None)
        table = reinterpret_cast<const Table* (*)(int)>(module.entry)(version);
    if (!table && error) *error = describeFailure(module, texts);
    return table;
}

}  // namespace programmodule
