/*
 * Wraps libFLAC as a StreamEncoder writing through EncodedOutput: start() sets it up for the
 * recording format and routes its output through static callbacks, encode() feeds samples in
 * chunks, and finish() lets libFLAC flush and go back to rewrite the stream info. The callbacks
 * keep their own position, so a seek back becomes writeAt on bytes already appended while later
 * bytes are appended at the end. A refused output write is remembered, so the encoder then returns
 * false without calling fail() with libFLAC's state text.
 */
#include "Encoders.h"
#include "RecordingFormats.h"

#include <QCoreApplication>

#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <vector>

namespace {

// libFLAC at the set compression level. It writes its frames whole, one call each, and at the
// end goes back to complete the stream info (length, MD5 of the audio) through the seek
// callback.
class FlacEncoder final : public StreamEncoder {
public:
    explicit FlacEncoder(int level) : m_level(level) {}
    ~FlacEncoder() override {
        if (m_flac) FLAC__stream_encoder_delete(m_flac);
    }

    bool start(EncodedOutput& out) override {
        m_out = &out;
        // Positions are absolute file offsets; starting at the current size lets tell report where
        // the stream begins when the output already holds bytes.
        m_position = out.size();
        m_flac = FLAC__stream_encoder_new();
        if (!m_flac) return fail(QCoreApplication::translate("AudioFileWriter", "Out of memory"));
        FLAC__stream_encoder_set_channels(m_flac, formats::kChannels);
        FLAC__stream_encoder_set_bits_per_sample(m_flac, formats::kBytesPerSample * 8);
        FLAC__stream_encoder_set_sample_rate(m_flac, formats::kSampleRate);
        // A negative level is clamped to 0.
        FLAC__stream_encoder_set_compression_level(m_flac, unsigned(std::max(0, m_level)));
        const FLAC__StreamEncoderInitStatus status = FLAC__stream_encoder_init_stream(
            m_flac, &FlacEncoder::writeCallback, &FlacEncoder::seekCallback,
            &FlacEncoder::tellCallback, nullptr, this);
        if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
            // Init writes the stream header through writeCallback; when that write was refused,
            // the output's failure stands and libFLAC's status text is not reported.
            if (m_outputFailed) return false;
            return fail(
                QCoreApplication::translate("AudioFileWriter", "Cannot start the %1 encoder: %2")
                    .arg(QStringLiteral("FLAC"),
                         QString::fromLatin1(FLAC__StreamEncoderInitStatusString[status])));
        }
        return true;
    }

    bool encode(const std::int16_t* interleaved, std::int64_t frames) override {
        // Samples are widened from 16-bit to FLAC__int32 4096 frames at a time, so m_samples never
        // holds more than 4096 frames of samples.
        constexpr std::int64_t kChunk = 4096;
        while (frames > 0) {
            const auto n = std::min(frames, kChunk);
            m_samples.assign(interleaved, interleaved + n * formats::kChannels);
            // libFLAC counts frames per channel here, not samples; n is at most 4096, so it fits
            // unsigned.
            if (!FLAC__stream_encoder_process_interleaved(m_flac, m_samples.data(), unsigned(n)))
                return flacFailed();
            interleaved += n * formats::kChannels;
            frames -= n;
        }
        return true;
    }

    bool finish() override {
        // Flushes the last frame and seeks back to complete the stream info, both through the
        // callbacks below.
        if (!FLAC__stream_encoder_finish(m_flac)) return flacFailed();
        return true;
    }

private:
    bool flacFailed() {
        // The output's own failure has already decided the outcome, so libFLAC's resolved state is
        // not turned into a message.
        if (m_outputFailed) return false;
        return fail(
            QCoreApplication::translate("AudioFileWriter", "The encoder failed: %1")
                .arg(QString::fromLatin1(FLAC__stream_encoder_get_resolved_state_string(m_flac))));
    }

    static FLAC__StreamEncoderWriteStatus writeCallback(const FLAC__StreamEncoder*,
                                                        const FLAC__byte buffer[], size_t bytes,
                                                        uint32_t samples, uint32_t, void* data) {
        auto* self = static_cast<FlacEncoder*>(data);
        EncodedOutput& out = *self->m_out;
        const std::int64_t end = out.size();
        // Back inside what was written (the stream info at the end), then on at the end.
        const std::size_t inside =
            std::size_t(std::clamp<std::int64_t>(end - self->m_position, 0, std::int64_t(bytes)));
        bool ok = inside == 0 || out.writeAt(self->m_position, buffer, inside);
        if (ok && inside < bytes) ok = out.append(buffer + inside, bytes - inside);
        if (!ok) {
            self->m_outputFailed = true;
            return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
        }
        self->m_position += std::int64_t(bytes);
        // A frame comes in one call; metadata has no samples.
        if (samples > 0 && self->m_position == out.size()) out.markWholeUnits();
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    }

    static FLAC__StreamEncoderSeekStatus seekCallback(const FLAC__StreamEncoder*,
                                                      FLAC__uint64 offset, void* data) {
        auto* self = static_cast<FlacEncoder*>(data);
        // Only offsets within what was already written are accepted, since writeCallback can only
        // rewrite inside the output or append at its end.
        if (std::int64_t(offset) > self->m_out->size())
            return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
        self->m_position = std::int64_t(offset);
        return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
    }

    static FLAC__StreamEncoderTellStatus tellCallback(const FLAC__StreamEncoder*,
                                                      FLAC__uint64* offset, void* data) {
        *offset = FLAC__uint64(static_cast<FlacEncoder*>(data)->m_position);
        return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
    }

    const int m_level;
    FLAC__StreamEncoder* m_flac = nullptr;
    EncodedOutput* m_out = nullptr;
    // Where libFLAC's next write goes: the output's end, or inside it after a seek.
    std::int64_t m_position = 0;
    std::vector<FLAC__int32> m_samples;
    // Set when the output refused a write; checked so that error reports come from the output
    // rather than from libFLAC.
    bool m_outputFailed = false;
};

}  // namespace

std::unique_ptr<StreamEncoder> makeFlacEncoder(int compressionLevel) {
    return std::make_unique<FlacEncoder>(compressionLevel);
}
