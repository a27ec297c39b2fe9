#include "Encoders.h"
#include "RecordingFormats.h"

#include <QByteArray>
#include <QCoreApplication>

#include <lame/lame.h>

#include <algorithm>
#include <vector>

namespace {

// LAME, called directly: constant bit rate, joint stereo, quality 5 (what FFmpeg's libmp3lame
// wrapper asks of it), with LAME's own Info frame first in the file, completed at the end with the
// stream's length and the encoder delay so players show the exact duration and skip the padding.
class Mp3Encoder final : public StreamEncoder {
public:
    explicit Mp3Encoder(int bitRate) : m_bitRate(bitRate) {}
    ~Mp3Encoder() override {
        if (m_lame) lame_close(m_lame);
    }

    bool start(EncodedOutput& out) override {
        m_out = &out;
        m_lame = lame_init();
        if (!m_lame) return fail(QCoreApplication::translate("AudioFileWriter", "Out of memory"));
        lame_set_in_samplerate(m_lame, formats::kSampleRate);
        lame_set_out_samplerate(m_lame, formats::kSampleRate);
        lame_set_num_channels(m_lame, formats::kChannels);
        lame_set_mode(m_lame, JOINT_STEREO);
        lame_set_brate(m_lame, m_bitRate / 1000);
        lame_set_VBR(m_lame, vbr_off);
        lame_set_quality(m_lame, 5);
        lame_set_bWriteVbrTag(m_lame, 1);
        lame_set_write_id3tag_automatic(m_lame, 0);
        if (lame_init_params(m_lame) < 0)
            return fail(
                QCoreApplication::translate("AudioFileWriter", "Cannot start the %1 encoder: %2")
                    .arg(QStringLiteral("LAME"), QStringLiteral("lame_init_params")));
        // An ID3v2.4 tag naming the encoder, as mp3 files usually begin; LAME's Info frame
        // follows it.
        const QByteArray tag = encoderTag();
        if (!out.append(tag.constData(), std::size_t(tag.size()))) return false;
        m_tagOffset = out.size();
        return true;
    }

    bool encode(const std::int16_t* interleaved, std::int64_t frames) override {
        // At most this many frames per call, so the output buffer stays small.
        constexpr std::int64_t kChunk = 8192;
        while (frames > 0) {
            const int n = int(std::min(frames, kChunk));
            // LAME's documented worst case: 1.25 x samples + 7200.
            m_mp3.resize(std::size_t(n) * 5 / 4 + 7200);
            const int got = lame_encode_buffer_interleaved(
                m_lame, const_cast<short*>(reinterpret_cast<const short*>(interleaved)), n,
                m_mp3.data(), int(m_mp3.size()));
            if (got < 0) return lameFailed(got);
            if (!output(std::size_t(got))) return false;
            interleaved += std::size_t(n) * formats::kChannels;
            frames -= n;
        }
        return true;
    }

    bool finish() override {
        m_mp3.resize(7200);
        const int got = lame_encode_flush(m_lame, m_mp3.data(), int(m_mp3.size()));
        if (got < 0) return lameFailed(got);
        if (!output(std::size_t(got))) return false;
        std::vector<unsigned char> tag(2880);
        const std::size_t size = lame_get_lametag_frame(m_lame, tag.data(), tag.size());
        return size == 0 || size > tag.size() || m_out->writeAt(m_tagOffset, tag.data(), size);
    }

private:
    static QByteArray encoderTag() {
        const QByteArray text = "LAME " + QByteArray(get_lame_short_version());
        QByteArray frame("TSSE");
        const auto syncSafe = [](QByteArray& out, int v) {
            for (int shift = 21; shift >= 0; shift -= 7) out.append(char((v >> shift) & 0x7f));
        };
        syncSafe(frame, int(text.size()) + 2);
        frame.append(2, '\0');  // frame flags
        frame.append('\3');     // UTF-8
        frame.append(text);
        frame.append('\0');
        QByteArray tag("ID3\4\0\0", 6);
        syncSafe(tag, int(frame.size()));
        return tag + frame;
    }

    bool lameFailed(int code) {
        return fail(QCoreApplication::translate("AudioFileWriter", "The encoder failed: %1")
                        .arg(QStringLiteral("LAME %1").arg(code)));
    }

    // LAME may hand out part of a frame: the file's clean ends are where a frame's last byte
    // lands, told by each frame's header.
    bool output(std::size_t size) {
        if (size == 0) return true;
        if (!m_out->append(m_mp3.data(), size)) return false;
        bool ended = false;
        for (std::size_t at = 0; at < size;) {
            if (m_frameLeft == 0) {
                m_header.push_back(m_mp3[at++]);
                if (m_header.size() < 4) continue;
                const int length = frameLength(m_header);
                m_header.clear();
                if (length <= 0) {
                    // Not a frame header after all: no clean end can be told from here on.
                    m_lost = true;
                    return true;
                }
                m_frameLeft = length - 4;
            }
            const std::size_t take = std::min(m_frameLeft, size - at);
            at += take;
            m_frameLeft -= take;
            if (m_frameLeft == 0) ended = true;
        }
        if (ended && !m_lost) m_out->markWholeUnits();
        return true;
    }

    // The length of an MPEG-1 Layer III frame from its header, or 0.
    static int frameLength(const std::vector<unsigned char>& h) {
        static constexpr int kBitRates[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                              112, 128, 160, 192, 224, 256, 320, 0};
        static constexpr int kRates[4] = {44100, 48000, 32000, 0};
        if (h[0] != 0xFF || (h[1] & 0xFE) != 0xFA) return 0;
        const int bitRate = kBitRates[h[2] >> 4] * 1000;
        const int rate = kRates[(h[2] >> 2) & 3];
        if (bitRate == 0 || rate == 0) return 0;
        return 144 * bitRate / rate + ((h[2] >> 1) & 1);
    }

    const int m_bitRate;
    lame_global_flags* m_lame = nullptr;
    EncodedOutput* m_out = nullptr;
    std::vector<unsigned char> m_mp3;
    std::int64_t m_tagOffset = 0;
    std::vector<unsigned char> m_header;
    std::size_t m_frameLeft = 0;
    bool m_lost = false;
};

}  // namespace

std::unique_ptr<StreamEncoder> makeMp3Encoder(int bitRate) {
    return std::make_unique<Mp3Encoder>(bitRate);
}
