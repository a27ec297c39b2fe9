// CPU cost of encoding a recording with AudioFileWriter, fed the way the engine feeds it:
// 1024-frame chunks of 16-bit stereo at 44100 Hz, flushToDisk() once per second of audio.
//
//   encode_bench [--seconds N] [--formats mp3,ogg,...] <output folder>
//   encode_bench [--seconds N] --write-tone <file.raw>   (the same tone as raw s16le stereo)
//
// Prints one line per format: extension, CPU seconds (user+sys), wall seconds, file bytes.

#include "AudioFileWriter.h"
#include "RecordingFormats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

// One second of audio in frames. The tone repeats with this period, and the encoder is flushed
// once for each such span of written frames.
constexpr int kRate = formats::kSampleRate;
// Frames handed to each write() call. It is also the extra length of the tone buffer, so a read of
// up to one chunk starting at any offset below kRate stays inside the buffer.
constexpr int kChunk = 1024;

// 440 Hz fits exactly 440 times in one second, so one second of tone repeats seamlessly; the
// buffer holds one extra chunk so that any chunk can be read contiguously.
class Tone {
public:
    // The buffer holds (kRate + kChunk) frames of interleaved samples, and each frame's two
    // samples get the same value. Frames kRate onward repeat the first chunk, because 440 whole
    // cycles fit in one second.
    Tone() : m_samples(std::size_t(kRate + kChunk) * formats::kChannels) {
        for (int i = 0; i < kRate + kChunk; ++i) {
            // The amplitude is half of full scale, so the peak sample is lround(0.5 * 32767) =
            // lround(16383.5) = 16384.
            const double x = 0.5 * std::sin(2 * std::numbers::pi * 440.0 * i / kRate);
            const auto s = std::int16_t(std::lround(x * 32767));
            m_samples[std::size_t(i) * formats::kChannels] = s;
            m_samples[std::size_t(i) * formats::kChannels + 1] = s;
        }
    }
    // The frame index wraps at one second. For example, frame 44544 reads from offset 444, and a
    // chunk read from offset 44099 ends at frame 45122, which is inside the 45124-frame buffer.
    const std::int16_t* at(std::int64_t frame) const {
        return m_samples.data() + std::size_t(frame % kRate) * formats::kChannels;
    }

private:
    std::vector<std::int16_t> m_samples;
};

// This is the CPU time of the whole process, user plus system. It therefore includes any threads
// the writer starts, not just this one.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Returns a process exit status: 0 when every write succeeded and 1 otherwise.
int writeTone(const QString& path, std::int64_t frames, const Tone& tone) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path),
                     qPrintable(out.errorString()));
        return 1;
    }
    for (std::int64_t at = 0; at < frames; at += kChunk) {
        // The last chunk is shortened to whatever is left. For example, 100 frames give a single
        // write of 100 frames.
        const std::int64_t n = std::min<std::int64_t>(kChunk, frames - at);
        out.write(reinterpret_cast<const char*>(tone.at(at)), n * formats::kBytesPerFrame);
    }
    // A failed write shows up in error(), which is checked once after the loop.
    return out.error() == QFileDevice::NoError ? 0 : 1;
}

// The timing covers create(), every write, finish() and the writer's destruction. Only the file's
// removal is left out.
bool encode(const formats::Format& f, const QString& dir, std::int64_t frames, const Tone& tone) {
    const QString path = dir + QStringLiteral("/bench.") + QLatin1String(f.extension);
    // Removing an older bench file first means the printed size comes from this run alone.
    QFile::remove(path);
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    QString error;
    auto writer = AudioFileWriter::create(path, f.code, &error);
    if (!writer) {
        std::fprintf(stderr, "%s: %s\n", f.extension, qPrintable(error));
        return false;
    }
    std::int64_t sinceFlush = 0;
    for (std::int64_t at = 0; at < frames; at += kChunk) {
        const std::int64_t n = std::min<std::int64_t>(kChunk, frames - at);
        // A failing write or flush ends the feed early. finish() still runs, and its result alone
        // decides the return value.
        if (!writer->write(tone.at(at), n)) break;
        sinceFlush += n;
        // 1024 does not divide 44100, so the counter keeps the surplus after each flush. The first
        // flush comes after 44 chunks (45056 frames), leaving 956. The next comes after 43 chunks
        // (44988 frames), which averages one flush per second of audio.
        if (sinceFlush >= kRate) {
            sinceFlush -= kRate;
            if (!writer->flushToDisk()) break;
        }
    }
    const bool ok = writer->finish();
    if (!ok) std::fprintf(stderr, "%s: %s\n", f.extension, qPrintable(writer->errorString()));
    // Destroying the writer before the clocks are read puts any work done in its destructor into
    // the figures.
    writer.reset();
    const double cpu = cpuSeconds() - cpuStart;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("%-5s %8.3f %8.3f %12lld\n", f.extension, cpu, wall,
                static_cast<long long>(QFileInfo(path).size()));
    std::fflush(stdout);
    QFile::remove(path);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // The default is ten minutes, which is 26,460,000 frames.
    double seconds = 600;
    QString toneFile, outDir;
    QStringList only;
    // Any argument that is not a recognised option becomes the output folder; when there are
    // several, the last one wins.
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--seconds") && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (a == QLatin1String("--write-tone") && i + 1 < argc) {
            toneFile = QString::fromLocal8Bit(argv[++i]);
        } else if (a == QLatin1String("--formats") && i + 1 < argc) {
            only = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(','));
        } else {
            outDir = a;
        }
    }
    if (toneFile.isEmpty() && outDir.isEmpty()) {
        std::fprintf(stderr,
                     "usage: %s [--seconds N] [--formats mp3,ogg,...] <output folder>\n"
                     "       %s [--seconds N] --write-tone <file.raw>\n",
                     argv[0], argv[0]);
        return 2;
    }
    const Tone tone;
    const auto frames = std::int64_t(seconds * kRate);
    // --write-tone takes precedence: when it is given, no format is encoded even if a folder was
    // named.
    if (!toneFile.isEmpty()) return writeTone(toneFile, frames, tone);

    QDir().mkpath(outDir);
    bool ok = true;
    for (const formats::Format& f : formats::all()) {
        // Formats are picked by extension. A name that matches no format is silently ignored.
        if (!only.isEmpty() && !only.contains(QLatin1String(f.extension))) continue;
        // encode() is called before the && so that every format still runs after an earlier one
        // failed.
        ok = encode(f, outDir, frames, tone) && ok;
    }
    return ok ? 0 : 1;
}
