/*
 * Finds and loads one of the program's own shared libraries, and turns a failure into a translated
 * sentence that is also logged. load() walks the candidates in order and notes each path that does
 * not exist. It stops at the first path that does exist, whether or not that file loads.
 * describeFailure() reads the Loaded that results. A library that loads is handed to keep() and is
 * never unloaded.
 */
#include "ProgramModule.h"

#include "EncodingLogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <mutex>
#include <vector>

namespace programmodule {

namespace {

// Every module loaded stays listed here, never destroyed: what it made may live until the program
// ends, and a QLibrary destroyed among the statics at exit would outlive Qt's own library list.
void keep(QLibrary* library) {
    static std::mutex lock;
    static auto* loaded = new std::vector<QLibrary*>;
    std::lock_guard guard(lock);
    loaded->push_back(library);
}

QStringList candidates(const Where& where) {
    const QString named = qEnvironmentVariable(where.pathVariable);
    // A path named by the variable replaces every other candidate, even when no file is there;
    // load() then reports Missing with that one path.
    if (!named.isEmpty()) return {named};
    QStringList found;
    if (QCoreApplication::instance()) {
        found << QDir(QCoreApplication::applicationDirPath())
                     .filePath(QStringLiteral("../lib/vospa-recorder/modules/") +
                               QLatin1String(where.fileName));
    }
    if (!where.builtAt.isEmpty()) found << where.builtAt;
    return found;
}

}  // namespace

Loaded load(const Where& where) {
    Loaded result;
    for (const QString& path : candidates(where)) {
        // This is set before the existence check so that, on Missing, it holds the last candidate
        // tried.
        result.path = path;
        if (!QFileInfo::exists(path)) {
            result.tried << QDir::toNativeSeparators(path);
            continue;
        }
        auto* library = new QLibrary(path);
        // A file that exists but will not load ends the search; later candidates are not tried.
        if (!library->load()) {
            result.failure = Loaded::Failure::NotLoadable;
            result.loaderError = library->errorString();
            delete library;
            return result;
        }
        keep(library);
        result.entry = library->resolve(where.entry);
        result.failure = result.entry ? Loaded::Failure::None : Loaded::Failure::NoEntry;
        if (result.entry) qCDebug(lcEncoding).noquote() << "Loaded the module" << path;
        return result;
    }
    // Also reached when there are no candidates at all, which leaves tried empty.
    result.failure = Loaded::Failure::Missing;
    return result;
}

QString describeFailure(const Loaded& module, const FailureTexts& texts) {
    QString text;
    switch (module.failure) {
        case Loaded::Failure::Missing:
            text = QCoreApplication::translate(texts.context, texts.missing)
                       .arg(module.tried.join(QStringLiteral(", ")));
            break;
        case Loaded::Failure::NotLoadable:
            text = QCoreApplication::translate(texts.context, texts.notLoadable)
                       .arg(module.loaderError);
            break;
        case Loaded::Failure::None:  // loaded, but it has no table for this version
        case Loaded::Failure::NoEntry:
            text = QCoreApplication::translate(texts.context, texts.otherVersion)
                       .arg(QDir::toNativeSeparators(module.path));
            break;
    }
    qCWarning(lcEncoding).noquote() << text;
    return text;
}

}  // namespace programmodule
