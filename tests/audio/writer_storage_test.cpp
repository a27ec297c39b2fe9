// AudioFileWriter and its storage: syncs on another thread never hold up the encoding and their
// failures reach the owner; a file is only ever created, never opened over another; a recording
// is rescued only when its path really leads nowhere any more.

#include "AudioFileWriter.h"
#include "AudioProbe.h"
#include "FileSystemCalls.h"
#include "TestEnv.h"
#include "writer_tone.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

using libZPlay::TStreamFormat;
using Clock = std::chrono::steady_clock;

constexpr int kRate = AudioFileWriter::kSampleRate;
// What the engine hands the writer at a time, and how often it flushes.
constexpr std::int64_t kChunkFrames = kRate / 10;
constexpr int kChunksPerFlush = 5;

struct FormatCase {
    TStreamFormat format;
    const char* extension;
};

const FormatCase kFormats[] = {
    {libZPlay::sfMp3, "mp3"}, {libZPlay::sfOgg, "ogg"},   {libZPlay::sfWav, "wav"},
    {libZPlay::sfPCM, "pcm"}, {libZPlay::sfFLAC, "flac"}, {libZPlay::sfAacADTS, "aac"},
};

std::string formatName(const testing::TestParamInfo<FormatCase>& info) {
    return info.param.extension;
}

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.extension;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The storage the writer syncs to, as the test wants it: the real one, one that takes 0.8 s per
// sync (a USB stick), or one that fails. Installed for the life of the object.
class StagedStorage {
public:
    enum class Mode { Real, Slow, Failing };
    static constexpr auto kSlowSync = std::chrono::milliseconds(800);

    StagedStorage() { AudioFileWriter::setSyncFunctionForTesting(&sync); }
    ~StagedStorage() {
        AudioFileWriter::setSyncFunctionForTesting(nullptr);
        s_mode = Mode::Real;
    }

    static void setMode(Mode mode, int failure = EIO) {
        s_failure = failure;
        s_mode = mode;
    }
    static int calls() { return s_calls; }
    static bool syncing() { return s_inFlight > 0; }

private:
    static int sync(int fd) {
        ++s_calls;
        switch (s_mode.load()) {
            case Mode::Real:
                return ::fdatasync(fd);
            case Mode::Slow: {
                ++s_inFlight;
                std::this_thread::sleep_for(kSlowSync);
                const int rc = ::fdatasync(fd);
                --s_inFlight;
                return rc;
            }
            case Mode::Failing:
                errno = s_failure;
                return -1;
        }
        return -1;
    }

    static inline std::atomic<Mode> s_mode{Mode::Real};
    static inline std::atomic<int> s_failure{EIO};
    static inline std::atomic<int> s_calls{0};
    static inline std::atomic<int> s_inFlight{0};
};

// Calls syncToStorage() over and over on its own thread, as the engine's sync thread does,
// until destroyed.
class SyncLoop {
public:
    explicit SyncLoop(AudioFileWriter& writer, bool once = false)
        : m_thread([this, &writer, once] {
              do {
                  if (!writer.syncToStorage()) ++m_failures;
                  ++m_done;
              } while (!once && !m_stop);
          }) {}
    ~SyncLoop() { stop(); }
    void stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    int done() const { return m_done; }
    int failures() const { return m_failures; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_done{0};
    std::atomic<int> m_failures{0};
    std::thread m_thread;
};

class WriterSyncTest : public testing::TestWithParam<FormatCase> {
protected:
    QString newPath(const QString& folder) const {
        return testenv::makeTempDir(folder) + QStringLiteral("/rec.") +
               QLatin1String(GetParam().extension);
    }
    StagedStorage m_storage;
};

// The tenths of a second [first, first + count) of the tone, with a flush after every fifth.
bool record(AudioFileWriter& writer, int firstChunk, int count) {
    for (int i = firstChunk; i < firstChunk + count; ++i) {
        const auto tone = writerTone(i * kChunkFrames, kChunkFrames);
        if (!writer.write(tone.data(), kChunkFrames)) return false;
        if ((i + 1) % kChunksPerFlush == 0 && !writer.flush()) return false;
    }
    return true;
}

TEST_P(WriterSyncTest, SlowSyncOnAnotherThreadNeverHoldsUpTheEncoding) {
    const QString path = newPath(QStringLiteral("slow"));
    QString error;
    auto writer = AudioFileWriter::create(path, GetParam().format, &error);
    ASSERT_TRUE(writer) << error.toStdString();
    StagedStorage::setMode(StagedStorage::Mode::Slow);
    SyncLoop syncs(*writer);

    // Far below the 0.8 s a sync takes: a call that waited for one cannot pass.
    constexpr auto kQuick = std::chrono::milliseconds(200);
    constexpr int kChunks = 30 * 10;
    int flushesDuringSync = 0;
    for (int i = 0; i < kChunks; ++i) {
        const auto tone = writerTone(i * kChunkFrames, kChunkFrames);
        auto started = Clock::now();
        ASSERT_TRUE(writer->write(tone.data(), kChunkFrames))
            << writer->errorString().toStdString();
        auto took = Clock::now() - started;
        ASSERT_LT(took, kQuick) << "write() of chunk " << i << " took "
                                << std::chrono::duration<double>(took).count() << " s";
        if ((i + 1) % kChunksPerFlush != 0) continue;
        // Each flush meets a sync under way: that is when it must not wait.
        ASSERT_TRUE(testenv::waitFor(StagedStorage::syncing, 5000));
        started = Clock::now();
        ASSERT_TRUE(writer->flush()) << writer->errorString().toStdString();
        took = Clock::now() - started;
        flushesDuringSync += StagedStorage::syncing() ? 1 : 0;
        ASSERT_LT(took, kQuick) << "flush() after chunk " << i << " took "
                                << std::chrono::duration<double>(took).count() << " s";
    }
    syncs.stop();
    EXPECT_GT(syncs.done(), 0);
    EXPECT_EQ(syncs.failures(), 0) << writer->errorString().toStdString();
    EXPECT_GT(flushesDuringSync, kChunks / kChunksPerFlush / 2);

    StagedStorage::setMode(StagedStorage::Mode::Real);
    ASSERT_TRUE(writer->finish()) << writer->errorString().toStdString();
    // Once closed there is nothing to sync: the call returns the outcome without a sync.
    const int calls = StagedStorage::calls();
    EXPECT_TRUE(writer->syncToStorage());
    EXPECT_EQ(StagedStorage::calls(), calls);
    writer.reset();

    const DecodedAudio audio = decodeAudioFile(path);
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    EXPECT_EQ(audio.decodeErrors, 0) << audio.errorMessages.join(QLatin1Char('\n')).toStdString();
    EXPECT_NEAR(audio.durationSeconds(), 30.0, 0.05);
    EXPECT_NEAR(dominantFrequency(audio.mono, audio.sampleRate), 440.0, 2.0);
    EXPECT_LT(longestSilence(audio.mono, audio.sampleRate), 0.02);
}

// A sync on another thread fails: whichever call the owner makes next fails and names the
// cause, later causes do not replace it, and the file keeps everything written before.
TEST_P(WriterSyncTest, FailedBackgroundSyncFailsTheOwnersNextCall) {
    enum class Next { Write, Flush, Finish };
    const struct {
        const char* name;
        Next next;
    } cases[] = {{"write", Next::Write}, {"flush", Next::Flush}, {"finish", Next::Finish}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StagedStorage::setMode(StagedStorage::Mode::Real);
        const QString path = newPath(QStringLiteral("syncfail"));
        QString error;
        auto writer = AudioFileWriter::create(path, GetParam().format, &error);
        ASSERT_TRUE(writer) << error.toStdString();
        ASSERT_TRUE(record(*writer, 0, 10));  // one second, flushed
        ASSERT_TRUE(writer->syncToStorage());
        ASSERT_TRUE(record(*writer, 10, 3));  // and a bit more, not flushed

        StagedStorage::setMode(StagedStorage::Mode::Failing, EIO);
        { SyncLoop failing(*writer, true); }
        StagedStorage::setMode(StagedStorage::Mode::Failing, ENOSPC);
        {
            SyncLoop failingAgain(*writer, true);
            failingAgain.stop();
            EXPECT_EQ(failingAgain.failures(), 1);
        }
        StagedStorage::setMode(StagedStorage::Mode::Real);

        const auto tone = writerTone(13 * kChunkFrames, kChunkFrames);
        switch (c.next) {
            case Next::Write:
                EXPECT_FALSE(writer->write(tone.data(), kChunkFrames));
                break;
            case Next::Flush:
                EXPECT_FALSE(writer->flush());
                break;
            case Next::Finish:
                break;
        }
        EXPECT_FALSE(writer->finish());
        const QString why = writer->errorString();
        EXPECT_TRUE(why.contains(QDir::toNativeSeparators(path))) << why.toStdString();
        EXPECT_TRUE(why.contains(QString::fromLocal8Bit(std::strerror(EIO)))) << why.toStdString();
        EXPECT_FALSE(why.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
            << "the first cause is the one reported: " << why.toStdString();
        const int calls = StagedStorage::calls();
        EXPECT_FALSE(writer->syncToStorage()) << "after finish, the recorded outcome";
        EXPECT_EQ(StagedStorage::calls(), calls);
        writer.reset();

        const DecodedAudio audio = decodeAudioFile(path);
        ASSERT_TRUE(audio.ok) << audio.error.toStdString();
        EXPECT_EQ(audio.decodeErrors, 0)
            << audio.errorMessages.join(QLatin1Char('\n')).toStdString();
        // What a fixed-size encoder frame (flac: 4608 samples) and the codec delay still hold.
        EXPECT_GE(audio.durationSeconds(), 1.0 - 0.15);
        EXPECT_LE(audio.durationSeconds(), 1.3 + 0.1);
        EXPECT_NEAR(dominantFrequency(audio.mono, audio.sampleRate), 440.0, 2.0);
    }
}

// Two recordings meet at one name (two copies of the program recording into one folder): the
// second never touches the first's file, which finishes whole.
TEST_P(WriterSyncTest, SecondWriterAtTheSameNameLeavesTheFirstAlone) {
    const QString path = newPath(QStringLiteral("twice"));
    QString error;
    auto first = AudioFileWriter::create(path, GetParam().format, &error);
    ASSERT_TRUE(first) << error.toStdString();
    ASSERT_TRUE(record(*first, 0, 10));
    ASSERT_TRUE(first->flushToDisk());

    bool existed = false;
    EXPECT_FALSE(AudioFileWriter::create(path, GetParam().format, &error, &existed));
    EXPECT_TRUE(existed);
    EXPECT_TRUE(error.contains(QStringLiteral("already exists"))) << error.toStdString();

    ASSERT_TRUE(record(*first, 10, 10));
    ASSERT_TRUE(first->finish()) << first->errorString().toStdString();
    const DecodedAudio audio = decodeAudioFile(path);
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    EXPECT_EQ(audio.decodeErrors, 0) << audio.errorMessages.join(QLatin1Char('\n')).toStdString();
    EXPECT_NEAR(audio.durationSeconds(), 2.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(AllFormats, WriterSyncTest, testing::ValuesIn(kFormats), formatName);

// Whatever is at the path (it appeared after the caller found the name free) stays as it was.
TEST(WriterCreateTest, NeverOpensWhatIsAlreadyThere) {
    const QString dir = testenv::makeTempDir(QStringLiteral("taken"));
    const QByteArray someoneElses("someone else's take");
    struct Case {
        const char* name;
        QString path;
        bool existed;  // expected *fileExisted
    } const cases[] = {
        {"regular file", dir + QStringLiteral("/file.wav"), true},
        {"folder", dir + QStringLiteral("/folder.wav"), true},
        {"fifo", dir + QStringLiteral("/fifo.wav"), true},
        {"link to nowhere", dir + QStringLiteral("/link.wav"), true},
        {"device", QStringLiteral("/dev/full"), true},
        {"missing folder", dir + QStringLiteral("/missing/rec.wav"), false},
    };
    {
        QFile f(cases[0].path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(someoneElses);
    }
    ASSERT_TRUE(QDir().mkpath(cases[1].path));
    ASSERT_EQ(::mkfifo(QFile::encodeName(cases[2].path).constData(), 0600), 0);
    const QString linkTarget = dir + QStringLiteral("/target.wav");
    ASSERT_TRUE(QFile::link(linkTarget, cases[3].path));
    const QStringList before =
        QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.path.startsWith(QStringLiteral("/dev/")) && !QFileInfo::exists(c.path)) continue;
        for (TStreamFormat format : {libZPlay::sfWav, libZPlay::sfPCM, libZPlay::sfMp3}) {
            QString error;
            bool existed = !c.existed;
            EXPECT_FALSE(AudioFileWriter::create(c.path, format, &error, &existed));
            EXPECT_EQ(existed, c.existed);
            EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot create the file ") + c.path))
                << error.toStdString();
            EXPECT_EQ(error.contains(QStringLiteral("already exists")), c.existed)
                << error.toStdString();
        }
    }
    EXPECT_EQ(readFile(cases[0].path), someoneElses);
    EXPECT_TRUE(QFileInfo(cases[1].path).isDir());
    EXPECT_TRUE(QDir(cases[1].path).isEmpty());
    struct stat fifo {};
    ASSERT_EQ(::lstat(QFile::encodeName(cases[2].path).constData(), &fifo), 0);
    EXPECT_TRUE(S_ISFIFO(fifo.st_mode));
    EXPECT_EQ(QFileInfo(cases[3].path).symLinkTarget(), linkTarget);
    EXPECT_FALSE(QFileInfo::exists(linkTarget)) << "the link was followed";
    EXPECT_EQ(
        QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
        before);
    if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
        struct stat full {};
        ASSERT_EQ(::stat("/dev/full", &full), 0);
        EXPECT_TRUE(S_ISCHR(full.st_mode));
    }

    // A name that is free: created, and *fileExisted says no whatever it held before.
    QString error;
    bool existed = true;
    auto writer = AudioFileWriter::create(dir + QStringLiteral("/free.wav"), libZPlay::sfWav,
                                          &error, &existed);
    ASSERT_TRUE(writer) << error.toStdString();
    EXPECT_FALSE(existed);
    EXPECT_TRUE(writer->finish());
}

TEST(WriterRescueTest, OnlyNoSuchFileOrFolderMeansThePathIsGone) {
    using fscalls::PathLookup;
    const struct {
        int error;
        PathLookup expected;
    } cases[] = {
        {ENOENT, PathLookup::Gone},       {ENOTDIR, PathLookup::Gone},
        {EACCES, PathLookup::Unknown},    {EPERM, PathLookup::Unknown},
        {ESTALE, PathLookup::Unknown},    {EIO, PathLookup::Unknown},
        {ELOOP, PathLookup::Unknown},     {ENAMETOOLONG, PathLookup::Unknown},
        {EOVERFLOW, PathLookup::Unknown}, {ENOMEM, PathLookup::Unknown},
        {EINTR, PathLookup::Unknown},     {0, PathLookup::Unknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fscalls::lookupAfterStatFailure(c.error), c.expected)
            << c.error << " (" << std::strerror(c.error) << ")";
    }
}

// A stat() of the recording's path fails with the errno the test picks; the file stays put.
class FailingStat {
public:
    explicit FailingStat(int error) {
        s_error = error;
        AudioFileWriter::setStatFunctionForTesting(&failingStat);
    }
    ~FailingStat() { AudioFileWriter::setStatFunctionForTesting(nullptr); }
    static int calls() { return s_calls; }

private:
    static int failingStat(const char*, struct stat*) {
        ++s_calls;
        errno = s_error;
        return -1;
    }
    static inline std::atomic<int> s_error{0};
    static inline std::atomic<int> s_calls{0};
};

// What finish() does, by what looking the path up again says.
TEST(WriterRescueTest, RescuesOnlyWhenThePathLeadsNowhere) {
    const struct {
        const char* name;
        int statError;  // 0: the real stat()
        bool renameFolder;
        bool rescued;
    } cases[] = {
        {"folder renamed away", 0, true, true},         {"no such file", ENOENT, false, true},
        {"not a directory", ENOTDIR, false, true},      {"no permission", EACCES, false, false},
        {"stale network handle", ESTALE, false, false}, {"I/O error", EIO, false, false},
        {"loop of links", ELOOP, false, false},         {"nothing wrong", 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = testenv::makeTempDir(QStringLiteral("lookup"));
        const QString folder = base + QStringLiteral("/Music");
        const QString rescueFolder = base + QStringLiteral("/Rescue");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/rec.wav");
        QString error;
        auto writer = AudioFileWriter::create(path, libZPlay::sfWav, &error);
        ASSERT_TRUE(writer) << error.toStdString();
        writer->setRescueFolder(rescueFolder);
        ASSERT_TRUE(record(*writer, 0, 10));
        if (c.renameFolder) {
            ASSERT_TRUE(QDir().rename(folder, base + QStringLiteral("/Old")));
        }
        ASSERT_TRUE(record(*writer, 10, 5));

        std::unique_ptr<FailingStat> stat;
        if (c.statError != 0) stat = std::make_unique<FailingStat>(c.statError);
        const int statCalls = FailingStat::calls();
        ASSERT_TRUE(writer->finish()) << writer->errorString().toStdString();
        if (stat) {
            EXPECT_GT(FailingStat::calls(), statCalls) << "the look-up went around the hook";
        }
        stat.reset();
        EXPECT_EQ(writer->rescued(), c.rescued);
        EXPECT_FALSE(QFileInfo::exists(rescueFolder));

        QString kept = writer->finalPath();
        if (!c.rescued) {
            EXPECT_EQ(kept, path);
            EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("rec.wav")})
                << "no copy is made";
        } else if (c.renameFolder) {
            // Made again where the user expects it; the renamed folder keeps its own copy.
            EXPECT_EQ(kept, path);
            EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral("/Old/rec.wav")));
        } else {
            // The name still leads to the original (the failure was staged): a second name.
            EXPECT_EQ(kept, folder + QStringLiteral("/rec (2).wav"));
        }
        const DecodedAudio audio = decodeAudioFile(kept);
        ASSERT_TRUE(audio.ok) << audio.error.toStdString();
        EXPECT_EQ(audio.decodeErrors, 0);
        EXPECT_NEAR(audio.durationSeconds(), 1.5, 0.01);
    }
}

}  // namespace
