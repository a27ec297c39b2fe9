// A wav recording longer than 4 GiB (about 6.8 hours) through the real writer: the header turns
// RF64 on the way, stays true after every flush (so a crash at any time leaves a playable file),
// and FFmpeg plays the finished file to its end. Writes 4.3 GB: skipped when the disk has less
// than 10 GiB free or when VOSPA_SKIP_HUGE is set (the sanitizer builds set it).

#include "AudioFileWriter.h"
#include "AudioProbe.h"
#include "RecordingFormats.h"
#include "TestEnv.h"
#include "writer_tone.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr int kRate = formats::kSampleRate;
constexpr std::int64_t kFourGiB = std::int64_t(1) << 32;

std::uint32_t le32(const QByteArray& b, int at) {
    const auto* u = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return std::uint32_t(u[0]) | std::uint32_t(u[1]) << 8 | std::uint32_t(u[2]) << 16 |
           std::uint32_t(u[3]) << 24;
}

std::uint64_t le64(const QByteArray& b, int at) {
    return std::uint64_t(le32(b, at)) | std::uint64_t(le32(b, at + 4)) << 32;
}

int chunkBody(const QByteArray& bytes, const char* id) {
    for (int at = 12; at + 8 <= bytes.size();) {
        if (std::memcmp(bytes.constData() + at, id, 4) == 0) return at + 8;
        at += 8 + int(le32(bytes, at + 4));
    }
    return -1;
}

// The sizes the header states must be those of the file as it is now.
void expectHeaderMatchesFile(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(512);
    const std::int64_t size = f.size();
    const int data = chunkBody(head, "data");
    ASSERT_GT(data, 0);
    if (size - 8 > std::int64_t(0xFFFFFFFFu)) {
        EXPECT_EQ(head.left(4), "RF64");
        const int ds64 = chunkBody(head, "ds64");
        ASSERT_GT(ds64, 0);
        EXPECT_EQ(le64(head, ds64), std::uint64_t(size - 8));
        EXPECT_EQ(le64(head, ds64 + 8), std::uint64_t(size - data));
        EXPECT_EQ(le64(head, ds64 + 16), std::uint64_t((size - data) / 4));
    } else {
        EXPECT_EQ(head.left(4), "RIFF");
        EXPECT_EQ(le32(head, 4), std::uint32_t(size - 8));
        EXPECT_EQ(le32(head, data - 4), std::uint32_t(size - data));
    }
}

struct RemoveWhenDone {
    QString path;
    ~RemoveWhenDone() { QFile::remove(path); }
};

TEST(WriterHugeTest, WavPastFourGigabytesStaysPlayableToItsEnd) {
    if (qEnvironmentVariableIsSet("VOSPA_SKIP_HUGE"))
        GTEST_SKIP() << "VOSPA_SKIP_HUGE is set: the 4.3 GB wav recording is not written";
    const QString dir = testenv::makeTempDir(QStringLiteral("huge"));
    const qint64 available = QStorageInfo(dir).bytesAvailable();
    if (available < 10 * (qint64(1) << 30))
        GTEST_SKIP() << "needs 10 GiB free for a 4.3 GB wav file; " << dir.toStdString() << " has "
                     << available / (1 << 20) << " MiB";

    const QString path = dir + QStringLiteral("/long.wav");
    RemoveWhenDone cleanup{path};
    QString error;
    auto writer = AudioFileWriter::create(path, libZPlay::sfWav, &error);
    ASSERT_TRUE(writer) << error.toStdString();

    // 440 Hz repeats exactly every second: one second of tone, written over and over.
    const auto second = writerTone(0, kRate);
    const std::int64_t seconds = kFourGiB / formats::kBytesPerFrame / kRate + 30;
    constexpr int kFlushEvery = 600;  // seconds of audio; the engine flushes twice a second
    bool checkedBelow = false, checkedAbove = false;
    for (std::int64_t s = 1; s <= seconds; ++s) {
        ASSERT_TRUE(writer->write(second.data(), kRate)) << writer->errorString().toStdString();
        const bool crossed = s * kRate * formats::kBytesPerFrame > kFourGiB;
        if (s % kFlushEvery == 0 || (crossed && !checkedAbove)) {
            ASSERT_TRUE(writer->flushToDisk()) << writer->errorString().toStdString();
            // What a crash right now would leave behind.
            expectHeaderMatchesFile(path);
            (crossed ? checkedAbove : checkedBelow) = true;
        }
    }
    EXPECT_TRUE(checkedBelow && checkedAbove);
    ASSERT_TRUE(writer->finish()) << writer->errorString().toStdString();
    writer.reset();
    expectHeaderMatchesFile(path);
    const double total = double(seconds);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.size() - chunkBody(f.read(512), "data"),
                  seconds * kRate * formats::kBytesPerFrame);
    }

    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    if (!ffprobe.isEmpty()) {
        QProcess probe;
        probe.start(ffprobe, {QStringLiteral("-v"), QStringLiteral("error"),
                              QStringLiteral("-show_entries"), QStringLiteral("format=duration"),
                              QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
        ASSERT_TRUE(probe.waitForFinished(60000));
        EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
        EXPECT_NEAR(probe.readAllStandardOutput().trimmed().toDouble(), total, 0.01);
    }
    const DecodedAudio tail = decodeAudioFile(path, total - 1.0);
    ASSERT_TRUE(tail.ok) << tail.error.toStdString();
    EXPECT_EQ(tail.decodeErrors, 0) << tail.errorMessages.join(QLatin1Char('\n')).toStdString();
    EXPECT_NEAR(tail.containerSeconds, total, 0.01);
    EXPECT_NEAR(tail.startSeconds, total - 1.0, 0.01);
    EXPECT_NEAR(tail.durationSeconds(), 1.0, 0.01);
    EXPECT_NEAR(dominantFrequency(tail.mono, tail.sampleRate), 440.0, 2.0);
    EXPECT_LT(longestSilence(tail.mono, tail.sampleRate, -50, 0.0), 0.02);
}

}  // namespace
