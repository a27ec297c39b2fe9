/*
 * Encodes the recording's 16-bit stereo into an Ogg Vorbis stream with libvorbis and libogg.
 * start() sets up the encoder and writes the three header packets, and it must come before
 * encode(). encode() converts samples to floats in chunks, drain() turns finished blocks into
 * packets, and writePages() hands pages to the EncodedOutput, marking each page end as a whole
 * unit. finish() signals the end of the stream and forces out what remains.
 */
#include "Encoders.h"
#include "RecordingFormats.h"

#include <QCoreApplication>

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <random>

namespace {

// libvorbisenc in the managed mode FFmpeg's libvorbis wrapper uses for a set bit rate: the
// average bit rate with the rate management's hard limits off. Ogg pages come out whole; the
// identification header is alone on the first page, as the Ogg Vorbis rules ask.
class VorbisEncoder final : public StreamEncoder {
public:
    explicit VorbisEncoder(int bitRate) : m_bitRate(bitRate) {}
    // The ready flags record how far start() got, so after a start() that failed midway only those
    // states are cleared. Info and comment are set up with every object, so they are always
    // cleared.
    ~VorbisEncoder() override {
        if (m_streamReady) ogg_stream_clear(&m_ogg);
        if (m_blockReady) vorbis_block_clear(&m_block);
        if (m_dspReady) vorbis_dsp_clear(&m_dsp);
        vorbis_comment_clear(&m_comment);
        vorbis_info_clear(&m_info);
    }

    bool start(EncodedOutput& out) override {
        m_out = &out;
        if (vorbis_encode_setup_managed(&m_info, formats::kChannels, formats::kSampleRate, -1,
                                        m_bitRate, -1) != 0 ||
            vorbis_encode_ctl(&m_info, OV_ECTL_RATEMANAGE2_SET, nullptr) != 0 ||
            vorbis_encode_setup_init(&m_info) != 0)
            return fail(
                QCoreApplication::translate("AudioFileWriter", "Cannot start the %1 encoder: %2")
                    .arg(QStringLiteral("Vorbis"), QStringLiteral("vorbis_encode_setup")));
        if (vorbis_analysis_init(&m_dsp, &m_info) != 0)
            return fail(QCoreApplication::translate("AudioFileWriter", "Out of memory"));
        m_dspReady = true;
        vorbis_block_init(&m_dsp, &m_block);
        m_blockReady = true;
        // Each stream of a chained file needs its own serial number.
        std::random_device random;
        // The mask keeps the serial number within a non-negative int.
        ogg_stream_init(&m_ogg, int(random() & 0x7fffffff));
        m_streamReady = true;

        ogg_packet identification, comments, setup;
        vorbis_analysis_headerout(&m_dsp, &m_comment, &identification, &comments, &setup);
        ogg_stream_packetin(&m_ogg, &identification);
        // The identification packet is flushed alone before the other two go in, which puts it on
        // its own page. Comments and setup then go out ahead of any audio.
        if (!writePages(true)) return false;
        ogg_stream_packetin(&m_ogg, &comments);
        ogg_stream_packetin(&m_ogg, &setup);
        return writePages(true);
    }

    bool encode(const std::int16_t* interleaved, std::int64_t frames) override {
        constexpr std::int64_t kChunk = 4096;
        while (frames > 0) {
            // Chunks of at most 4096 frames bound each analysis buffer; for example, 10000 frames
            // go in as 4096, 4096 and 1808.
            const int n = int(std::min(frames, kChunk));
            float** in = vorbis_analysis_buffer(&m_dsp, n);
            for (int i = 0; i < n; ++i) {
                // Dividing by 32768 maps -32768..32767 onto -1.0 up to just under 1.0. Even
                // samples feed channel 0 and odd ones feed channel 1.
                in[0][i] = float(interleaved[2 * i]) / 32768.0f;
                in[1][i] = float(interleaved[2 * i + 1]) / 32768.0f;
            }
            vorbis_analysis_wrote(&m_dsp, n);
            if (!drain()) return false;
            interleaved += std::size_t(n) * formats::kChannels;
            frames -= n;
        }
        return true;
    }

    // Pages fill up to about 4 KiB before ogg hands them out; at a flush the partial one goes
    // too, so what is on disk ends at a page's end.
    bool flush() override { return writePages(true); }

    bool finish() override {
        // Writing zero frames tells libvorbis the stream has ended, so drain() gets the last
        // blocks and the closing packet.
        vorbis_analysis_wrote(&m_dsp, 0);
        return drain() && writePages(true);
    }

private:
    bool drain() {
        while (vorbis_analysis_blockout(&m_dsp, &m_block) == 1) {
            if (vorbis_analysis(&m_block, nullptr) != 0 || vorbis_bitrate_addblock(&m_block) != 0)
                return fail(QCoreApplication::translate("AudioFileWriter", "The encoder failed: %1")
                                .arg(QStringLiteral("vorbis_analysis")));
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&m_dsp, &packet) == 1) {
                ogg_stream_packetin(&m_ogg, &packet);
                // Only full pages leave here; flush() and finish() push out a partial page as
                // well.
                if (!writePages(false)) return false;
            }
        }
        return true;
    }

    bool writePages(bool all) {
        ogg_page page;
        while (all ? ogg_stream_flush(&m_ogg, &page) : ogg_stream_pageout(&m_ogg, &page)) {
            // A refused append returns false without setting a text, since the output's owner
            // knows why it refused.
            if (!m_out->append(page.header, std::size_t(page.header_len)) ||
                !m_out->append(page.body, std::size_t(page.body_len)))
                return false;
            m_out->markWholeUnits();
        }
        return true;
    }

    const int m_bitRate;
    EncodedOutput* m_out = nullptr;
    vorbis_info m_info = [] {
        vorbis_info info;
        vorbis_info_init(&info);
        return info;
    }();
    vorbis_comment m_comment = [] {
        vorbis_comment comment;
        vorbis_comment_init(&comment);
        return comment;
    }();
    vorbis_dsp_state m_dsp{};
    vorbis_block m_block{};
    ogg_stream_state m_ogg{};
    bool m_dspReady = false;
    bool m_blockReady = false;
    bool m_streamReady = false;
};

}  // namespace

std::unique_ptr<StreamEncoder> makeVorbisEncoder(int bitRate) {
    return std::make_unique<VorbisEncoder>(bitRate);
}
