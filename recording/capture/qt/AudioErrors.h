#pragma once

#include <QAudio>
#include <QString>

// What a Qt Multimedia audio error means to the user, as the end of a sentence.
QString audioErrorText(QAudio::Error error);
