/*
 * Passes the samples straight to the output, after a wav header when asked; start() records where
 * the samples begin, which dataOffset() reports.
 */
#include "Encoders.h"
#include "RecordingFormats.h"
#include "WavHeader.h"

#include <QByteArray>

namespace {

// The samples as they come, little-endian 16-bit interleaved, behind a wav header or none.
class PcmEncoder final : public StreamEncoder {
public:
    explicit PcmEncoder(bool wav) : m_wav(wav) {}

    bool start(EncodedOutput& out) override {
        m_out = &out;
        if (m_wav) {
            const QByteArray header =
                wavheader::emptyHeader(formats::kChannels, formats::kSampleRate);
            if (!out.append(header.constData(), std::size_t(header.size()))) return false;
        }
        // After a wav header this is where the header ends; without one, the size the output
        // already had.
        m_dataOffset = out.size();
        return true;
    }

    bool encode(const std::int16_t* interleaved, std::int64_t frames) override {
        // The in-memory bytes match the file's little-endian order only on little-endian hosts, so
        // any other build fails here.
        static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the samples are written as they are");
        // One append of frames times kBytesPerFrame bytes, with no copy or conversion.
        return m_out->append(interleaved, std::size_t(frames) * formats::kBytesPerFrame);
    }

    // Nothing is held back here, so there is nothing left to write at the end.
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
