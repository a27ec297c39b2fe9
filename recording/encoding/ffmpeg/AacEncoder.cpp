/*
 * Turns interleaved 16-bit PCM into AAC packets, each written to an EncodedOutput behind its own
 * seven-byte ADTS header. Calls must come in order: start opens the encoder and allocates one
 * planar float frame, encode is called any number of times, and finish is called once at the end.
 * encode converts the incoming samples into that frame until it holds the encoder's frame size.
 * sendFrame then stamps the frame's timestamp, hands it to the encoder and passes each packet that
 * comes back to writePacket. finish pads a partly filled frame with silence and flushes the
 * encoder.
 */
#include "FfmpegUtil.h"
#include "RecordingFormats.h"
#include "StreamEncoder.h"

#include <QCoreApplication>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <cstring>

namespace {

using formats::kChannels;
using formats::kSampleRate;

// FFmpeg's aac encoder (AAC-LC), each packet behind its own ADTS header: the raw stream any
// player reads, which can be cut after any packet.
class AacEncoder final : public StreamEncoder {
public:
    // The bit rate is only stored here and is applied to the codec context in start.
    explicit AacEncoder(int bitRate) : m_bitRate(bitRate) {}

    // Keeps a pointer to `out` for every later write, so the output must outlive the encoder. Each
    // setup step that fails returns through fail with a translated reason.
    bool start(EncodedOutput& out) override {
        m_out = &out;
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec)
            return fail(
                QCoreApplication::translate("AudioFileWriter",
                                            "The %1 encoder is not available in this FFmpeg build")
                    .arg(QStringLiteral("aac")));
        m_enc.reset(avcodec_alloc_context3(codec));
        m_frame.reset(av_frame_alloc());
        m_pkt.reset(av_packet_alloc());
        if (!m_enc || !m_frame || !m_pkt)
            return fail(QCoreApplication::translate("AudioFileWriter", "Out of memory"));
        // The encoder is fed planar float, so encode converts each 16-bit sample and writes it
        // into a separate plane per channel.
        m_enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
        m_enc->sample_rate = kSampleRate;
        av_channel_layout_default(&m_enc->ch_layout, kChannels);
        // A time base of one sample makes every timestamp a sample count, which is why sendFrame
        // advances m_nextPts by the number of samples sent.
        m_enc->time_base = AVRational{1, kSampleRate};
        m_enc->bit_rate = m_bitRate;
        int rc = avcodec_open2(m_enc.get(), codec, nullptr);
        if (rc < 0)
            return fail(
                QCoreApplication::translate("AudioFileWriter", "Cannot start the %1 encoder: %2")
                    .arg(QLatin1String(codec->name), ffmpeg::errorText(rc)));
        // A frame size of 0 means the encoder sets none, and 1024 samples per frame is used
        // instead.
        m_frameSize = m_enc->frame_size > 0 ? m_enc->frame_size : 1024;
        m_frame->format = m_enc->sample_fmt;
        m_frame->sample_rate = kSampleRate;
        m_frame->nb_samples = m_frameSize;
        av_channel_layout_copy(&m_frame->ch_layout, &m_enc->ch_layout);
        // The buffer size is derived from the format, nb_samples and layout set just above, so
        // those must be assigned first.
        if ((rc = av_frame_get_buffer(m_frame.get(), 0)) < 0)
            return fail(
                QCoreApplication::translate("AudioFileWriter", "Cannot allocate an audio frame: %1")
                    .arg(ffmpeg::errorText(rc)));
        return true;
    }

    // `frames` counts sample frames (one value per channel), not int16 values. Example: with
    // m_frameSize 1024, m_filled 1000 and frames 50, the first pass copies 24 samples and sends
    // the full frame. The second pass copies 26 into the fresh frame, and those stay in m_filled
    // for the next call.
    bool encode(const std::int16_t* interleaved, std::int64_t frames) override {
        while (frames > 0) {
            // The encoder may still hold the previous frame's buffer; this only copies if it does.
            if (m_filled == 0 && av_frame_make_writable(m_frame.get()) < 0)
                return fail(QCoreApplication::translate("AudioFileWriter", "Out of memory"));
            const int n = int(std::min<std::int64_t>(frames, m_frameSize - m_filled));
            auto* left = reinterpret_cast<float*>(m_frame->extended_data[0]) + m_filled;
            auto* right = reinterpret_cast<float*>(m_frame->extended_data[1]) + m_filled;
            for (int i = 0; i < n; ++i) {
                // Dividing by 32768 maps -32768..32767 onto -1.0 up to just below 1.0.
                left[i] = float(interleaved[2 * i]) / 32768.0f;
                right[i] = float(interleaved[2 * i + 1]) / 32768.0f;
            }
            m_filled += n;
            // The pointer advances by n values per channel, because the input is interleaved.
            interleaved += std::size_t(n) * kChannels;
            frames -= n;
            if (m_filled == m_frameSize && !sendFrame(m_frame.get())) return false;
        }
        return true;
    }

    // Sending a null frame after the last real one puts the encoder into draining. Its receive
    // loop then ends on AVERROR_EOF, which sendFrame counts as success.
    bool finish() override {
        if (m_filled > 0) {
            // The encoder takes whole frames: the last one is padded with silence.
            for (int c = 0; c < kChannels; ++c)
                std::fill_n(reinterpret_cast<float*>(m_frame->extended_data[c]) + m_filled,
                            m_frameSize - m_filled, 0.0f);
            // Example: with 300 samples filled and a frame size of 1024, 724 zeros are written per
            // channel, and the frame is sent and timed as a full frame.
            m_filled = m_frameSize;
            if (!sendFrame(m_frame.get())) return false;
        }
        return sendFrame(nullptr);
    }

private:
    // Setting m_filled back to 0 makes the next encode call first make the frame writable again.
    bool sendFrame(AVFrame* frame) {
        if (frame) {
            frame->nb_samples = m_filled;
            frame->pts = m_nextPts;
            m_nextPts += m_filled;
            m_filled = 0;
        }
        int rc = avcodec_send_frame(m_enc.get(), frame);
        if (rc < 0)
            return fail(QCoreApplication::translate("AudioFileWriter", "The encoder failed: %1")
                            .arg(ffmpeg::errorText(rc)));
        AVPacket* pkt = m_pkt.get();
        // One frame sent may produce no packet or several. Each packet is unreferenced before the
        // result is checked, so a failed write does not leave the packet holding its data.
        while ((rc = avcodec_receive_packet(m_enc.get(), pkt)) >= 0) {
            const bool ok = writePacket(pkt->data, pkt->size);
            av_packet_unref(pkt);
            if (!ok) return false;
        }
        // EAGAIN means the encoder wants more input, and EOF means it has been fully drained after
        // a flush. Any other code is a failure.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        return fail(QCoreApplication::translate("AudioFileWriter", "The encoder failed: %1")
                        .arg(ffmpeg::errorText(rc)));
    }

    // The header and the payload are both appended before markWholeUnits is called, so a mark
    // never falls inside a packet.
    bool writePacket(const std::uint8_t* data, int size) {
        // ADTS: MPEG-4, no CRC, AAC-LC, 44.1 kHz (index 4), two channels, the frame's length,
        // a variable bit rate's buffer fullness, one raw data block.
        const int length = size + 7;
        const std::uint8_t header[7] = {
            0xFF,
            0xF1,
            std::uint8_t((1 << 6) | (4 << 2) | (kChannels >> 2)),
            std::uint8_t(((kChannels & 3) << 6) | (length >> 11)),
            std::uint8_t((length >> 3) & 0xFF),
            std::uint8_t(((length & 7) << 5) | 0x1F),
            0xFC,
        };
        // If the header cannot be appended, the payload is not tried. Either failure returns false
        // without setting a message here.
        if (!m_out->append(header, sizeof header) || !m_out->append(data, std::size_t(size)))
            return false;
        m_out->markWholeUnits();
        return true;
    }

    const int m_bitRate;
    EncodedOutput* m_out = nullptr;
    ffmpeg::CodecContextPtr m_enc;
    ffmpeg::FramePtr m_frame;
    ffmpeg::PacketPtr m_pkt;
    int m_frameSize = 1024;
    // Samples already copied into m_frame, from 0 to m_frameSize.
    int m_filled = 0;
    // Timestamp, in samples, of the next frame handed to the encoder.
    std::int64_t m_nextPts = 0;
};

}  // namespace

// Builds the encoder object only: nothing is opened until start.
std::unique_ptr<StreamEncoder> makeFfmpegAacEncoder(int bitRate) {
    return std::make_unique<AacEncoder>(bitRate);
}
