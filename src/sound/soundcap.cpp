/*
 * Shortens encoded sound files to a playing time without decoding them to samples. capPlayLength
 * picks the format from the first bytes and hands over to capMidi, capMpeg or capWave. MIDI is
 * parsed into events, the time limit is turned into a tick through the tempo changes, and the
 * tracks are written anew up to it; MPEG audio is cut after a whole frame, and WAVE after a whole
 * sample block with its lengths corrected. An empty result means that MIDI data could not be
 * parsed, which loadChunk in mixer.cpp treats as a failure. No state is kept between calls.
 */
#include "sound/soundcap.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace sound {

namespace {

// A bounded reader over b, which it only refers to, so the array must outlive it. A read past end
// gives nothing instead of touching the bytes, and end may lie before the end of the array to
// confine reading to one chunk.
struct Cursor {
    const QByteArray& b;
    qsizetype pos = 0;
    qsizetype end = 0;

    bool has(qsizetype n) const { return n >= 0 && pos + n <= end; }
    std::optional<uint8_t> u8() {
        if (!has(1)) return std::nullopt;
        return uint8_t(b[pos++]);
    }
    // Big-endian, as MIDI files store numbers; n may be at most 4 for the result to fit.
    std::optional<uint32_t> be(int n) {
        if (!has(n)) return std::nullopt;
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | uint8_t(b[pos++]);
        return v;
    }
    // A variable-length quantity: at most four bytes.
    std::optional<uint32_t> vlq() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const auto c = u8();
            if (!c) return std::nullopt;
            // Seven bits a byte, high group first, with the top bit set on all but the last: 0x81
            // 0x48 gives 1 * 128 + 72 = 200.
            v = (v << 7) | (*c & 0x7F);
            if (!(*c & 0x80)) return v;
        }
        return std::nullopt;
    }
};

// The inverse of Cursor::vlq. Groups come out low first and are appended in reverse: 200 is
// collected as 0x48, 0x81 and written as 0x81 0x48. Five groups cover all 32 bits.
void putVlq(QByteArray& out, uint32_t v) {
    char buf[5];
    int n = 0;
    buf[n++] = char(v & 0x7F);
    while ((v >>= 7) != 0) buf[n++] = char(0x80 | (v & 0x7F));
    while (n > 0) out.append(buf[--n]);
}

void putBe32(QByteArray& out, uint32_t v) {
    for (int i = 3; i >= 0; --i) out.append(char((v >> (8 * i)) & 0xFF));
}

// One event of a track: its absolute tick and its bytes as stored (with the status byte
// even where the file used running status).
struct Event {
    int64_t tick;
    QByteArray bytes;
    bool endOfTrack;
    std::optional<uint32_t> tempo;  // microseconds a quarter note
};

// Turns the delta times of one track into absolute ticks, so that events of different tracks can
// be compared. Reading stops at the end-of-track event or at end; an event that is cut short fails
// the whole track.
std::optional<std::vector<Event>> parseTrack(const QByteArray& b, qsizetype start, qsizetype end) {
    Cursor c{b, start, end};
    std::vector<Event> events;
    int64_t tick = 0;
    // The last channel status seen, reused when an event starts with a data byte; 0 means none
    // yet.
    int status = 0;
    while (c.pos < end) {
        const auto delta = c.vlq();
        if (!delta) return std::nullopt;
        tick += *delta;
        const auto first = c.u8();
        if (!first) return std::nullopt;
        Event e{tick, {}, false, std::nullopt};
        // Points back at the status byte, so that the copied bytes form the complete event.
        const qsizetype from = c.pos - 1;
        if (*first == 0xFF) {
            const auto type = c.u8();
            const auto len = c.vlq();
            if (!type || !len || !c.has(*len)) return std::nullopt;
            // Set tempo, three bytes: 07 A1 20 is 500000 microseconds a quarter note, or 120 beats
            // a minute. The length check above already covers the read.
            if (*type == 0x51 && *len == 3) {
                Cursor t{b, c.pos, c.pos + 3};
                e.tempo = *t.be(3);
            }
            c.pos += *len;
            e.endOfTrack = *type == 0x2F;
            e.bytes = b.mid(from, c.pos - from);
        } else if (*first == 0xF0 || *first == 0xF7) {
            const auto len = c.vlq();
            if (!len || !c.has(*len)) return std::nullopt;
            c.pos += *len;
            e.bytes = b.mid(from, c.pos - from);
        } else {
            int data0;
            if (*first & 0x80) {
                status = *first;
                const auto d = c.u8();
                if (!d) return std::nullopt;
                data0 = *d;
            } else {
                if (status == 0) return std::nullopt;  // running status with nothing to run on
                data0 = *first;
            }
            const int kind = status & 0xF0;
            // Program change and channel pressure carry one data byte, the other channel messages
            // two.
            const int more = (kind == 0xC0 || kind == 0xD0) ? 0 : 1;
            e.bytes.append(char(status));
            e.bytes.append(char(data0));
            if (more) {
                const auto d = c.u8();
                if (!d) return std::nullopt;
                e.bytes.append(char(*d));
            }
        }
        // Read before the event is moved into the list.
        const bool eot = e.endOfTrack;
        events.push_back(std::move(e));
        if (eot) break;
    }
    return events;
}

// The fields of the header chunk that the cut needs.
struct MidiHeader {
    qsizetype end = 0;  // offset of the first chunk after the header
    uint32_t tracks = 0;
    uint32_t division = 0;
};

std::optional<MidiHeader> readHeader(const QByteArray& smf) {
    if (!smf.startsWith("MThd")) return std::nullopt;
    Cursor c{smf, 4, smf.size()};
    const auto hlen = c.be(4);
    if (!hlen || *hlen < 6 || !c.has(*hlen)) return std::nullopt;
    // Taken from the stored length, so a header longer than the usual 6 bytes is stepped over
    // whole; with 6 the first chunk starts at 14.
    const qsizetype end = c.pos + *hlen;
    const auto format = c.be(2);
    const auto tracks = c.be(2);
    const auto division = c.be(2);
    if (!format || !tracks || !division || *division == 0) return std::nullopt;
    return MidiHeader{end, *tracks, *division};
}

// The events of every MTrk chunk; other chunks are skipped.
std::optional<std::vector<std::vector<Event>>> readTracks(const QByteArray& smf, const MidiHeader& h) {
    Cursor c{smf, h.end, smf.size()};
    std::vector<std::vector<Event>> parsed;
    // A file that ends before the announced number of tracks is accepted with those it has; a
    // chunk running past the end of the file is not.
    for (uint32_t t = 0; t < h.tracks && c.pos < smf.size(); ++t) {
        if (!c.has(8)) return std::nullopt;
        const QByteArray id = smf.mid(c.pos, 4);
        c.pos += 4;
        const uint32_t len = *c.be(4);
        if (!c.has(len)) return std::nullopt;
        if (id == "MTrk") {
            auto events = parseTrack(smf, c.pos, c.pos + len);
            if (!events) return std::nullopt;
            parsed.push_back(std::move(*events));
        }
        // Moves by the chunk length, even when the track's events ended earlier.
        c.pos += len;
    }
    return parsed;
}

// The tick at which maxSeconds is reached, through every tempo change of every track.
std::optional<int64_t> cutoffTick(const std::vector<std::vector<Event>>& parsed, uint32_t division, double maxSeconds) {
    // With the top bit set, the high byte is a negative frame rate and the low byte the ticks per
    // frame, and tempo plays no part. 0xE728 is 25 frames of 40 ticks, so 10 seconds are 10000
    // ticks.
    if (division & 0x8000) {
        const int fps = -int(int8_t(division >> 8));
        const int perFrame = int(division & 0xFF);
        if (fps <= 0 || perFrame <= 0) return std::nullopt;
        return int64_t(maxSeconds * fps * perFrame);
    }
    // Ordered by tick, because the tempo changes of all tracks act on the whole piece. For two at
    // the same tick, the one read last counts.
    std::map<int64_t, uint32_t> tempos;
    for (const auto& track : parsed)
        for (const Event& e : track)
            if (e.tempo) tempos[e.tick] = *e.tempo;
    const double perQuarter = double(division);
    double seconds = 0;
    int64_t tick = 0;
    // The MIDI default of 120 beats a minute, in force until the first tempo event.
    uint32_t tempo = 500000;
    // Adds up the seconds of each stretch of constant tempo until the limit falls inside one. With
    // division 480, a change to 1000000 at tick 960 and a limit of 10 seconds, the first stretch
    // takes 1 second, the remaining 9 take 4320 ticks, and the cut is at about 5280. The stretch
    // after the last change is open-ended, so the loop returns before it could use the end
    // iterator.
    for (auto it = tempos.begin();; ++it) {
        const int64_t next = it == tempos.end() ? INT64_MAX : it->first;
        const double secsPerTick = tempo / 1e6 / perQuarter;
        const double span = double(next - tick) * secsPerTick;
        if (next == INT64_MAX || seconds + span >= maxSeconds)
            return tick + int64_t((maxSeconds - seconds) / secsPerTick);
        seconds += span;
        tick = next;
        // A stored tempo of 0 would make secsPerTick zero and the division above meaningless.
        tempo = std::max<uint32_t>(it->second, 1);
    }
}

int64_t lastTick(const std::vector<std::vector<Event>>& parsed) {
    int64_t last = 0;
    for (const auto& track : parsed)
        for (const Event& e : track) last = std::max(last, e.tick);
    return last;
}

// One track's events before the cut, every sounding note released, then its end.
QByteArray cutTrack(const std::vector<Event>& track, int64_t cutoff) {
    QByteArray body;
    int64_t at = 0;
    for (const Event& e : track) {
        // Ticks never decrease within a track, so the first event past the cut ends the copying.
        // The track's own end is left out because a new one is written below.
        if (e.tick > cutoff || e.endOfTrack) break;
        putVlq(body, uint32_t(e.tick - at));
        body.append(e.bytes);
        at = e.tick;
    }
    for (int ch = 0; ch < 16; ++ch) {
        // The first message carries the whole wait up to the cut and the other fifteen follow at
        // once, so a track that ended early is drawn out to the cut too. The wait is held to the
        // largest value four bytes can carry.
        putVlq(body, ch == 0 ? uint32_t(std::min<int64_t>(cutoff - at, 0x0FFFFFFF)) : 0);
        body.append(char(0xB0 | ch));
        // Controller 123 is All Notes Off; without it, notes whose release lay beyond the cut
        // would go on sounding.
        body.append(char(123));
        body.append(char(0));
    }
    // End of track after a zero delta; the length is given because the bytes contain zeros.
    body.append(QByteArray("\x00\xFF\x2F\x00", 4));
    return body;
}

// The file written anew: its header with the count of the tracks kept, each track cut.
QByteArray writeCut(const QByteArray& smf, const MidiHeader& h, const std::vector<std::vector<Event>>& parsed,
                    int64_t cutoff) {
    QByteArray out = smf.left(h.end);
    // Bytes 10 and 11 of the header hold the track count, which must match the tracks written
    // here, since other chunks are dropped.
    out[10] = char(parsed.size() >> 8);
    out[11] = char(parsed.size() & 0xFF);
    for (const auto& track : parsed) {
        const QByteArray body = cutTrack(track, cutoff);
        out.append("MTrk", 4);
        putBe32(out, uint32_t(body.size()));
        out.append(body);
    }
    return out;
}

}  // namespace

QByteArray capMidi(const QByteArray& smf, double maxSeconds) {
    const auto header = readHeader(smf);
    if (!header) return {};
    const auto parsed = readTracks(smf, *header);
    if (!parsed) return {};
    const auto cutoff = cutoffTick(*parsed, header->division, maxSeconds);
    if (!cutoff) return {};
    // A file that already ends in time is returned byte for byte, not rewritten.
    if (lastTick(*parsed) <= *cutoff) return smf;
    return writeCut(smf, *header, *parsed, *cutoff);
}

namespace {

// The length in bytes and the samples of the MPEG audio frame at p, or nothing.
struct Frame {
    int bytes;
    int samples;
    int rate;
};

// Works the frame length out from the four header bytes alone. FF FB 90 00 is version 1, layer
// III, 128 kbit/s at 44100 Hz: 1152 samples in 144 * 128000 / 44100 = 417 bytes, or 418 with
// padding.
std::optional<Frame> mpegFrame(const uint8_t* p, qsizetype avail) {
    if (avail < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return std::nullopt;
    const int version = (p[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
    const int layer = (p[1] >> 1) & 3;    // 1: III, 2: II, 3: I
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    const int padding = (p[2] >> 1) & 1;
    // Reserved values are refused, and so is bitrate index 0, which states no bitrate to compute a
    // length from.
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return std::nullopt;
    static const int kRates[3] = {44100, 48000, 32000};
    int rate = kRates[rateIndex];
    if (version == 2) rate /= 2;
    if (version == 0) rate /= 4;
    static const int kV1[3][15] = {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // I
                                   {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // II
                                   {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};     // III
    static const int kV2[2][15] = {{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // II, III
                                   {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256}};    // I
    const int kbps = version == 3 ? kV1[3 - layer][bitrateIndex] : kV2[layer == 3 ? 1 : 0][bitrateIndex];
    Frame f{};
    f.rate = rate;
    if (layer == 3) {
        f.samples = 384;
        f.bytes = (12 * kbps * 1000 / rate + padding) * 4;
    } else {
        f.samples = (layer == 1 && version != 3) ? 576 : 1152;
        f.bytes = f.samples / 8 * kbps * 1000 / rate + padding;
    }
    if (f.bytes < 4) return std::nullopt;
    return f;
}

}  // namespace

QByteArray capMpeg(const QByteArray& mp3, double maxSeconds) {
    const auto* p = reinterpret_cast<const uint8_t*>(mp3.constData());
    const qsizetype n = mp3.size();
    qsizetype pos = 0;
    if (n >= 10 && mp3.startsWith("ID3")) {
        // The tag size holds seven bits a byte: 00 00 02 01 is 2 * 128 + 1 = 257, so the audio
        // starts at 267, or ten bytes later when the flag for a footer is set.
        const qsizetype tag = (qsizetype(p[6] & 0x7F) << 21) | (qsizetype(p[7] & 0x7F) << 14) |
                              (qsizetype(p[8] & 0x7F) << 7) | qsizetype(p[9] & 0x7F);
        pos = 10 + tag + ((p[5] & 0x10) ? 10 : 0);
    }
    double seconds = 0;
    while (pos < n) {
        const std::optional<Frame> f = mpegFrame(p + pos, n - pos);
        if (!f) {
            ++pos;  // not a frame here: look on, as the decoder does
            continue;
        }
        seconds += double(f->samples) / f->rate;
        pos += f->bytes;
        // The frame that reaches the limit is kept: at 44100 Hz with 1152 samples a frame, 10
        // seconds keep 383 frames. The last frame may claim more bytes than the file has, hence
        // the min.
        if (seconds >= maxSeconds) return mp3.left(std::min(pos, n));
    }
    return mp3;
}

// Walks the chunks for the byte rate and the data, and returns the input as it is when there is
// nothing to cut or the layout cannot be followed.
QByteArray capWave(const QByteArray& wav, double maxSeconds) {
    auto le = [&](qsizetype at, int n) {
        quint32 v = 0;
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | uint8_t(wav[at + i]);
        return v;
    };
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE") return wav;
    quint32 byteRate = 0, blockAlign = 0;
    qsizetype at = 12;
    while (at + 8 <= wav.size()) {
        const QByteArray id = wav.mid(at, 4);
        const qint64 len = le(at + 4, 4);
        const qsizetype body = at + 8;
        if (id == "fmt " && len >= 16 && body + 16 <= wav.size()) {
            byteRate = le(body + 8, 4);
            blockAlign = le(body + 12, 2);
        } else if (id == "data") {
            if (byteRate == 0 || blockAlign == 0) return wav;
            // The stored length may exceed what the file holds, so the smaller of the two counts.
            const qint64 have = std::min<qint64>(len, wav.size() - body);
            qint64 keep = qint64(maxSeconds * byteRate);
            // Cutting inside a block would leave a partial sample frame at the end.
            keep -= keep % blockAlign;
            if (have <= keep) return wav;
            // The chunks before the data as they are, then the data cut to whole blocks.
            QByteArray out = wav.left(body + keep);
            auto put = [&](qsizetype pos, quint32 v) {
                for (int i = 0; i < 4; ++i) out[pos + i] = char((v >> (8 * i)) & 0xFF);
            };
            // Both stored lengths must follow the cut: that of the data chunk, and that of the
            // RIFF, which leaves out its own first 8 bytes. Chunks after the data are dropped.
            put(at + 4, quint32(keep));
            put(4, quint32(out.size() - 8));
            return out;
        }
        at = body + len + (len & 1);  // chunks are padded to an even length
    }
    return wav;
}

QByteArray capPlayLength(const QByteArray& bytes, double maxSeconds) {
    if (bytes.startsWith("MThd")) return capMidi(bytes, maxSeconds);
    if (bytes.startsWith("RIFF")) {
        if (bytes.mid(8, 4) == "WAVE") return capWave(bytes, maxSeconds);
        // A MIDI file wrapped in RIFF is capped inside.
        if (bytes.mid(8, 4) != "RMID" || bytes.mid(12, 4) != "data" || bytes.size() < 20) return bytes;
        const auto* q = reinterpret_cast<const uint8_t*>(bytes.constData()) + 16;
        // The length of the data chunk, little-endian at bytes 16 to 19; the MIDI file follows at
        // 20, and mid stops at the end of the bytes if the length claims more.
        const qsizetype len = qsizetype(q[0]) | qsizetype(q[1]) << 8 | qsizetype(q[2]) << 16 | qsizetype(q[3]) << 24;
        const QByteArray inner = capMidi(bytes.mid(20, len), maxSeconds);
        if (inner.isEmpty()) return {};
        QByteArray out("RIFF", 4);
        auto le32 = [&](quint32 v) {
            for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
        };
        // The 12 bytes beyond the MIDI data are "RMID", "data" and the data length.
        le32(quint32(inner.size() + 12));
        out.append("RMIDdata", 8);
        le32(quint32(inner.size()));
        out.append(inner);
        return out;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    // An ID3 tag may come before the first frame, so either one marks MPEG audio. Anything else is
    // passed on unchanged.
    if (bytes.startsWith("ID3") || mpegFrame(p, bytes.size())) return capMpeg(bytes, maxSeconds);
    return bytes;
}

}  // namespace sound
