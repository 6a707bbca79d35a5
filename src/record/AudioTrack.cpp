/*
 * Mixes voices on named channels into one stream of interleaved stereo floats at 48 kHz, and
 * brings other sound into that format. play and stop edit the list of voices by sample position;
 * mixTo moves forward through it, appends the mix to the caller's buffer and drops voices that
 * have ended. They share mixed_, the position up to which output has been handed out, and nothing
 * may change before it. toTrackFormat and decodeFile use no track state and do their work through
 * FFmpeg, once avLib() reports it present.
 */
#include "record/AudioTrack.h"

#include "record/avlib.h"

#include <QFile>
#include <algorithm>

namespace record {

namespace {
constexpr int kRate = 48000;

// Mono on both sides at full level, as the player does (FFmpeg's own matrix lowers it 3 dB).
void monoToStereo(std::vector<float>& pcm, size_t from) {
    const size_t n = pcm.size() - from;
    pcm.resize(from + n * 2);
    // Runs from the back because it widens in place: sample i lands on 2i and 2i + 1, never on one
    // still to be read. Going forwards, sample 0 would overwrite sample 1. What lies before from
    // is stereo already and stays as it is.
    for (size_t i = n; i-- > 0;) pcm[from + i * 2] = pcm[from + i * 2 + 1] = pcm[from + i];
}
}

// Shortens the channel's voices to end at the given sample. One that would start later gets an end
// equal to its start, so it has no length and is never heard.
void AudioTrack::cut(const QString& channel, qint64 at) {
    for (Voice& v : voices_)
        if (v.channel == channel && v.end > at) v.end = std::max(v.start, at);
}

void AudioTrack::play(const QString& channel, Pcm pcm, qint64 atSample) {
    // A start in the past moves up to mixed_, so the sound is played whole from there rather than
    // losing its beginning.
    atSample = std::max(atSample, mixed_);
    // Cutting comes before the new voice is added, or it would be cut too. It also comes before
    // the empty check, so playing nothing still silences the channel.
    cut(channel, atSample);
    if (!pcm || pcm->empty()) return;
    // Two floats make one sample position: 96000 floats last 48000 samples, one second.
    const qint64 length = qint64(pcm->size() / 2);
    voices_.push_back({channel, std::move(pcm), atSample, atSample + length});
}

void AudioTrack::stop(const QString& channel, qint64 atSample) { cut(channel, std::max(atSample, mixed_)); }

// Looks only at voices still held, so the result is 0 for an unknown channel and again after mixTo
// has dropped the channel's last voice.
qint64 AudioTrack::endOf(const QString& channel) const {
    qint64 end = 0;
    for (const Voice& v : voices_)
        if (v.channel == channel) end = std::max(end, v.end);
    return end;
}

qint64 AudioTrack::lastEnd() const {
    // Starts from the ends of voices already dropped, so the result does not fall back when mixTo
    // clears the list.
    qint64 end = retiredEnd_;
    for (const Voice& v : voices_) end = std::max(end, v.end);
    return end;
}

bool AudioTrack::soundingAt(qint64 sample) const {
    // The end is exclusive: a voice from 0 to 100 sounds at 99 and not at 100.
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.start <= sample && sample < v.end; });
}

void AudioTrack::mixTo(qint64 to, std::vector<float>& out) {
    if (to <= mixed_) return;
    const size_t base = out.size();
    // The new stretch starts as silence, which remains wherever no voice sounds. From mixed_ 100
    // to 150 it adds 100 floats.
    out.resize(base + size_t(to - mixed_) * 2, 0.f);
    float* dst = out.data() + base;
    for (const Voice& v : voices_) {
        // The part of the voice inside this block. For a voice that starts after the block, from
        // is not below until and the loop does nothing.
        const qint64 from = std::max(v.start, mixed_), until = std::min(v.end, to);
        for (qint64 s = from; s < until; ++s) {
            // One index counts from the voice's start, the other from the block's: with start 80
            // and mixed_ 100, sample 100 reads float 40 and writes float 0.
            const size_t src = size_t(s - v.start) * 2, at = size_t(s - mixed_) * 2;
            dst[at] += (*v.pcm)[src];
            dst[at + 1] += (*v.pcm)[src + 1];
        }
    }
    // Clamped only after all voices are summed, since a partial sum may pass 1 and come back.
    // Samples already in out are left alone.
    for (size_t i = base; i < out.size(); ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
    mixed_ = to;
    // The ends are saved before the erase below, while the voices still exist.
    for (const Voice& v : voices_)
        if (v.end <= mixed_) retiredEnd_ = std::max(retiredEnd_, v.end);
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.end <= mixed_; }),
                  voices_.end());
}

bool toTrackFormat(const void* samples, int frames, int rate, int channels, SampleType type, std::vector<float>* out) {
    out->clear();
    // No input is a success with empty output, even without FFmpeg.
    if (frames <= 0) return true;
    if (rate <= 0 || channels <= 0 || channels > 8 || !avLib().present) return false;
    AVChannelLayout inLayout, outLayout;
    avLib().layoutDefault(&inLayout, channels);
    // Mono stays mono through the converter and is doubled afterwards, which keeps its full level;
    // other layouts are mixed to stereo by FFmpeg.
    const int outChannels = channels == 1 ? 1 : 2;
    avLib().layoutDefault(&outLayout, outChannels);
    SwrContext* swr = nullptr;
    // Both formats are interleaved, so a single data pointer serves every channel.
    const AVSampleFormat inFmt = type == SampleType::S16 ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLT;
    if (avLib().swrAllocSetOpts(&swr, &outLayout, AV_SAMPLE_FMT_FLT, kRate, &inLayout, inFmt, rate, 0, nullptr) < 0 ||
        avLib().swrInit(swr) < 0) {
        avLib().swrFree(&swr);
        return false;
    }
    // The length at the new rate, rounded up, with 64 to spare: 441 frames at 44100 Hz become 480,
    // so room is 544.
    const int room = int(avLib().rescaleRnd(frames, kRate, rate, AV_ROUND_UP)) + 64;
    out->resize(size_t(room) * size_t(outChannels));
    const uint8_t* in[1] = {static_cast<const uint8_t*>(samples)};
    uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(out->data())};
    int got = avLib().swrConvert(swr, dst, room, in, frames);
    if (got >= 0) {
        uint8_t* tail[1] = {reinterpret_cast<uint8_t*>(out->data() + size_t(got) * size_t(outChannels))};
        // Null input drains the samples the resampler still holds back; without this the end of
        // the sound would be missing. They go right behind the first got frames, in the room that
        // is left.
        const int more = avLib().swrConvert(swr, tail, room - got, nullptr, 0);
        if (more > 0) got += more;
    }
    avLib().swrFree(&swr);
    if (got < 0) return false;
    out->resize(size_t(got) * size_t(outChannels));
    if (outChannels == 1) monoToStereo(*out, 0);
    return true;
}

namespace {

// Owns what a decode opens.
struct Decode {
    int outChannels = 2;
    AVFormatContext* fmt = nullptr;
    AVCodecContext* ctx = nullptr;
    SwrContext* swr = nullptr;
    // Allocated through avLib() on construction, so a Decode may only be made after present has
    // been checked. The destructor then covers each early return of decodeFile.
    AVPacket* pkt = avLib().packetAlloc();
    AVFrame* frame = avLib().frameAlloc();
    ~Decode() {
        avLib().frameFree(&frame);
        avLib().packetFree(&pkt);
        avLib().swrFree(&swr);
        avLib().freeContext(&ctx);
        avLib().closeInput(&fmt);
    }
};

// Appends a decoded frame, converted; false once maxSamples are there.
bool append(Decode& d, std::vector<float>* out, qint64 maxSamples) {
    // An upper bound that includes samples buffered from earlier frames; the buffer is cut to the
    // true count after converting.
    const int room = avLib().swrGetOutSamples(d.swr, d.frame->nb_samples);
    if (room <= 0) return true;
    const size_t at = out->size();
    out->resize(at + size_t(room) * size_t(d.outChannels));
    uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(out->data() + at)};
    const int got = avLib().swrConvert(d.swr, dst, room, const_cast<const uint8_t**>(d.frame->extended_data), d.frame->nb_samples);
    // A failed conversion counts as zero samples, so that frame adds nothing and decoding goes on.
    out->resize(at + size_t(std::max(got, 0)) * size_t(d.outChannels));
    // Widens only what this frame added. From here out is stereo, which the limit check relies on
    // when it halves the size.
    if (d.outChannels == 1) monoToStereo(*out, at);
    if (qint64(out->size() / 2) >= maxSamples) {
        out->resize(size_t(maxSamples) * 2);
        return false;
    }
    return true;
}

}  // namespace

// Returns true once the decoder and converter are set up, even when no frame could be decoded; out
// is then empty.
bool decodeFile(const QString& path, double maxSeconds, std::vector<float>* out, QString* error) {
    out->clear();
    if (!avLib().present) {
        *error = QStringLiteral("cannot read %1: FFmpeg's libraries cannot be opened (%2)")
                     .arg(path, QString::fromStdString(avLib().missing));
        return false;
    }
    Decode d;
    const QByteArray name = QFile::encodeName(path);
    if (avLib().openInput(&d.fmt, name.constData(), nullptr, nullptr) < 0 ||
        avLib().findStreamInfo(d.fmt, nullptr) < 0) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    const AVCodec* codec = nullptr;
    const int stream = avLib().findBestStream(d.fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || !codec || !(d.ctx = avLib().allocContext(codec)) ||
        avLib().parametersToContext(d.ctx, d.fmt->streams[stream]->codecpar) < 0 ||
        avLib().openCodec(d.ctx, codec, nullptr) < 0) {
        *error = QStringLiteral("%1 holds no sound this program can decode").arg(path);
        return false;
    }
    // Some streams give only a channel count; the default layout for that count is filled in for
    // the converter.
    if (d.ctx->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        avLib().layoutDefault(&d.ctx->ch_layout, d.ctx->ch_layout.nb_channels);
    d.outChannels = d.ctx->ch_layout.nb_channels == 1 ? 1 : 2;
    AVChannelLayout outLayout;
    avLib().layoutDefault(&outLayout, d.outChannels);
    if (avLib().swrAllocSetOpts(&d.swr, &outLayout, AV_SAMPLE_FMT_FLT, kRate, &d.ctx->ch_layout, d.ctx->sample_fmt,
                            d.ctx->sample_rate, 0, nullptr) < 0 ||
        avLib().swrInit(d.swr) < 0) {
        *error = QStringLiteral("cannot convert the sound of %1").arg(path);
        return false;
    }
    // Counted in sample pairs: 2.5 seconds are 120000, or 240000 floats.
    const qint64 maxSamples = qint64(maxSeconds * kRate);
    bool more = true;
    while (more && avLib().readFrame(d.fmt, d.pkt) >= 0) {
        // Packets of other streams, and those the decoder refuses, are skipped but still released
        // below.
        if (d.pkt->stream_index == stream && avLib().sendPacket(d.ctx, d.pkt) >= 0)
            while (more && avLib().receiveFrame(d.ctx, d.frame) >= 0) more = append(d, out, maxSamples);
        avLib().packetUnref(d.pkt);
    }
    // A null packet makes the decoder give up the frames it has held back. Not needed once the
    // limit has been reached.
    if (more && avLib().sendPacket(d.ctx, nullptr) >= 0)
        while (more && avLib().receiveFrame(d.ctx, d.frame) >= 0) more = append(d, out, maxSamples);
    return true;
}

}  // namespace record
