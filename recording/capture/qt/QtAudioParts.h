/*
 * Gathers what the module's files share: their logging category, the conversions between the
 * program's AudioFormat and QAudioFormat, and the four factories that the entry table points at.
 * The conversions cast sample formats by number, and the static assert keeps that valid.
 */
#pragma once

#include "AudioFormat.h"
#include "QtAudioModule.h"

#include <QAudioFormat>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcQtAudio)

// The module's pieces, and the one place where the program's format and Qt's meet.
namespace qtaudio {

// If either enum is renumbered, the build stops here instead of the casts below quietly choosing
// another sample format.
static_assert(int(AudioFormat::UInt8) == int(QAudioFormat::UInt8) &&
                  int(AudioFormat::Int16) == int(QAudioFormat::Int16) &&
                  int(AudioFormat::Int32) == int(QAudioFormat::Int32) &&
                  int(AudioFormat::Float) == int(QAudioFormat::Float),
              "sample formats are passed through by number");

// Only rate, channel count and sample format carry over; every other QAudioFormat setting keeps
// Qt's default.
inline QAudioFormat toQt(const AudioFormat& format) {
    QAudioFormat f;
    f.setSampleRate(format.sampleRate());
    f.setChannelCount(format.channelCount());
    f.setSampleFormat(QAudioFormat::SampleFormat(format.sampleFormat()));
    return f;
}

inline AudioFormat fromQt(const QAudioFormat& format) {
    return {format.sampleRate(), format.channelCount(),
            AudioFormat::SampleFormat(format.sampleFormat())};
}

std::unique_ptr<QtInputList> makeInputList(std::function<void()> changed);
std::unique_ptr<CaptureSource> makeCaptureSource();
std::shared_ptr<const QtOutputDevice> defaultOutput(QString* description);
std::unique_ptr<QtPlaybackOutput> startPlayback(
    const QtOutputDevice& device, std::unique_ptr<PlaybackDecoder> decoder,
    std::function<void(bool failed, const QString& why)> ended, QString* error);

}  // namespace qtaudio
