#pragma once

#include <QString>

#include <vector>

// Decodes audio files with FFmpeg so tests can check what the program wrote.
struct DecodedAudio {
    bool ok = false;
    QString error;
    int sampleRate = 0;          // rate of `mono`, always 44100
    int sourceChannels = 0;      // channels of the stream in the file
    QString codecName;           // FFmpeg's codec name of the stream
    QString formatName;          // FFmpeg's demuxer name
    std::vector<float> mono;     // FFmpeg's mono downmix (each channel times sqrt(1/2))

    double durationSeconds() const {
        return sampleRate > 0 ? double(mono.size()) / sampleRate : 0.0;
    }
};

// A ".pcm" file is read as signed 16-bit little-endian stereo at 44100 Hz.
DecodedAudio decodeAudioFile(const QString& path);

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
