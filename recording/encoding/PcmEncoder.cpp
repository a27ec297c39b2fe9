#include "Encoders.h"
#include "RecordingFormats.h"

#include <QByteArray>

namespace {

void putLe32(QByteArray& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xff));
}

void putLe16(QByteArray& out, std::uint16_t v) {
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

// The wav header of an empty recording: RIFF, a 28-byte JUNK chunk keeping the place of the ds64
// chunk the file needs once it passes 4 GiB, a plain 16-byte PCM fmt chunk, then the data chunk,
// which runs to the end of the file. The writer keeps the sizes true as the audio grows.
QByteArray emptyWavHeader() {
    QByteArray h;
    h.append("RIFF", 4);
    putLe32(h, 72);
    h.append("WAVE", 4);
    h.append("JUNK", 4);
    putLe32(h, 28);
    h.append(28, '\0');
    h.append("fmt ", 4);
    putLe32(h, 16);
    putLe16(h, 1);  // integer PCM
    putLe16(h, formats::kChannels);
    putLe32(h, formats::kSampleRate);
    putLe32(h, formats::kSampleRate * formats::kBytesPerFrame);
    putLe16(h, formats::kBytesPerFrame);
    putLe16(h, formats::kBytesPerSample * 8);
    h.append("data", 4);
    putLe32(h, 0);
    return h;
}

// The samples as they come, little-endian 16-bit interleaved, behind a wav header or none.
class PcmEncoder final : public StreamEncoder {
public:
    explicit PcmEncoder(bool wav) : m_wav(wav) {}

    bool start(EncodedOutput& out) override {
        m_out = &out;
        if (m_wav) {
            const QByteArray header = emptyWavHeader();
            if (!out.append(header.constData(), std::size_t(header.size()))) return false;
        }
        m_dataOffset = out.size();
        return true;
    }

    bool encode(const std::int16_t* interleaved, std::int64_t frames) override {
        static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the samples are written as they are");
        return m_out->append(interleaved, std::size_t(frames) * formats::kBytesPerFrame);
    }

    bool finish() override { return true; }
    bool isPcm() const override { return true; }
    std::int64_t dataOffset() const override { return m_dataOffset; }

private:
    const bool m_wav;
    EncodedOutput* m_out = nullptr;
    std::int64_t m_dataOffset = 0;
};

}  // namespace

std::unique_ptr<StreamEncoder> makePcmEncoder(bool wav) {
    return std::make_unique<PcmEncoder>(wav);
}
