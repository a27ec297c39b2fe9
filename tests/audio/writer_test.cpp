// AudioFileWriter: what each of the six recording formats puts in the file, what survives a crash,
// and how failures are reported.

#include "AudioFileWriter.h"
#include "AudioProbe.h"
#include "PlaybackDecoder.h"
#include "TestEnv.h"
#include "writer_tone.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <sys/mount.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <iostream>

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

// Where the body of the RIFF chunk `id` starts in a wav file, or -1: the test's own reading of
// the format, independent of the writer's.
int chunkBody(const QByteArray& bytes, const char* id) {
    for (int at = 12; at + 8 <= bytes.size();) {
        if (std::memcmp(bytes.constData() + at, id, 4) == 0) return at + 8;
        at += 8 + int(readLe32(bytes, at + 4));
    }
    return -1;
}

QByteArray readFile(const QString& path, qint64 limit = -1) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return limit < 0 ? f.readAll() : f.read(limit);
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
    EXPECT_EQ(audio.decodeErrors, 0) << audio.errorMessages.join(QLatin1Char('\n')).toStdString();

    if (c.format == libZPlay::sfWav) {
        const QByteArray bytes = readFile(path);
        const int data = chunkBody(bytes, "data");
        ASSERT_GT(data, 0);
        ASSERT_EQ(bytes.size(), data + frames * 4);
        EXPECT_EQ(bytes.left(4), "RIFF");
        EXPECT_EQ(readLe32(bytes, 4), bytes.size() - 8);
        EXPECT_EQ(readLe32(bytes, data - 4), frames * 4);
        // The place for a ds64 chunk, should the recording have passed 4 GiB.
        EXPECT_GT(chunkBody(bytes, "JUNK"), 0);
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
        const int data = chunkBody(bytes, "data");
        ASSERT_GT(data, 0);
        const std::uint32_t flushedBytes = kFlushedSeconds * kRate * 4;
        EXPECT_EQ(readLe32(bytes, data - 4), flushedBytes);
        EXPECT_EQ(readLe32(bytes, 4), flushedBytes + data - 8);
        EXPECT_GT(bytes.size(), data + flushedBytes);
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

// A small tmpfs mounted for the life of the object: a disk that really fills up (ENOSPC).
class SmallDisk {
public:
    SmallDisk(const QString& dir, int kilobytes) : m_dir(dir) {
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        m_mounted = ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0,
                            options.constData()) == 0;
        if (!m_mounted) m_why = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallDisk() {
        if (m_mounted) ::umount2(QFile::encodeName(m_dir).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }

private:
    QString m_dir;
    QString m_why;
    bool m_mounted = false;
};

// How far a recording got before its file could take no more.
struct FillOutcome {
    std::int64_t flushedFrames = 0;  // fed before the last flush that succeeded
    std::int64_t fedFrames = 0;      // fed before the first failure
    bool failed = false;
};

// Records the tone in tenths of a second, flushing after each, as the engine does (it flushes
// twice a second), until a write or a flush fails.
FillOutcome recordUntilFull(AudioFileWriter& writer, int maxSeconds) {
    FillOutcome out;
    constexpr std::int64_t kStep = kRate / 10;
    while (!out.failed && out.fedFrames < std::int64_t(maxSeconds) * kRate) {
        out.failed = !feedTone(writer, out.fedFrames, kStep);
        if (!out.failed) out.fedFrames += kStep;
        if (!out.failed) out.failed = !writer.flushToDisk();
        if (!out.failed) out.flushedFrames = out.fedFrames;
    }
    return out;
}

// What must hold for a file whose disk filled up: the header (wav) counts exactly the audio on
// disk, it decodes to its end without a decoding error, and it keeps about all that was fed
// before the failure (the engine flushes every half second; here every tenth).
void expectCleanlyCutFile(const QString& path, const FormatCase& c, const FillOutcome& fill) {
    const QByteArray bytes = readFile(path);
    ASSERT_FALSE(bytes.isEmpty());
    if (c.format == libZPlay::sfWav) {
        const int data = chunkBody(bytes, "data");
        ASSERT_GT(data, 0);
        EXPECT_EQ(readLe32(bytes, 4), std::uint32_t(bytes.size() - 8));
        EXPECT_EQ(readLe32(bytes, data - 4), std::uint32_t(bytes.size() - data));
        EXPECT_EQ((bytes.size() - data) % 4, 0);
    }
    if (c.format == libZPlay::sfPCM) {
        EXPECT_EQ(bytes.size() % 4, 0);
    }

    const DecodedAudio audio = decodeAudioFile(path);
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    EXPECT_EQ(audio.decodeErrors, 0) << audio.errorMessages.join(QLatin1Char('\n')).toStdString();
    // Encoders hold back up to a frame (flac: 4608 samples) plus their delay.
    EXPECT_GE(audio.durationSeconds(), double(fill.flushedFrames) / kRate - 0.15);
    EXPECT_LE(audio.durationSeconds(), double(fill.fedFrames) / kRate + 0.1);
    if (audio.durationSeconds() > 0.5) {
        EXPECT_NEAR(dominantFrequency(audio.mono, audio.sampleRate), 440.0, 2.0);
        EXPECT_LT(longestSilence(audio.mono, audio.sampleRate), 0.02);
    }
}

TEST_P(WriterFormatTest, FullDiskLeavesAFileThatDecodesToItsEnd) {
    const FormatCase& c = GetParam();
    struct Kind {
        const char* name;
        const char* cause;
    } const kinds[] = {
        {"file size limit", "File too large"},
        {"small tmpfs", "No space left on device"},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QString dir = testenv::makeTempDir(QStringLiteral("cut"));
        const QString path = fileIn(dir);
        std::unique_ptr<SmallDisk> disk;
        if (std::strcmp(kind.name, "small tmpfs") == 0) {
            disk = std::make_unique<SmallDisk>(dir, 128);
            if (!disk->mounted()) {
                std::cout << "[ SKIPPED  ] small tmpfs: mount refused: "
                          << disk->why().toStdString() << '\n';
                continue;
            }
        }
        QString error;
        auto writer = AudioFileWriter::create(path, c.format, &error);
        ASSERT_TRUE(writer) << error.toStdString();
        FillOutcome fill;
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (!disk) limit = std::make_unique<FileSizeLimit>(QFileInfo(path).size() + 100000);
            fill = recordUntilFull(*writer, 120);
            ASSERT_TRUE(fill.failed) << "two minutes fitted";
            EXPECT_FALSE(writer->finish());
        }
        EXPECT_TRUE(writer->errorString().contains(QLatin1String(kind.cause)))
            << writer->errorString().toStdString();
        writer.reset();
        expectCleanlyCutFile(path, c, fill);
    }
}

// The folder a recording goes to is deleted while it records: the open file still holds the
// audio, and finish() puts it back where the user expects it.
TEST_P(WriterFormatTest, FolderDeletedWhileRecordingIsMadeAgainWithTheWholeFile) {
    const FormatCase& c = GetParam();
    const QString dir = testenv::makeTempDir(QStringLiteral("vanish")) + QStringLiteral("/Music");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString path = fileIn(dir);
    QString error;
    auto writer = AudioFileWriter::create(path, c.format, &error);
    ASSERT_TRUE(writer) << error.toStdString();
    writer->setRescueFolder(testenv::makeTempDir(QStringLiteral("rescue")));
    ASSERT_TRUE(feedTone(*writer, 0, kRate));
    ASSERT_TRUE(writer->flushToDisk());
    ASSERT_TRUE(QDir(dir).removeRecursively());
    ASSERT_TRUE(feedTone(*writer, kRate, kRate * 3 / 2));
    ASSERT_TRUE(writer->finish()) << writer->errorString().toStdString();
    EXPECT_TRUE(writer->rescued());
    EXPECT_EQ(writer->finalPath(), path);

    const DecodedAudio audio = decodeAudioFile(path);
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    EXPECT_EQ(audio.decodeErrors, 0) << audio.errorMessages.join(QLatin1Char('\n')).toStdString();
    EXPECT_NEAR(audio.durationSeconds(), 2.5, 0.05);
    EXPECT_LT(longestSilence(audio.mono, audio.sampleRate), 0.02);
}

// What players show before they decode anything: the length a file's headers tell (mp3's Info
// frame, flac's stream info, both completed once the take ends; the last ogg page's position; wav's
// sizes). Without the completed stream info a flac's length is unknown; without the Info frame's
// delay and padding an mp3 plays up to 50 ms of silence around the take.
TEST_P(WriterFormatTest, TheFileTellsItsExactLengthWithoutBeingDecoded) {
    const FormatCase& c = GetParam();
    if (c.format == libZPlay::sfPCM || c.format == libZPlay::sfAacADTS)
        GTEST_SKIP() << "a raw stream has no header that tells its length";
    const QString path = fileIn(testenv::makeTempDir(QStringLiteral("length")));
    QString error;
    auto writer = AudioFileWriter::create(path, c.format, &error);
    ASSERT_TRUE(writer) << error.toStdString();
    const std::int64_t frames = kRate * 3 / 2 + 77;
    ASSERT_TRUE(feedTone(*writer, 0, frames));
    ASSERT_TRUE(writer->finish()) << writer->errorString().toStdString();
    writer.reset();

    if (c.format == libZPlay::sfMp3) {
        // The Info frame after the ID3 tag: its frame count, and the LAME tag's encoder delay and
        // padding, which gapless players cut off, must leave exactly the recorded samples.
        const QByteArray bytes = readFile(path);
        ASSERT_GT(bytes.size(), 400);
        ASSERT_EQ(bytes.left(3), "ID3");
        const auto u = [&](int at) { return int(static_cast<unsigned char>(bytes[at])); };
        const int frame = 10 + (u(6) << 21 | u(7) << 14 | u(8) << 7 | u(9));
        const int info = frame + 4 + 32;  // header, then MPEG-1 stereo side information
        ASSERT_EQ(bytes.mid(info, 4), "Info");
        ASSERT_TRUE(u(info + 7) & 1) << "no frame count";
        const std::int64_t count =
            u(info + 8) << 24 | u(info + 9) << 16 | u(info + 10) << 8 | u(info + 11);
        const int lame = info + 120;
        ASSERT_EQ(bytes.mid(lame, 4), "LAME");
        const int delay = u(lame + 21) << 4 | u(lame + 22) >> 4;
        const int padding = (u(lame + 22) & 0x0f) << 8 | u(lame + 23);
        EXPECT_GT(delay, 0);
        EXPECT_EQ(count * 1152 - delay - padding, frames)
            << count << " frames, delay " << delay << ", padding " << padding;
        return;
    }
    AVFormatContext* ctx = nullptr;
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(avformat_open_input(&ctx, name.constData(), nullptr, nullptr), 0);
    const std::int64_t duration = ctx->duration;
    const std::int64_t streamDuration = ctx->nb_streams ? ctx->streams[0]->duration : 0;
    const AVRational base = ctx->nb_streams ? ctx->streams[0]->time_base : AVRational{1, 1};
    avformat_close_input(&ctx);
    // Read from the headers by the demuxer alone (no stream info probing, which decodes).
    const double seconds = streamDuration > 0 ? double(streamDuration) * av_q2d(base)
                                              : double(duration) / AV_TIME_BASE;
    EXPECT_NEAR(seconds, double(frames) / kRate, 0.0015)
        << "stream " << streamDuration << " in " << base.num << "/" << base.den << ", file "
        << duration;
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

// Each format's file name extension must be the one FFmpeg knows what the writer put in the
// file by; a raw pcm file has nothing to recognise, and the program's own reader goes by the
// extension alone.
TEST(WriterTest, EachExtensionNamesWhatIsInTheFile) {
    const QString dir = testenv::makeTempDir(QStringLiteral("extensions"));
    for (const formats::Format& f : formats::all()) {
        const QString extension = extensionForFormat(f.code);
        SCOPED_TRACE(extension.toStdString());
        const QString path = dir + QStringLiteral("/rec.") + extension;
        QString error;
        auto writer = AudioFileWriter::create(path, f.code, &error);
        ASSERT_TRUE(writer) << error.toStdString();
        ASSERT_TRUE(feedTone(*writer, 0, kRate / 2));
        ASSERT_TRUE(writer->finish()) << writer->errorString().toStdString();
        writer.reset();

        if (f.code == libZPlay::sfPCM) {
            auto decoder = PlaybackDecoder::open(path, &error);
            ASSERT_TRUE(decoder) << error.toStdString();
            std::vector<char> all(kRate * 4 + 4096);
            std::int64_t got = 0;
            for (std::int64_t n; (n = decoder->read(all.data() + got, 4096)) > 0;) got += n;
            const auto tone = writerTone(0, kRate / 2);
            ASSERT_EQ(got, std::int64_t(tone.size() * 2));
            EXPECT_EQ(std::memcmp(all.data(), tone.data(), std::size_t(got)), 0);
            continue;
        }
        // Probed from the content alone, then asked whether it answers to this extension.
        AVFormatContext* ctx = nullptr;
        const QByteArray name = QFile::encodeName(path);
        ASSERT_EQ(avformat_open_input(&ctx, name.constData(), nullptr, nullptr), 0);
        const AVInputFormat* found = ctx->iformat;
        avformat_close_input(&ctx);
        // Some demuxers list the extensions they answer to; the others (wav) go by content
        // only, and then the muxer FFmpeg picks for this file name must be their counterpart.
        const bool demuxerKnowsIt =
            found->extensions && av_match_ext(name.constData(), found->extensions);
        const AVOutputFormat* byName = av_guess_format(nullptr, name.constData(), nullptr);
        const bool muxerKnowsIt = byName && std::strcmp(byName->name, found->name) == 0;
        EXPECT_TRUE(demuxerKnowsIt || muxerKnowsIt)
            << found->name << " recognises the file; it lists "
            << (found->extensions ? found->extensions : "no extensions") << ", and FFmpeg would "
            << "write this name with " << (byName ? byName->name : "no muxer");
    }
    EXPECT_TRUE(extensionForFormat(libZPlay::sfAutodetect).isEmpty());
    EXPECT_TRUE(extensionForFormat(TStreamFormat(7)).isEmpty());
}

// What finish() does when the folder vanished, by what else went wrong.
TEST(WriterTest, VanishedFolderRescueFindsTheFirstPlaceThatWorks) {
    struct Case {
        const char* name;
        // Runs while recording, after the folder was deleted; base is the test's folder.
        std::function<void(const QString& base)> meanwhile;
        const char* finalPath;  // relative to base; null: nowhere, finish() fails
    } const cases[] = {
        {"folder made again", [](const QString&) {}, "Music/rec.wav"},
        {"another file took the name",
         [](const QString& base) {
             QDir().mkpath(base + QStringLiteral("/Music"));
             QFile other(base + QStringLiteral("/Music/rec.wav"));
             if (other.open(QIODevice::WriteOnly)) other.write("someone else's");
         },
         "Music/rec (2).wav"},
        {"folder cannot be made",
         [](const QString& base) {
             QFile blocker(base + QStringLiteral("/Music"));
             if (blocker.open(QIODevice::WriteOnly)) blocker.write("a file, not a folder");
         },
         "Rescue/rec.wav"},
        {"neither folder can be made",
         [](const QString& base) {
             for (const char* name : {"/Music", "/Rescue"}) {
                 QFile blocker(base + QLatin1String(name));
                 if (blocker.open(QIODevice::WriteOnly)) blocker.write("a file, not a folder");
             }
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = testenv::makeTempDir(QStringLiteral("rescue"));
        const QString path = base + QStringLiteral("/Music/rec.wav");
        ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/Music")));
        QString error;
        auto writer = AudioFileWriter::create(path, libZPlay::sfWav, &error);
        ASSERT_TRUE(writer) << error.toStdString();
        writer->setRescueFolder(base + QStringLiteral("/Rescue"));
        ASSERT_TRUE(feedTone(*writer, 0, kRate));
        ASSERT_TRUE(QDir(base + QStringLiteral("/Music")).removeRecursively());
        c.meanwhile(base);
        ASSERT_TRUE(feedTone(*writer, kRate, kRate));

        if (!c.finalPath) {
            EXPECT_FALSE(writer->finish());
            EXPECT_FALSE(writer->rescued());
            const std::string why = writer->errorString().toStdString();
            EXPECT_NE(why.find("vanished"), std::string::npos) << why;
            EXPECT_NE(why.find((base + QStringLiteral("/Music")).toStdString()), std::string::npos)
                << why;
            EXPECT_NE(why.find((base + QStringLiteral("/Rescue")).toStdString()), std::string::npos)
                << why;
            continue;
        }
        ASSERT_TRUE(writer->finish()) << writer->errorString().toStdString();
        EXPECT_TRUE(writer->rescued());
        const QString expected = base + QLatin1Char('/') + QLatin1String(c.finalPath);
        EXPECT_EQ(writer->finalPath().toStdString(), expected.toStdString());
        const DecodedAudio audio = decodeAudioFile(expected);
        ASSERT_TRUE(audio.ok) << audio.error.toStdString();
        EXPECT_EQ(audio.decodeErrors, 0);
        EXPECT_NEAR(audio.durationSeconds(), 2.0, 0.01);
    }
    // A file whose folder stayed is neither moved nor copied.
    const QString path = testenv::makeTempDir(QStringLiteral("stays")) + QStringLiteral("/r.wav");
    QString error;
    auto writer = AudioFileWriter::create(path, libZPlay::sfWav, &error);
    ASSERT_TRUE(writer) << error.toStdString();
    ASSERT_TRUE(writer->finish());
    EXPECT_FALSE(writer->rescued());
    EXPECT_EQ(writer->finalPath(), path);
}

TEST(WriterTest, DeviceThatWasThereBeforeIsNeverRemoved) {
    if (!QFileInfo::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full";
    // The writer only ever creates its file: a device at the path is neither written to nor
    // removed by the failed create, whatever the format.
    for (TStreamFormat format : {libZPlay::sfWav, libZPlay::sfPCM}) {
        QString error;
        bool existed = false;
        EXPECT_FALSE(
            AudioFileWriter::create(QStringLiteral("/dev/full"), format, &error, &existed));
        EXPECT_TRUE(existed);
        EXPECT_TRUE(error.contains(QLatin1String("already exists"))) << error.toStdString();
        EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/dev/full")));
    }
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
    const int data = chunkBody(readFile(path), "data");
    ASSERT_GT(data, 0);
    constexpr int kFrames = 10000;
    {
        QFile f(path);
        ASSERT_TRUE(f.resize(data + kFrames * 4 + 3));  // the cut lands inside a frame
    }
    QString error;
    ASSERT_TRUE(repairWavHeader(path, &error)) << error.toStdString();
    const QByteArray bytes = readFile(path);
    EXPECT_EQ(bytes.size(), data + kFrames * 4);
    EXPECT_EQ(readLe32(bytes, 4), data - 8u + kFrames * 4);
    EXPECT_EQ(readLe32(bytes, data - 4), std::uint32_t(kFrames * 4));
    const DecodedAudio audio = decodeAudioFile(path);
    ASSERT_TRUE(audio.ok);
    EXPECT_EQ(audio.mono.size(), std::size_t(kFrames));

    // A header whose sizes were never written (still the muxer's placeholders) is repaired too.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(4);
        f.write("\xff\xff\xff\xff", 4);
        f.seek(data - 4);
        f.write("\0\0\0\0", 4);
    }
    ASSERT_TRUE(repairWavHeader(path, &error)) << error.toStdString();
    const QByteArray again = readFile(path);
    EXPECT_EQ(readLe32(again, 4), data - 8u + kFrames * 4);
    EXPECT_EQ(readLe32(again, data - 4), std::uint32_t(kFrames * 4));
}

TEST_F(WavRepairTest, RefusesFilesThatAreNotOurWav) {
    const QString dir = testenv::makeTempDir(QStringLiteral("notwav"));
    const QByteArray wav = readFile(writeWav());
    const int fmt = chunkBody(wav, "fmt ");
    ASSERT_GT(fmt, 0);
    ASSERT_GT(wav.size(), chunkBody(wav, "data"));
    QByteArray floatWav = wav;
    floatWav[fmt] = 3;  // IEEE float format tag
    QByteArray eightBit = wav;
    eightBit[fmt + 14] = 8;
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

// Headers of the three kinds a recording of this program may have, made by hand: the canonical
// 44 bytes of older recordings, the current one with a JUNK chunk holding the place of ds64, and
// RF64. Sizes are left as a crash leaves them: placeholders.
enum class HeaderKind { Canonical, Junk, Rf64 };

QByteArray handMadeHeader(HeaderKind kind) {
    QByteArray h = kind == HeaderKind::Rf64 ? QByteArray("RF64") : QByteArray("RIFF");
    h += QByteArray("\xff\xff\xff\xff", 4) + "WAVE";
    if (kind != HeaderKind::Canonical) {
        h += kind == HeaderKind::Rf64 ? "ds64" : "JUNK";
        h += QByteArray("\x1c\0\0\0", 4) + QByteArray(28, '\0');
    }
    // PCM, stereo, 44100 Hz, 176400 bytes/s, 4 bytes per frame, 16 bits.
    h += QByteArray("fmt \x10\0\0\0\x01\0\x02\0\x44\xac\0\0\x10\xb1\x02\0\x04\0\x10\0", 24);
    h += QByteArray("data\0\0\0\0", 8);
    return h;
}

std::uint64_t readLe64(const QByteArray& bytes, int at) {
    return std::uint64_t(readLe32(bytes, at)) | std::uint64_t(readLe32(bytes, at + 4)) << 32;
}

// A wav file of `kind` holding `frames` of silence, then `toneFrames` of tone, then `stray`
// bytes of a cut-off frame. The silence is a hole in a sparse file: 4 GiB cost no disk.
QString makeWav(const QString& path, HeaderKind kind, std::int64_t frames, std::int64_t toneFrames,
                int stray) {
    const QByteArray header = handMadeHeader(kind);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(header) != header.size()) return {};
    if (!f.resize(header.size() + frames * 4) || !f.seek(header.size() + frames * 4)) return {};
    const auto tone = writerTone(frames, toneFrames);
    f.write(reinterpret_cast<const char*>(tone.data()), qint64(tone.size() * 2));
    f.write(QByteArray(stray, '\x11'));
    return f.error() == QFileDevice::NoError ? path : QString();
}

TEST(WavRepairKindsTest, EachHeaderKindGetsTrueSizes) {
    constexpr std::int64_t kFourGiB = std::int64_t(1) << 32;
    struct Case {
        const char* name;
        HeaderKind kind;
        std::int64_t silentFrames;
        bool rf64;  // expected form after the repair
    } const cases[] = {
        {"canonical", HeaderKind::Canonical, kRate, false},
        {"junk", HeaderKind::Junk, kRate, false},
        {"rf64 cut back below 4 GiB", HeaderKind::Rf64, kRate, false},
        {"junk past 4 GiB", HeaderKind::Junk, kFourGiB / 4, true},
        {"rf64 past 4 GiB", HeaderKind::Rf64, kFourGiB / 4, true},
    };
    const QString dir = testenv::makeTempDir(QStringLiteral("kinds"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            dir + QLatin1Char('/') + QLatin1String(c.name) + QStringLiteral(".wav");
        const std::int64_t frames = c.silentFrames + kRate;
        ASSERT_FALSE(makeWav(path, c.kind, c.silentFrames, kRate, 3).isEmpty());
        QString error;
        ASSERT_TRUE(repairWavHeader(path, &error)) << error.toStdString();
        const QByteArray head = readFile(path, 512);  // a sparse 4 GiB is not read whole
        const int data = chunkBody(head, "data");
        ASSERT_GT(data, 0);
        const std::int64_t size = QFileInfo(path).size();
        EXPECT_EQ(size, data + frames * 4) << "the stray bytes of the cut frame are gone";
        if (c.rf64) {
            EXPECT_EQ(head.left(4), "RF64");
            const int ds64 = chunkBody(head, "ds64");
            ASSERT_GT(ds64, 0);
            EXPECT_EQ(readLe64(head, ds64), std::uint64_t(size - 8));
            EXPECT_EQ(readLe64(head, ds64 + 8), std::uint64_t(frames * 4));
            EXPECT_EQ(readLe64(head, ds64 + 16), std::uint64_t(frames));
            EXPECT_EQ(readLe32(head, 4), 0xFFFFFFFFu);
            EXPECT_EQ(readLe32(head, data - 4), 0xFFFFFFFFu);
        } else {
            EXPECT_EQ(head.left(4), "RIFF");
            EXPECT_EQ(readLe32(head, 4), std::uint32_t(size - 8));
            EXPECT_EQ(readLe32(head, data - 4), std::uint32_t(frames * 4));
            if (c.kind != HeaderKind::Canonical) {
                EXPECT_GT(chunkBody(head, "JUNK"), 0);
            }
        }
        // FFmpeg sees the whole length and plays the last second, the tone, to its end.
        const double seconds = double(frames) / kRate;
        const DecodedAudio tail = decodeAudioFile(path, seconds - 1.0);
        ASSERT_TRUE(tail.ok) << tail.error.toStdString();
        EXPECT_EQ(tail.decodeErrors, 0) << tail.errorMessages.join(QLatin1Char('\n')).toStdString();
        EXPECT_NEAR(tail.containerSeconds, seconds, 0.01);
        EXPECT_NEAR(tail.startSeconds + tail.durationSeconds(), seconds, 0.001);
        EXPECT_GE(tail.durationSeconds(), 0.99);
        EXPECT_NEAR(dominantFrequency(tail.mono, tail.sampleRate), 440.0, 2.0);
        QFile::remove(path);
    }
}

TEST(WavRepairKindsTest, CanonicalHeaderPastFourGigabytesKeepsWhatItCanDescribe) {
    // Older recordings have no room for ds64: their sizes stop at the most 32 bits can say and
    // the file itself is left alone.
    const QString path =
        makeWav(testenv::makeTempDir(QStringLiteral("old")) + QStringLiteral("/old.wav"),
                HeaderKind::Canonical, (std::int64_t(1) << 32) / 4, kRate, 2);
    ASSERT_FALSE(path.isEmpty());
    const std::int64_t before = QFileInfo(path).size();
    QString error;
    ASSERT_TRUE(repairWavHeader(path, &error)) << error.toStdString();
    EXPECT_EQ(QFileInfo(path).size(), before);
    const QByteArray head = readFile(path, 44);
    EXPECT_EQ(head.left(4), "RIFF");
    const std::uint32_t data = readLe32(head, 40);
    EXPECT_EQ(data % 4, 0u);
    EXPECT_EQ(readLe32(head, 4), data + 36);
    EXPECT_GT(std::uint64_t(data) + 36, 0xFFFFFFFFull - 4);
    QFile::remove(path);
}

}  // namespace
