#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Decodes audio files with FFmpeg so tests can check what the program wrote.
struct DecodedAudio {
    bool ok = false;
    QString error;
    int sampleRate = 0;            // rate of `mono`, always 44100
    int sourceChannels = 0;        // channels of the stream in the file
    QString codecName;             // FFmpeg's codec name of the stream
    QString formatName;            // FFmpeg's demuxer name
    std::vector<float> mono;       // FFmpeg's mono downmix (each channel times sqrt(1/2))
    double startSeconds = 0;       // where `mono` starts in the file
    double containerSeconds = -1;  // the duration the demuxer reports (as ffprobe shows it)
    // Faults met on the way: read errors other than the end of the file, packets the decoder
    // refused, and anything FFmpeg logged at error level meanwhile. A file written cleanly to
    // its end has none.
    int decodeErrors = 0;
    QStringList errorMessages;  // the first few of them

    double durationSeconds() const {
        return sampleRate > 0 ? double(mono.size()) / sampleRate : 0.0;
    }
};

// A ".pcm" file is read as signed 16-bit little-endian stereo at 44100 Hz. With `fromSeconds`
// > 0 decoding starts there (demuxer seek), so the end of a long file is checked quickly.
DecodedAudio decodeAudioFile(const QString& path, double fromSeconds = 0);

// Frequency (Hz) with the most energy between `lowHz` and `highHz`, measured on up to one second
// taken from the middle of the signal.
double dominantFrequency(const std::vector<float>& mono, int sampleRate, double lowHz = 50,
                         double highHz = 5000);

// RMS level in dBFS of the samples between `from` and `to` seconds (whole signal when to <= from).
double rmsDbfs(const std::vector<float>& mono, int sampleRate, double from = 0, double to = 0);

// Longest run, in seconds, of consecutive 10 ms windows whose RMS is below `thresholdDbfs`,
// ignoring `edgeSeconds` at each end (encoder priming and the last partial block).
double longestSilence(const std::vector<float>& mono, int sampleRate, double thresholdDbfs = -50,
                      double edgeSeconds = 0.1);
