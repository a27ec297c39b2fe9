/*
 * Turns a Qt Multimedia audio error into a translated phrase under the "AudioErrors" context,
 * worded to end a sentence that the caller builds.
 */
#include "AudioErrors.h"

#include <QCoreApplication>

QString audioErrorText(QAudio::Error error) {
    switch (error) {
        case QAudio::OpenError:
            return QCoreApplication::translate("AudioErrors", "the device could not be opened");
        case QAudio::IOError:
            return QCoreApplication::translate("AudioErrors", "the device stopped working");
        case QAudio::UnderrunError:
            return QCoreApplication::translate("AudioErrors", "the device ran out of data");
        case QAudio::FatalError:
            return QCoreApplication::translate("AudioErrors", "the device failed");
        case QAudio::NoError:
            break;
    }
    // NoError, and any value the switch does not name, falls through to here, so every input
    // yields some text.
    return QCoreApplication::translate("AudioErrors", "no error");
}
