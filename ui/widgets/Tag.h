#pragma once

#include <QObject>
#include <QVariant>

// Small integer state kept on a control, as the window keeps its collapsed and paused flags.
inline int tagOf(const QObject* object) {
    return object->property("Tag").toInt();
}
inline void setTag(QObject* object, int tag) {
    object->setProperty("Tag", tag);
}
