/*
 * Turns RGBA pictures and stereo float sound into one video file, with a video and an audio codec
 * feeding a shared muxer. open() checks the settings, opens both codecs and writes the header.
 * addFrame(), repeatFrame() and addAudio() then send data to their codec, and drain() moves
 * finished packets into the temporary file. finish() evens out the sound's length, flushes both
 * codecs, writes the trailer and renames the file. The state lives in Impl, which open() replaces
 * with a new one; abort() frees the FFmpeg objects and deletes the temporary from whatever point
 * was reached.
 */
#include "record/Encoder.h"

#include "record/avlib.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <cstdio>
#include <vector>


namespace record {

namespace {

QString averror(int code) {
    // The buffer starts zeroed, so a strerror that writes nothing gives an empty text.
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    avLib().strerror(code, buf, sizeof buf);
    return QString::fromLocal8Bit(buf);
}

// The codecs are FFmpeg encoder names rather than codec ids, so openVideo() and openAudio() get
// exactly this encoder or fail.
struct Choice {
    const char* muxer;
    const char* video;
    AVPixelFormat pixels;
    const char* audio;
};

// alpha matters for Mov only; open() refuses it for the other containers before calling this. The
// 4:2:0 formats halve the colour planes both ways, which is why open() wants even sizes for them.
Choice choiceFor(Container c, bool alpha) {
    switch (c) {
        case Container::Mp4: return {"mp4", "libx264", AV_PIX_FMT_YUV420P, "aac"};
        case Container::Webm: return {"webm", "libvpx-vp9", AV_PIX_FMT_YUV420P, "libopus"};
        case Container::Mov:
            return alpha ? Choice{"mov", "prores_ks", AV_PIX_FMT_YUVA444P10LE, "pcm_s16le"}
                         : Choice{"mov", "libx264", AV_PIX_FMT_YUV420P, "pcm_s16le"};
    }
    return {};
}

// The sample formats the sound is converted to here; the codec picks among them.
bool supportedSampleFormat(AVSampleFormat f) {
    // Each format let through here needs its own case in sendAudio(), whose default branch writes
    // 16-bit samples.
    return f == AV_SAMPLE_FMT_FLTP || f == AV_SAMPLE_FMT_FLT || f == AV_SAMPLE_FMT_S16;
}

qint16 toS16(float v) {
    // Clamped first, since converting a float beyond the range of qint16 is undefined: 1.5 becomes
    // 1 and gives 32767, -1 gives -32767, and 0.5 gives 16383 as the fraction is dropped.
    const float c = v < -1.f ? -1.f : (v > 1.f ? 1.f : v);
    return qint16(c * 32767.f);
}

}  // namespace

std::optional<Container> containerFor(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == u"mp4") return Container::Mp4;
    if (ext == u"webm") return Container::Webm;
    if (ext == u"mov") return Container::Mov;
    return std::nullopt;
}

struct Encoder::Impl {
    EncoderSettings settings;
    QString tmp;
    QString error;
    AVFormatContext* oc = nullptr;
    AVCodecContext* vctx = nullptr;
    AVCodecContext* actx = nullptr;
    // The streams belong to oc and are freed with it, so release() does not free them itself.
    AVStream* vst = nullptr;
    AVStream* ast = nullptr;
    AVFrame* vframe = nullptr;
    AVFrame* aframe = nullptr;
    AVPacket* pkt = nullptr;
    SwsContext* sws = nullptr;
    bool fileOpen = false;
    // finish() goes on only when this is set, as a trailer needs a header before it.
    bool headerWritten = false;
    bool hasFrame = false;
    // Also the timestamp of the next picture, as the video time base is one frame.
    qint64 frames = 0;
    qint64 samplesIn = 0;    // per channel, as given
    // Also the timestamp of the next sound frame, so silence added to fill a frame counts too.
    qint64 samplesSent = 0;  // per channel, to the codec
    std::vector<float> pending;  // interleaved, not yet a whole codec frame
    int audioFrameSize = 1024;
    QImage scratch;  // the picture at frame size when it came at another

    ~Impl() { release(); }

    bool fail(const QString& what) {
        error = what;
        return false;
    }
    bool failAv(const QString& what, int code) { return fail(what + QStringLiteral(": ") + averror(code)); }

    // Can run again at any stage: the free calls set their pointers to null, and addFrame() and
    // addAudio() return false once the contexts are gone. It leaves the temporary on disk; only
    // abort() deletes that.
    void release() {
        // Nothing made, nothing to free: FFmpeg is not opened for an encoder never used.
        if (!oc && !vctx && !actx && !vframe && !aframe && !pkt && !sws) return;
        avLib().swsFreeContext(sws);
        sws = nullptr;
        avLib().frameFree(&vframe);
        avLib().frameFree(&aframe);
        avLib().packetFree(&pkt);
        avLib().freeContext(&vctx);
        avLib().freeContext(&actx);
        if (oc) {
            // Freeing the format context does not close its file, so this has to come first.
            if (fileOpen) avLib().ioClose(&oc->pb);
            avLib().freeFormat(oc);
            oc = nullptr;
        }
        fileOpen = false;
    }

    void removeTemporary() {
        if (!tmp.isEmpty()) QFile::remove(tmp);
    }

    bool openVideo(const Choice& c);
    bool openAudio(const Choice& c);
    bool drain(AVCodecContext* ctx, AVStream* st);
    bool sendVideo();
    bool sendAudio(int samples);
};

bool Encoder::Impl::openVideo(const Choice& c) {
    const AVCodec* codec = avLib().findEncoder(c.video);
    if (!codec) return fail(QStringLiteral("this FFmpeg has no %1 encoder").arg(QLatin1String(c.video)));
    vst = avLib().newStream(oc, nullptr);
    vctx = avLib().allocContext(codec);
    if (!vst || !vctx) return fail(QStringLiteral("out of memory"));
    vctx->width = settings.width;
    vctx->height = settings.height;
    // One tick is one frame, which lets sendVideo() use the plain frame count as timestamp.
    vctx->time_base = AVRational{1, settings.fps};
    vctx->framerate = AVRational{settings.fps, 1};
    vctx->pix_fmt = c.pixels;
    // At most two seconds between key frames (60 frames at 30 a second), so that seeking need not
    // decode far.
    vctx->gop_size = settings.fps * 2;
    // Some containers keep the codec's setup data once in the file header. The codec has to be
    // told before it is opened.
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) vctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* opts = nullptr;
    const QByteArray name(c.video);
    if (name == "libx264") {
        avLib().dictSet(&opts, "preset", "veryfast", 0);
        avLib().dictSet(&opts, "crf", "20", 0);
    } else if (name == "libvpx-vp9") {
        avLib().dictSet(&opts, "deadline", "realtime", 0);
        avLib().dictSet(&opts, "cpu-used", "8", 0);
        avLib().dictSet(&opts, "row-mt", "1", 0);
        avLib().dictSet(&opts, "crf", "32", 0);
        // For VP9 a bit rate of 0 makes crf a constant quality setting instead of a cap on
        // quality.
        avLib().dictSet(&opts, "b", "0", 0);
    } else if (name == "prores_ks") {
        avLib().dictSet(&opts, "profile", "4444", 0);
        avLib().dictSet(&opts, "vendor", "apl0", 0);
    }
    const int r = avLib().openCodec(vctx, codec, &opts);
    // openCodec leaves the options it did not use in the dictionary, so it is freed before the
    // result is looked at.
    avLib().dictFree(&opts);
    if (r < 0) return failAv(QStringLiteral("cannot open the %1 encoder").arg(QLatin1String(c.video)), r);
    if (avLib().parametersFromContext(vst->codecpar, vctx) < 0) return fail(QStringLiteral("out of memory"));
    // Only a wish: writing the header may pick another time base for the stream, which is why
    // drain() rescales.
    vst->time_base = vctx->time_base;
    vframe = avLib().frameAlloc();
    if (!vframe) return fail(QStringLiteral("out of memory"));
    vframe->format = vctx->pix_fmt;
    vframe->width = vctx->width;
    vframe->height = vctx->height;
    if (avLib().frameGetBuffer(vframe, 0) < 0) return fail(QStringLiteral("out of memory"));
    // Source and target have the same size, so this changes the pixel format only; addFrame() does
    // any scaling beforehand.
    sws = avLib().swsGetContext(settings.width, settings.height, AV_PIX_FMT_RGBA, settings.width, settings.height, c.pixels,
                         SWS_POINT, nullptr, nullptr, nullptr);
    if (!sws) return fail(QStringLiteral("cannot convert pictures to the video's pixel format"));
    return true;
}

bool Encoder::Impl::openAudio(const Choice& c) {
    const AVCodec* codec = avLib().findEncoder(c.audio);
    if (!codec) return fail(QStringLiteral("this FFmpeg has no %1 encoder").arg(QLatin1String(c.audio)));
    ast = avLib().newStream(oc, nullptr);
    actx = avLib().allocContext(codec);
    if (!ast || !actx) return fail(QStringLiteral("out of memory"));
    actx->sample_fmt = AV_SAMPLE_FMT_NONE;
    // Takes the first format in the codec's own order that sendAudio() can write. A codec without
    // a list leaves the format at NONE and is refused below.
    for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
        if (supportedSampleFormat(*f)) {
            actx->sample_fmt = *f;
            break;
        }
    if (actx->sample_fmt == AV_SAMPLE_FMT_NONE)
        return fail(QStringLiteral("the %1 encoder takes no sample format given here").arg(QLatin1String(c.audio)));
    actx->sample_rate = kSampleRate;
    avLib().layoutDefault(&actx->ch_layout, kChannels);
    actx->time_base = AVRational{1, kSampleRate};
    actx->bit_rate = QByteArray(c.audio) == "libopus" ? 128000 : 192000;
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) actx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int r = avLib().openCodec(actx, codec, nullptr);
    if (r < 0) return failAv(QStringLiteral("cannot open the %1 encoder").arg(QLatin1String(c.audio)), r);
    if (avLib().parametersFromContext(ast->codecpar, actx) < 0) return fail(QStringLiteral("out of memory"));
    ast->time_base = actx->time_base;
    // PCM codecs report 0 because they take any amount; 1024 is then just the size of the
    // portions.
    audioFrameSize = actx->frame_size > 0 ? actx->frame_size : 1024;
    aframe = avLib().frameAlloc();
    if (!aframe) return fail(QStringLiteral("out of memory"));
    return true;
}

// Moves every packet the codec has ready into the file.
bool Encoder::Impl::drain(AVCodecContext* ctx, AVStream* st) {
    // A codec may hold back several frames and then give several packets at once, or none, so this
    // reads until it asks for more input (EAGAIN) or is flushed (EOF). Both are normal ends.
    for (;;) {
        int r = avLib().receivePacket(ctx, pkt);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return failAv(QStringLiteral("encoding failed"), r);
        // A frame lasts one tick of the frame rate: without it the last one has no length.
        if (ctx == vctx && pkt->duration == 0) pkt->duration = 1;
        // From codec ticks to stream ticks: with a stream time base of 1/15360, frame 3 at 30
        // frames a second goes from 3 to 1536.
        avLib().packetRescaleTs(pkt, ctx->time_base, st->time_base);
        pkt->stream_index = st->index;
        // The muxer takes over the packet's data and leaves pkt blank, so pkt can be used again
        // without an unref.
        r = avLib().interleavedWriteFrame(oc, pkt);
        if (r < 0) return failAv(QStringLiteral("cannot write %1").arg(tmp), r);
    }
}

bool Encoder::Impl::sendVideo() {
    vframe->pts = frames;
    const int r = avLib().sendFrame(vctx, vframe);
    if (r < 0) return failAv(QStringLiteral("encoding failed"), r);
    ++frames;
    return drain(vctx, vst);
}

// Sends `samples` per channel from the front of pending (padded with silence if short).
bool Encoder::Impl::sendAudio(int samples) {
    // The codec may still refer to the last buffer, so every call gets a new one. Unref also
    // resets the frame's fields, hence they are all set again.
    avLib().frameUnref(aframe);
    aframe->format = actx->sample_fmt;
    aframe->sample_rate = kSampleRate;
    aframe->nb_samples = samples;
    if (avLib().layoutCopy(&aframe->ch_layout, &actx->ch_layout) < 0 || avLib().frameGetBuffer(aframe, 0) < 0)
        return fail(QStringLiteral("out of memory"));
    // Below this index the samples come from pending, above it they are silence; only finish()
    // asks for more than there is.
    const int have = std::min<int>(samples, int(pending.size() / kChannels));
    for (int i = 0; i < samples; ++i)
        for (int ch = 0; ch < kChannels; ++ch) {
            const float v = i < have ? pending[size_t(i * kChannels + ch)] : 0.f;
            switch (actx->sample_fmt) {
                // Planar formats have one array per channel, the others a single mixed one: sample
                // 3 of channel 1 goes to data[1][3] or to data[0][7].
                case AV_SAMPLE_FMT_FLTP: reinterpret_cast<float*>(aframe->data[ch])[i] = v; break;
                case AV_SAMPLE_FMT_FLT: reinterpret_cast<float*>(aframe->data[0])[i * kChannels + ch] = v; break;
                default: reinterpret_cast<qint16*>(aframe->data[0])[i * kChannels + ch] = toS16(v); break;
            }
        }
    pending.erase(pending.begin(), pending.begin() + have * kChannels);
    // Counted in samples, as the time base is 1/48000: frames of 1024 get 0, 1024, 2048.
    aframe->pts = samplesSent;
    samplesSent += samples;
    const int r = avLib().sendFrame(actx, aframe);
    if (r < 0) return failAv(QStringLiteral("encoding failed"), r);
    return drain(actx, ast);
}

Encoder::Encoder() : d(std::make_unique<Impl>()) {}

Encoder::~Encoder() { abort(); }

bool Encoder::open(const EncoderSettings& s, QString* error) {
    // Impl's destructor does not delete the temporary, so an unfinished recording is aborted
    // before its Impl is replaced. The new Impl starts all counters at 0.
    abort();
    d = std::make_unique<Impl>();
    d->settings = s;
    auto bad = [&](const QString& why) {
        d->error = why;
        *error = why;
        abort();
        return false;
    };
    const AvApi& av = avLib();
    if (!av.present)
        return bad(QStringLiteral("FFmpeg's libraries cannot be opened (%1): recording needs libavcodec, libavformat, "
                                  "libavutil, libswscale and libswresample")
                       .arg(QString::fromStdString(av.missing)));
    // The codecs report on standard error by default; what fails is said through *error.
    av.logSetLevel(AV_LOG_ERROR);
    const std::optional<Container> c = containerFor(s.path);
    if (!c) return bad(QStringLiteral("%1: the file name must end in .mp4, .webm or .mov").arg(s.path));
    if (s.alpha && *c != Container::Mov) return bad(QStringLiteral("a transparent background needs a .mov file"));
    if (s.width < 2 || s.height < 2 || s.width > 8192 || s.height > 8192)
        return bad(QStringLiteral("a frame of %1x%2 pixels cannot be encoded").arg(s.width).arg(s.height));
    // Applies without alpha only: the ProRes format keeps full-size colour planes and can take odd
    // sizes.
    if (!s.alpha && (s.width % 2 || s.height % 2))
        return bad(QStringLiteral("the frame's width and height must be even (%1x%2)").arg(s.width).arg(s.height));
    if (s.fps < 1 || s.fps > 240) return bad(QStringLiteral("%1 frames a second cannot be encoded").arg(s.fps));
    const QFileInfo out(s.path);
    // In the same folder as the target, so that the rename in finish() stays within one file
    // system. For clip.mp4 and process 1234 the name is .clip.mp4.1234.part.
    d->tmp = out.dir().filePath(QStringLiteral(".%1.%2.part").arg(out.fileName()).arg(QCoreApplication::applicationPid()));
    const Choice choice = choiceFor(*c, s.alpha);
    // The muxer is chosen by name, as the temporary's .part ending would not tell FFmpeg which one
    // to use.
    if (avLib().allocOutput(&d->oc, nullptr, choice.muxer, nullptr) < 0 || !d->oc)
        return bad(QStringLiteral("this FFmpeg cannot write %1 files").arg(QLatin1String(choice.muxer)));
    d->pkt = avLib().packetAlloc();
    // Video comes first and so becomes stream 0. Both are opened before the file is created, so a
    // missing codec leaves the folder untouched.
    if (!d->pkt || !d->openVideo(choice) || !d->openAudio(choice)) return bad(d->error);
    const QByteArray tmpName = QFile::encodeName(d->tmp);
    int r = avLib().ioOpen(&d->oc->pb, tmpName.constData(), AVIO_FLAG_WRITE);
    if (r < 0) return bad(QStringLiteral("cannot write in %1: %2").arg(out.absolutePath(), averror(r)));
    // Set before the header is written, so that a failure there still closes the file.
    d->fileOpen = true;
    r = avLib().writeHeader(d->oc, nullptr);
    if (r < 0) return bad(QStringLiteral("cannot write %1: %2").arg(s.path, averror(r)));
    d->headerWritten = true;
    return true;
}

bool Encoder::addFrame(const QImage& picture) {
    if (!d->vctx) return false;
    const QImage* src = &picture;
    // The converter was made for exactly this size and byte order, so other pictures are brought
    // to it first; a matching one is read in place without a copy.
    if (picture.size() != QSize(d->settings.width, d->settings.height) || picture.format() != QImage::Format_RGBA8888) {
        if (picture.size() == QSize(d->settings.width, d->settings.height)) {
            d->scratch = picture.convertToFormat(QImage::Format_RGBA8888);
        } else {
            d->scratch = picture.scaled(d->settings.width, d->settings.height, Qt::IgnoreAspectRatio,
                                        Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGBA8888);
        }
        src = &d->scratch;
    }
    // The codec may still hold the last frame's pixels.
    if (avLib().frameMakeWritable(d->vframe) < 0) return d->fail(QStringLiteral("out of memory"));
    const uint8_t* planes[1] = {src->constBits()};
    const int strides[1] = {int(src->bytesPerLine())};
    avLib().swsScale(d->sws, planes, strides, 0, d->settings.height, d->vframe->data, d->vframe->linesize);
    // From now on vframe holds a picture that repeatFrame() can send again under the next
    // timestamp.
    d->hasFrame = true;
    return d->sendVideo();
}

bool Encoder::repeatFrame() {
    if (!d->vctx) return false;
    if (!d->hasFrame) return addFrame(QImage(d->settings.width, d->settings.height, QImage::Format_RGBA8888));
    return d->sendVideo();
}

// count is per channel, so twice as many floats are read. False without an open codec, for a
// negative count or when encoding fails.
bool Encoder::addAudio(const float* interleaved, int count) {
    if (!d->actx || count < 0) return false;
    d->pending.insert(d->pending.end(), interleaved, interleaved + size_t(count) * kChannels);
    d->samplesIn += count;
    // Only whole codec frames go out; the rest waits. With frames of 1024, 1500 samples leave 476
    // pending, and 1500 more make 1976, which leaves 952.
    while (int(d->pending.size() / kChannels) >= d->audioFrameSize)
        if (!d->sendAudio(d->audioFrameSize)) return false;
    return true;
}

bool Encoder::finish(QString* error) {
    auto bad = [&](const QString& why) {
        *error = why;
        abort();
        return false;
    };
    if (!d->headerWritten) return bad(d->error.isEmpty() ? QStringLiteral("nothing was recorded") : d->error);
    // The sound lasts as long as the pictures: what is missing is silence, what is over is cut.
    const qint64 want = d->frames * kSampleRate / d->settings.fps;
    const qint64 queued = d->samplesSent + qint64(d->pending.size() / kChannels);
    // Sound already sent cannot be taken back; if it exceeds the wanted length, the max() keeps
    // the size from going negative and pending is just emptied.
    if (queued > want) d->pending.resize(size_t(std::max<qint64>(0, want - d->samplesSent)) * kChannels);
    else d->pending.resize(d->pending.size() + size_t(want - queued) * kChannels, 0.f);
    // Whether the codec accepts a last frame shorter than the others.
    const bool smallLast = d->actx->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    while (!d->pending.empty()) {
        const int left = int(d->pending.size() / kChannels);
        const int n = std::min(left, d->audioFrameSize);
        // Of 48000 samples, 46 frames of 1024 leave 896. They go out as they are if the codec
        // allows it, otherwise as 1024 with 128 of silence.
        if (!d->sendAudio(n < d->audioFrameSize && !smallLast ? d->audioFrameSize : n)) return bad(d->error);
    }
    for (auto [ctx, st] : {std::pair{d->vctx, d->vst}, std::pair{d->actx, d->ast}}) {
        // A null frame tells the codec that no more input comes, so that drain() gets the packets
        // it held back. This has to precede the trailer.
        const int r = avLib().sendFrame(ctx, nullptr);
        if (r < 0 && r != AVERROR_EOF) return bad(QStringLiteral("encoding failed: ") + averror(r));
        if (!d->drain(ctx, st)) return bad(d->error);
    }
    int r = avLib().writeTrailer(d->oc);
    if (r < 0) return bad(QStringLiteral("cannot write %1: %2").arg(d->settings.path, averror(r)));
    // Closing writes out what is still buffered, so a full disk may show only here; the result is
    // checked before the file takes its final name.
    r = avLib().ioClose(&d->oc->pb);
    // Cleared even on failure, as ioClose has reset pb and release() must not close it again.
    d->fileOpen = false;
    if (r < 0) return bad(QStringLiteral("cannot write %1: %2").arg(d->settings.path, averror(r)));
    d->release();
    // rename() replaces an existing file in one step, so OUT is never missing or half-written.
    if (std::rename(QFile::encodeName(d->tmp).constData(), QFile::encodeName(d->settings.path).constData()) != 0)
        return bad(QStringLiteral("cannot rename %1 to %2: %3").arg(d->tmp, d->settings.path, qt_error_string(errno)));
    // The file now has its final name; without a temporary's name a later abort() has nothing to
    // delete.
    d->tmp.clear();
    return true;
}

// Closes the file before deleting it. The error text and the counters stay readable until the next
// open().
void Encoder::abort() {
    if (!d) return;
    d->release();
    d->removeTemporary();
    d->tmp.clear();
    d->headerWritten = false;
}

qint64 Encoder::frames() const { return d->frames; }
qint64 Encoder::audioSamples() const { return d->samplesIn; }
QString Encoder::temporaryPath() const { return d->tmp; }
QString Encoder::lastError() const { return d->error; }

}  // namespace record
