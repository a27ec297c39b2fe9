#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// The output file of a new recording: the destination folder, a separator, "Rec ", the local
// time as "dd MM yyyy HH mm ss", a dot and the format's extension. The destination is used as
// typed, so one ending in a separator gives two separators before "Rec".
QString composeRecordingPath(const QString& destination, const QDateTime& when,
                             const QString& extension);

// `path` itself when `taken` says it is free, else the first of "name (2).ext", "name (3).ext",
// ... that is. `taken` answers for a full path.
QString firstFreeRecordingPath(const QString& path,
                               const std::function<bool(const QString&)>& taken);
