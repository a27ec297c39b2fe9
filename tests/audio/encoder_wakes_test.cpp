// The encoder thread sleeps until the capture has a block for it: it does not wake on a clock
// while nothing comes, nor for every small piece the input delivers.

#include "RecorderEngine.h"
#include "TestEnv.h"
#include "fake_capture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const QString kWaveIn = QStringLiteral("wavein://src=microphone;volume=100;");

// The times the named thread of this process went to sleep and was woken, or -1 if it is not
// running.
long long wakesOf(const QString& threadName) {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != threadName.toUtf8())
            continue;
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return -1;
}

struct WakeCase {
    const char* name;
    fakecapture::Signal signal;
    int maxWakesPerSecond;
};

void PrintTo(const WakeCase& c, std::ostream* os) {
    *os << c.name;
}

class EncoderWakes : public testing::TestWithParam<WakeCase> {};

TEST_P(EncoderWakes, OnlyForABlockToEncode) {
    const WakeCase& c = GetParam();
    auto backend = std::make_unique<fakecapture::Backend>();
    backend->setSignal(fakecapture::kMicId, c.signal);
    RecorderEngine engine(std::move(backend));
    const QString path = testenv::makeTempDir(QStringLiteral("wakes")) + QStringLiteral("/t.pcm");
    QSignalSpy started(&engine, &AudioEngine::recordingStarted);
    QSignalSpy finished(&engine, &AudioEngine::recordingFinished);
    ASSERT_TRUE(engine.SelectInputById(fakecapture::kMicId)) << qPrintable(engine.lastError());
    ASSERT_TRUE(engine.OpenSource(kWaveIn, libZPlay::sfPCM)) << qPrintable(engine.lastError());
    ASSERT_TRUE(engine.SetOutputFile(path, libZPlay::sfPCM, 0));
    ASSERT_TRUE(engine.Play()) << qPrintable(engine.lastError());
    ASSERT_TRUE(testenv::waitFor([&] { return started.size() > 0; }, 5000));

    // Past the start, where the file's header is written and flushed.
    testenv::spin(300);
    const long long before = wakesOf(QStringLiteral("vospa-encoder"));
    ASSERT_GE(before, 0);
    QElapsedTimer clock;
    clock.start();
    testenv::spin(2000);
    const long long wakes = wakesOf(QStringLiteral("vospa-encoder")) - before;
    const double seconds = double(clock.elapsed()) / 1000.0;
    EXPECT_LE(double(wakes), c.maxWakesPerSecond * seconds)
        << wakes << " wakes in " << seconds << " s";

    EXPECT_TRUE(engine.Stop());
    ASSERT_TRUE(testenv::waitFor([&] { return finished.size() > 0; }, 10000));
    EXPECT_EQ(engine.lastRecording().endCode, 0) << qPrintable(engine.lastRecording().endReason);
    EXPECT_TRUE(engine.lastRecording().error.isEmpty()) << qPrintable(engine.lastRecording().error);
}

fakecapture::Signal silentFor(int ms) {
    fakecapture::Signal s;
    s.startDelayMs = ms;
    return s;
}

fakecapture::Signal piecesOf(int ms) {
    fakecapture::Signal s;
    s.pieceMs = ms;
    return s;
}

// A pass is 100 ms of audio: ten a second, with room for the flushes' own waits; polling every
// 50 ms, as a clock-driven encoder would, gives twenty or more.
INSTANTIATE_TEST_SUITE_P(Input, EncoderWakes,
                         testing::Values(WakeCase{"DeliversNothingYet", silentFor(3000), 2},
                                         WakeCase{"DeliversTwentyMsPieces", piecesOf(20), 14},
                                         WakeCase{"DeliversFiveMsPieces", piecesOf(5), 14}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
