#pragma once

#include <QDebug>

// Interleaved samples: their rate, channel count and type; what a capture delivers and what the
// converter takes in. Qt Multimedia's QAudioFormat says the same, but using it would load Qt
// Multimedia into every recording, while only the Qt audio path (its own module) needs it.
class AudioFormat {
public:
    // Numbered as QAudioFormat::SampleFormat, so the Qt audio module passes them through.
    enum SampleFormat : int { Unknown = 0, UInt8, Int16, Int32, Float };

    constexpr AudioFormat() = default;
    constexpr AudioFormat(int sampleRate, int channelCount, SampleFormat sampleFormat)
        : m_sampleRate(sampleRate), m_channelCount(channelCount), m_sampleFormat(sampleFormat) {}

    constexpr int sampleRate() const { return m_sampleRate; }
    constexpr int channelCount() const { return m_channelCount; }
    constexpr SampleFormat sampleFormat() const { return m_sampleFormat; }
    constexpr void setSampleRate(int rate) { m_sampleRate = rate; }
    constexpr void setChannelCount(int channels) { m_channelCount = channels; }
    constexpr void setSampleFormat(SampleFormat format) { m_sampleFormat = format; }

    constexpr int bytesPerSample() const {
        switch (m_sampleFormat) {
            case UInt8:
                return 1;
            case Int16:
                return 2;
            case Int32:
            case Float:
                return 4;
            case Unknown:
                break;
        }
        return 0;
    }
    constexpr int bytesPerFrame() const { return bytesPerSample() * m_channelCount; }
    constexpr bool isValid() const {
        return m_sampleRate > 0 && m_channelCount > 0 && m_sampleFormat != Unknown;
    }

    friend constexpr bool operator==(const AudioFormat&, const AudioFormat&) = default;

private:
    int m_sampleRate = 0;
    int m_channelCount = 0;
    SampleFormat m_sampleFormat = Unknown;
};

inline QDebug operator<<(QDebug debug, const AudioFormat& format) {
    static constexpr const char* kNames[] = {"unknown", "u8", "s16", "s32", "float"};
    QDebugStateSaver saver(debug);
    debug.nospace() << format.sampleRate() << " Hz " << format.channelCount() << " ch "
                    << kNames[format.sampleFormat()];
    return debug;
}
