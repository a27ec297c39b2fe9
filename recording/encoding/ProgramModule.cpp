#include "ProgramModule.h"

#include "EncodingLogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace programmodule {

namespace {

QStringList candidates(const Where& where) {
    const QString named = qEnvironmentVariable(where.pathVariable);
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
        result.path = path;
        if (!QFileInfo::exists(path)) {
            result.tried << QDir::toNativeSeparators(path);
            continue;
        }
        auto* library = new QLibrary(path);
        if (!library->load()) {
            result.failure = Loaded::Failure::NotLoadable;
            result.loaderError = library->errorString();
            delete library;
            return result;
        }
        result.library = library;
        result.entry = library->resolve(where.entry);
        result.failure = result.entry ? Loaded::Failure::None : Loaded::Failure::NoEntry;
        if (result.entry) qCDebug(lcEncoding).noquote() << "Loaded the module" << path;
        return result;
    }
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
