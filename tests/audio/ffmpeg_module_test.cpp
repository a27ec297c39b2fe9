// FFmpeg is a module the program loads only for aac, preview, lengths and inputs that need
// resampling: recording the other formats never maps it, and without the module those uses fail
// with a clear error while the rest works. This binary links no FFmpeg itself, and each test runs
// in a process of its own (the module is loaded at most once per process).

#include "AudioFileWriter.h"
#include "AudioFormat.h"
#include "CaptureConverter.h"
#include "PlaybackDecoder.h"
#include "writer_tone.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool ffmpegMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    const QByteArray all = maps.readAll();
    return all.contains("libavcodec") || all.contains("libavformat") ||
           all.contains("libswresample");
}

bool record(const QString& path, libZPlay::TStreamFormat format, QString* error) {
    auto writer = AudioFileWriter::create(path, format, error);
    if (!writer) return false;
    const auto tone = writerTone(0, 44100);
    if (!writer->write(tone.data(), 44100) || !writer->finish()) {
        *error = writer->errorString();
        return false;
    }
    return true;
}

struct Recorded {
    libZPlay::TStreamFormat format;
    const char* extension;
};

constexpr Recorded kWithoutFfmpeg[] = {{libZPlay::sfMp3, "mp3"},
                                       {libZPlay::sfOgg, "ogg"},
                                       {libZPlay::sfFLAC, "flac"},
                                       {libZPlay::sfWav, "wav"},
                                       {libZPlay::sfPCM, "pcm"}};

}  // namespace

TEST(FfmpegModule, OnlyAacAndDecodingLoadIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_FALSE(ffmpegMapped()) << "the test binary itself maps FFmpeg";
    for (const Recorded& r : kWithoutFfmpeg) {
        QString error;
        EXPECT_TRUE(record(dir.filePath(QStringLiteral("rec.") + QLatin1String(r.extension)),
                           r.format, &error))
            << r.extension << ": " << error.toStdString();
    }
    // An input that delivers the recording format needs no resampler.
    CaptureConverter passthrough;
    ASSERT_TRUE(passthrough.setInputFormat(formats::recordingAudioFormat(), nullptr));
    EXPECT_FALSE(ffmpegMapped()) << "recording mp3, ogg, flac, wav and pcm mapped FFmpeg";

    QString error;
    const QString aac = dir.filePath(QStringLiteral("rec.aac"));
    ASSERT_TRUE(record(aac, libZPlay::sfAacADTS, &error)) << error.toStdString();
    EXPECT_TRUE(ffmpegMapped());
    // The module reads back what it wrote, and what the others wrote.
    for (const QString& name : {QStringLiteral("rec.aac"), QStringLiteral("rec.mp3")}) {
        std::int64_t ms = -1;
        EXPECT_TRUE(PlaybackDecoder::probeLength(dir.filePath(name), &ms, &error))
            << error.toStdString();
        EXPECT_NEAR(double(ms), 1000.0, 60.0) << name.toStdString();
    }
    // And resamples an input at another rate.
    AudioFormat other = formats::recordingAudioFormat();
    other.setSampleRate(48000);
    CaptureConverter converter;
    EXPECT_TRUE(converter.setInputFormat(other, &error)) << error.toStdString();
}

TEST(FfmpegModule, MissingIsAClearErrorForWhatNeedsItOnly) {
    const QString missing = QDir::temp().filePath(QStringLiteral("no-such-dir/libvospa-ffmpeg.so"));
    qputenv("VOSPA_FFMPEG_MODULE", QFile::encodeName(missing));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    const QString mp3 = dir.filePath(QStringLiteral("rec.mp3"));
    ASSERT_TRUE(record(mp3, libZPlay::sfMp3, &error)) << error.toStdString();

    const QString aac = dir.filePath(QStringLiteral("rec.aac"));
    EXPECT_FALSE(AudioFileWriter::create(aac, libZPlay::sfAacADTS, &error));
    EXPECT_EQ(error,
              QStringLiteral("Cannot record aac: the program's FFmpeg module is missing (%1)")
                  .arg(missing));
    EXPECT_FALSE(QFile::exists(aac)) << "a failed start must leave no file";

    EXPECT_FALSE(PlaybackDecoder::open(mp3, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot play \"%1\": the program's FFmpeg module "
                                                "is missing")
                                     .arg(mp3)))
        << error.toStdString();

    AudioFormat other = formats::recordingAudioFormat();
    other.setSampleRate(48000);
    CaptureConverter converter;
    EXPECT_FALSE(converter.setInputFormat(other, &error));
    EXPECT_TRUE(error.contains(QLatin1String("FFmpeg module is missing"))) << error.toStdString();
    EXPECT_FALSE(ffmpegMapped());
}
