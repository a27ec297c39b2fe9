// Records a tone the way the engine does (1024-frame chunks, flushToDisk() after every second),
// then writes some more without flushing and dies by SIGKILL: no destructor, no trailer.
//   writer_crash_child <path> <format code> <flushed seconds> <extra frames>

#include "AudioFileWriter.h"
#include "writer_tone.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s path format seconds extra-frames\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const auto format = libZPlay::TStreamFormat(std::atoi(argv[2]));
    const int seconds = std::atoi(argv[3]);
    const std::int64_t extra = std::atoll(argv[4]);

    QString error;
    auto writer = AudioFileWriter::create(path, format, &error);
    if (!writer) {
        std::fprintf(stderr, "create: %s\n", qPrintable(error));
        return 1;
    }
    constexpr std::int64_t kChunk = 1024;
    const std::int64_t flushed = std::int64_t(seconds) * AudioFileWriter::kSampleRate;
    const std::int64_t total = flushed + extra;
    std::int64_t sinceFlush = 0;
    for (std::int64_t at = 0; at < total;) {
        // The last chunk before each flush point is cut so that flushes land on whole seconds.
        std::int64_t n = std::min(kChunk, total - at);
        if (at < flushed) n = std::min(n, AudioFileWriter::kSampleRate - sinceFlush);
        const auto tone = writerTone(at, n);
        if (!writer->write(tone.data(), n)) {
            std::fprintf(stderr, "write: %s\n", qPrintable(writer->errorString()));
            return 1;
        }
        at += n;
        sinceFlush += n;
        if (at <= flushed && sinceFlush == AudioFileWriter::kSampleRate) {
            sinceFlush = 0;
            if (!writer->flushToDisk()) {
                std::fprintf(stderr, "flush: %s\n", qPrintable(writer->errorString()));
                return 1;
            }
        }
    }
    std::fflush(stdout);
    std::raise(SIGKILL);
    return 3;
}
