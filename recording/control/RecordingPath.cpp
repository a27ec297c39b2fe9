/*
 * Builds a take's file name and, when that name is taken, probes numbered variants through the
 * caller's test until one is free; nothing here touches the disk itself.
 */
#include "RecordingPath.h"

#include <QDir>
#include <QFileInfo>

QString composeRecordingPath(const QString& destination, const QDateTime& when,
                             const QString& extension) {
    // Not translated: the name is the same in every language, so takes sort and are found alike.
    return destination + QDir::separator() + QStringLiteral("Rec ") +
           when.toString(QStringLiteral("dd MM yyyy HH mm ss")) + QLatin1Char('.') + extension;
}

QString firstFreeRecordingPath(const QString& path,
                               const std::function<bool(const QString&)>& taken) {
    if (!taken(path)) return path;
    // A dot counts as the extension only after the last separator: "/a.b/Rec" becomes "/a.b/Rec
    // (2)", while "/m/Rec.wav" becomes "/m/Rec (2).wav".
    const int slash = int(path.lastIndexOf(QDir::separator()));
    const int dot = int(path.lastIndexOf(QLatin1Char('.')));
    const bool hasExtension = dot > slash;
    const QString stem = hasExtension ? path.left(dot) : path;
    const QString ext = hasExtension ? path.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = stem + QStringLiteral(" (%1)").arg(n) + ext;
        if (!taken(candidate)) return candidate;
    }
}
