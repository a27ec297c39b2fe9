// AudioFileWriter: what each of the six recording formats puts in the file, what survives a crash,
// and how failures are reported.

#include "AudioFileWriter.h"
#include "AudioProbe.h"
#include "TestEnv.h"
#include "writer_tone.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>

namespace {

using libZPlay::TStreamFormat;

struct FormatCase {
    TStreamFormat format;
    const char* extension;
    const char* codec;    // FFmpeg's decoder for the stream
    const char* demuxer;  // FFmpeg's demuxer that recognises the file
    bool hasHeader;       // the muxer writes bytes before the first audio packet
};

const FormatCase kCases[] = {
    {libZPlay::sfMp3, "mp3", "mp3float", "mp3", true},
    {libZPlay::sfOgg, "ogg", "vorbis", "ogg", true},
    {libZPlay::sfWav, "wav", "pcm_s16le", "wav", true},
    {libZPlay::sfPCM, "pcm", "pcm_s16le", "s16le", false},
    {libZPlay::sfFLAC, "flac", "flac", "flac", true},
    {libZPlay::sfAacADTS, "aac", "aac", "aac", false},
};

std::string caseName(const testing::TestParamInfo<FormatCase>& info) {
    return info.param.extension;
}

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.extension;
}

constexpr int kRate = AudioFileWriter::kSampleRate;

std::uint32_t readLe32(const QByteArray& bytes, int at) {
    const auto* u = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return std::uint32_t(u[0]) | std::uint32_t(u[1]) << 8 | std::uint32_t(u[2]) << 16 |
           std::uint32_t(u[3]) << 24;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Feeds `frames` of the tone in awkward chunk sizes, as a capture callback might.
bool feedTone(AudioFileWriter& writer, std::int64_t first, std::int64_t frames) {
    static constexpr std::int64_t kChunks[] = {1, 777, 4099, 13, 10000, 1024, 333};
    std::int64_t at = 0;
    for (std::size_t i = 0; at < frames; ++i) {
        const std::int64_t n = std::min(kChunks[i % std::size(kChunks)], frames - at);
        const auto tone = writerTone(first + at, n);
        if (!writer.write(tone.data(), n)) return false;
        at += n;
    }
    return true;
}

// Makes writes beyond `bytes` fail with EFBIG, like a full disk, for the life of the object.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

// Level the probe reads for the original tone (written here without the writer), so the check
// does not depend on how the probe mixes stereo down to mono.
double referenceLevelDb() {
    static const double level = [] {
        const QString path =
            testenv::makeTempDir(QStringLiteral("reference")) + QStringLiteral("/tone.pcm");
        const auto tone = writerTone(0, kRate);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return 0.0;
        f.write(reinterpret_cast<const char*>(tone.data()), qint64(tone.size() * 2));
        f.close();
        const DecodedAudio audio = decodeAudioFile(path);
        return rmsDbfs(audio.mono, audio.sampleRate);
    }();
    return level;
}

class WriterFormatTest : public testing::TestWithParam<FormatCase> {
protected:
    QString fileIn(const QString& dir, const QString& base = QStringLiteral("rec")) const {
        return dir + QLatin1Char('/') + base + QLatin1Char('.') +
               QLatin1String(GetParam().extension);
    }
};

TEST_P(WriterFormatTest, EncodesToneThatDecodesBackFaithfully) {
    const FormatCase& c = GetParam();
    // A non-ASCII folder and name: paths stay QString until FFmpeg's side of the boundary.
    const QString dir = testenv::makeTempDir(QStringLiteral("Aufnahme ü 日本"));
    const QString path = fileIn(dir, QStringLiteral("Rec é"));
    QString error = QStringLiteral("stale");
    auto writer = AudioFileWriter::create(path, c.format, &error);
    ASSERT_TRUE(writer) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());

    const std::int64_t frames = kRate * 5 / 2;
    ASSERT_TRUE(feedTone(*writer, 0, frames / 2)) << writer->errorString().toStdString();
    ASSERT_TRUE(writer->flushToDisk()) << writer->errorString().toStdString();
    ASSERT_TRUE(feedTone(*writer, frames / 2, frames - frames / 2));
    EXPECT_EQ(writer->framesWritten(), frames);
    ASSERT_TRUE(writer->finish()) << writer->errorString().toStdString();
    EXPECT_TRUE(writer->finish()) << "finish() must be idempotent";
    EXPECT_FALSE(writer->write(writerTone(0, 16).data(), 16)) << "write after finish";
    writer.reset();

    const DecodedAudio audio = decodeAudioFile(path);
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    EXPECT_EQ(audio.codecName.toStdString(), c.codec);
    EXPECT_EQ(audio.formatName.toStdString(), c.demuxer);
    EXPECT_EQ(audio.sourceChannels, 2);
    EXPECT_NEAR(audio.durationSeconds(), 2.5, 0.05);
    EXPECT_NEAR(dominantFrequency(audio.mono, audio.sampleRate), 440.0, 2.0);
    EXPECT_NEAR(rmsDbfs(audio.mono, audio.sampleRate, 0.5, 2.0), referenceLevelDb(), 1.0);
    EXPECT_LT(longestSilence(audio.mono, audio.sampleRate), 0.02);

    if (c.format == libZPlay::sfWav) {
        const QByteArray bytes = readFile(path);
        ASSERT_EQ(bytes.size(), 44 + frames * 4);
        EXPECT_EQ(readLe32(bytes, 4), bytes.size() - 8);
        EXPECT_EQ(readLe32(bytes, 40), frames * 4);
    }
    if (c.format == libZPlay::sfPCM) {
        const auto tone = writerTone(0, frames);
        const QByteArray bytes = readFile(path);
        ASSERT_EQ(bytes.size(), frames * 4);
        EXPECT_EQ(std::memcmp(bytes.constData(), tone.data(), bytes.size()), 0)
            << "raw pcm must be the input, byte for byte";
    }
}

TEST_P(WriterFormatTest, FileKilledMidRecordingKeepsEverythingFlushed) {
    const FormatCase& c = GetParam();
    const QString path = fileIn(testenv::makeTempDir(QStringLiteral("crash")));
    constexpr int kFlushedSeconds = 3;
    // More than the write buffer holds, so part of the unflushed tail reaches the file too.
    constexpr int kExtraFrames = kRate / 2 + 123;
    QProcess child;
    child.start(QStringLiteral(WRITER_CRASH_CHILD),
                {path, QString::number(int(c.format)), QString::number(kFlushedSeconds),
                 QString::number(kExtraFrames)});
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit)
        << child.readAllStandardError().toStdString();

    const DecodedAudio audio = decodeAudioFile(path);
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    EXPECT_EQ(audio.codecName.toStdString(), c.codec);
    // What a fixed-size encoder frame (flac: 4608 samples) and the codec delay still hold.
    EXPECT_GE(audio.durationSeconds(), kFlushedSeconds - 0.15);
    EXPECT_LE(audio.durationSeconds(), kFlushedSeconds + double(kExtraFrames) / kRate + 0.1);
    EXPECT_NEAR(dominantFrequency(audio.mono, audio.sampleRate), 440.0, 2.0);
    EXPECT_LT(longestSilence(audio.mono, audio.sampleRate), 0.02);

    if (c.format == libZPlay::sfWav) {
        // The header tells exactly what the last flush had written.
        const QByteArray bytes = readFile(path);
        const std::uint32_t flushedBytes = kFlushedSeconds * kRate * 4;
        EXPECT_EQ(readLe32(bytes, 40), flushedBytes);
        EXPECT_EQ(readLe32(bytes, 4), flushedBytes + 36);
        EXPECT_GT(bytes.size(), 44 + flushedBytes);
    }
}

TEST_P(WriterFormatTest, CreateInMissingOrBlockedFolderFailsWithoutLeavingFile) {
    const FormatCase& c = GetParam();
    const QString dir = testenv::makeTempDir(QStringLiteral("blocked"));
    const QString regularFile = dir + QStringLiteral("/file.txt");
    {
        QFile f(regularFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a folder");
    }
    struct Blocked {
        QString path;
        const char* reason;
    } const cases[] = {
        {fileIn(regularFile), "Not a directory"},
        {fileIn(dir + QStringLiteral("/missing")), "No such file or directory"},
    };
    for (const Blocked& b : cases) {
        QString error;
        EXPECT_FALSE(AudioFileWriter::create(b.path, c.format, &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot create the file ") + b.path))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(b.reason))) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(b.path));
    }
    EXPECT_EQ(QDir(dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("file.txt")});
}

TEST_P(WriterFormatTest, FullDiskIsReportedByCreateOrByTheWrites) {
    const FormatCase& c = GetParam();
    const QString dir = testenv::makeTempDir(QStringLiteral("full"));
    const QString path = fileIn(dir);
    FileSizeLimit limit(0);
    ASSERT_TRUE(limit.ok());
    QString error;
    auto writer = AudioFileWriter::create(path, c.format, &error);
    if (c.hasHeader) {
        EXPECT_FALSE(writer);
        EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write to the file ") + path))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String("File too large"))) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path)) << "a failed create must remove its file";
        return;
    }
    ASSERT_TRUE(writer) << error.toStdString();
    const bool wrote = feedTone(*writer, 0, kRate) && writer->flushToDisk();
    EXPECT_FALSE(wrote);
    EXPECT_TRUE(writer->errorString().contains(QLatin1String("File too large")))
        << writer->errorString().toStdString();
    EXPECT_FALSE(writer->write(writerTone(0, 1024).data(), 1024)) << "errors are sticky";
    EXPECT_FALSE(writer->flushToDisk());
    EXPECT_FALSE(writer->finish());
}

TEST_P(WriterFormatTest, DiskFillingUpMidRecordingFailsAndNeverReportsSuccess) {
    const FormatCase& c = GetParam();
    const QString path = fileIn(testenv::makeTempDir(QStringLiteral("fills")));
    QString error;
    auto writer = AudioFileWriter::create(path, c.format, &error);
    ASSERT_TRUE(writer) << error.toStdString();
    {
        FileSizeLimit limit(QFileInfo(path).size() + 16000);
        ASSERT_TRUE(limit.ok());
        // 16 kB hold a tenth of a second of wav, well under a second of mp3 and about 5 s of
        // vorbis (a pure tone needs few bits): feed well beyond that.
        bool failed = false;
        for (int second = 0; second < 20 && !failed; ++second) {
            failed =
                !feedTone(*writer, std::int64_t(second) * kRate, kRate) || !writer->flushToDisk();
        }
        EXPECT_TRUE(failed) << "20 s on a 16 kB budget";
        EXPECT_TRUE(
            writer->errorString().startsWith(QStringLiteral("Cannot write to the file ") + path))
            << writer->errorString().toStdString();
        EXPECT_TRUE(writer->errorString().contains(QLatin1String("File too large")))
            << writer->errorString().toStdString();
        EXPECT_FALSE(writer->finish());
        EXPECT_FALSE(writer->finish());
    }
    writer.reset();
    // What did fit stays readable: the recording is not thrown away.
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_P(WriterFormatTest, DestroyingWithoutFinishCompletesTheFile) {
    const FormatCase& c = GetParam();
    const QString path = fileIn(testenv::makeTempDir(QStringLiteral("dtor")));
    QString error;
    auto writer = AudioFileWriter::create(path, c.format, &error);
    ASSERT_TRUE(writer) << error.toStdString();
    ASSERT_TRUE(feedTone(*writer, 0, kRate));
    writer.reset();
    const DecodedAudio audio = decodeAudioFile(path);
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    EXPECT_NEAR(audio.durationSeconds(), 1.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(AllFormats, WriterFormatTest, testing::ValuesIn(kCases), caseName);

TEST(WriterTest, UnknownFormatCodeIsRefusedWithoutFile) {
    const QString path = testenv::makeTempDir(QStringLiteral("unknown")) + QStringLiteral("/rec.x");
    for (TStreamFormat format : {libZPlay::sfAutodetect, TStreamFormat(6), TStreamFormat(0)}) {
        QString error;
        EXPECT_FALSE(AudioFileWriter::create(path, format, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST(WriterTest, ExtensionsOfTheFormats) {
    for (const FormatCase& c : kCases) {
        EXPECT_EQ(extensionForFormat(c.format).toStdString(), c.extension);
    }
    EXPECT_TRUE(extensionForFormat(libZPlay::sfAutodetect).isEmpty());
    EXPECT_TRUE(extensionForFormat(TStreamFormat(7)).isEmpty());
}

TEST(WriterTest, DeviceThatWasThereBeforeIsNeverRemoved) {
    if (!QFileInfo::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full";
    // The wav header cannot be written to /dev/full (ENOSPC), and the failed create must not
    // delete what it did not create.
    QString error;
    EXPECT_FALSE(AudioFileWriter::create(QStringLiteral("/dev/full"), libZPlay::sfWav, &error));
    EXPECT_TRUE(error.contains(QLatin1String("No space left on device"))) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/dev/full")));

    auto raw = AudioFileWriter::create(QStringLiteral("/dev/full"), libZPlay::sfPCM, &error);
    ASSERT_TRUE(raw) << error.toStdString();
    EXPECT_FALSE(feedTone(*raw, 0, kRate) && raw->flushToDisk());
    EXPECT_TRUE(raw->errorString().contains(QLatin1String("No space left on device")));
    EXPECT_FALSE(raw->finish());
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/dev/full")));
}

class WavRepairTest : public testing::Test {
protected:
    // A finished one-second wav from the writer.
    QString writeWav() {
        const QString path =
            testenv::makeTempDir(QStringLiteral("repair")) + QStringLiteral("/rec.wav");
        QString error;
        auto writer = AudioFileWriter::create(path, libZPlay::sfWav, &error);
        EXPECT_TRUE(writer) << error.toStdString();
        if (!writer) return path;
        EXPECT_TRUE(feedTone(*writer, 0, kRate));
        EXPECT_TRUE(writer->finish());
        return path;
    }
};

TEST_F(WavRepairTest, FileCutMidFrameGetsSizesOfItsWholeFrames) {
    const QString path = writeWav();
    constexpr int kFrames = 10000;
    {
        QFile f(path);
        ASSERT_TRUE(f.resize(44 + kFrames * 4 + 3));  // the cut lands inside a frame
    }
    QString error;
    ASSERT_TRUE(repairWavHeader(path, &error)) << error.toStdString();
    const QByteArray bytes = readFile(path);
    EXPECT_EQ(bytes.size(), 44 + kFrames * 4);
    EXPECT_EQ(readLe32(bytes, 4), 36u + kFrames * 4);
    EXPECT_EQ(readLe32(bytes, 40), std::uint32_t(kFrames * 4));
    const DecodedAudio audio = decodeAudioFile(path);
    ASSERT_TRUE(audio.ok);
    EXPECT_EQ(audio.mono.size(), std::size_t(kFrames));

    // A header whose sizes were never written (still the muxer's placeholders) is repaired too.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(4);
        f.write("\xff\xff\xff\xff", 4);
        f.seek(40);
        f.write("\0\0\0\0", 4);
    }
    ASSERT_TRUE(repairWavHeader(path, &error)) << error.toStdString();
    const QByteArray again = readFile(path);
    EXPECT_EQ(readLe32(again, 4), 36u + kFrames * 4);
    EXPECT_EQ(readLe32(again, 40), std::uint32_t(kFrames * 4));
}

TEST_F(WavRepairTest, RefusesFilesThatAreNotOurWav) {
    const QString dir = testenv::makeTempDir(QStringLiteral("notwav"));
    const QByteArray wav = readFile(writeWav());
    ASSERT_GT(wav.size(), 44);
    QByteArray floatWav = wav;
    floatWav[20] = 3;  // IEEE float format tag
    QByteArray eightBit = wav;
    eightBit[34] = 8;
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"text.wav", QByteArray("hello, this is not audio at all, not even close to it.....")},
        {"short.wav", wav.left(30)},
        {"float.wav", floatWav},
        {"eight.wav", eightBit},
        {"mp3.wav", QByteArray("ID3\x04") + QByteArray(200, '\0')},
    };
    for (const auto& c : cases) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(c.name);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        QString error;
        EXPECT_FALSE(repairWavHeader(path, &error)) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String("not a 16-bit PCM wav"))) << error.toStdString();
        EXPECT_EQ(readFile(path), c.bytes) << c.name << " must be left untouched";
    }
    QString error;
    const QString absent = dir + QStringLiteral("/absent.wav");
    EXPECT_FALSE(repairWavHeader(absent, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(absent));
}

}  // namespace
