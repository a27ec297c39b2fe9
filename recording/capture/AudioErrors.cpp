/*
 * Turns a Qt audio error into a short phrase for messages about the device.
 */
#include "AudioErrors.h"

QString audioErrorText(QAudio::Error error) {
    switch (error) {
        case QAudio::OpenError:
            return QStringLiteral("the device could not be opened");
        case QAudio::IOError:
            return QStringLiteral("the device stopped working");
        case QAudio::UnderrunError:
            return QStringLiteral("the device ran out of data");
        case QAudio::FatalError:
            return QStringLiteral("the device failed");
        case QAudio::NoError:
            break;
    }
    // NoError, and any value outside the listed cases, ends here.
    return QStringLiteral("no error");
}
