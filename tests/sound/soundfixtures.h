#pragma once
// Small sound files made by the tests, and a look at what the mixer wrote out.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStandardPaths>
#include <QVector>
#include <cmath>
#include <cstdlib>

#include "sound/mixer.h"

namespace soundfx {

inline void put16(QByteArray& b, quint16 v) {
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}
inline void put32(QByteArray& b, quint32 v) {
    for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}

// A mono 16-bit sine wave file.
inline QByteArray sineWav(double seconds, double freq, int amplitude = 8000, int rate = 44100) {
    const int n = int(seconds * rate);
    QByteArray b;
    b.append("RIFF", 4);
    put32(b, 36 + quint32(n) * 2);
    b.append("WAVEfmt ", 8);
    put32(b, 16);
    put16(b, 1);
    put16(b, 1);
    put32(b, quint32(rate));
    put32(b, quint32(rate) * 2);
    put16(b, 2);
    put16(b, 16);
    b.append("data", 4);
    put32(b, quint32(n) * 2);
    for (int i = 0; i < n; ++i)
        put16(b, quint16(qint16(std::lround(amplitude * std::sin(2 * M_PI * freq * i / rate)))));
    return b;
}

// A one-track MIDI file: `notes` quarter notes at 120 beats a minute (0.5 s each) on a piano.
inline QByteArray simpleMidi(int notes = 2) {
    QByteArray track;
    auto ev = [&](std::initializer_list<int> bytes) {
        for (int v : bytes) track.append(char(v));
    };
    ev({0x00, 0xC0, 0x00});  // program: acoustic grand piano
    for (int i = 0; i < notes; ++i) {
        const int key = 60 + 4 * i;
        ev({0x00, 0x90, key, 100});
        ev({0x60, 0x80, key, 0});  // 96 ticks later
    }
    ev({0x00, 0xFF, 0x2F, 0x00});
    QByteArray b("MThd", 4);
    auto be32 = [&](quint32 v) {
        for (int i = 3; i >= 0; --i) b.append(char((v >> (8 * i)) & 0xFF));
    };
    be32(6);
    b.append(char(0)).append(char(0));   // format 0
    b.append(char(0)).append(char(1));   // one track
    b.append(char(0)).append(char(96));  // ticks per quarter note
    b.append("MTrk", 4);
    be32(quint32(track.size()));
    b.append(track);
    return b;
}

// Encodes a wave file to MP3 with Debian's lame; false when lame is not there.
inline bool makeMp3(const QString& wavPath, const QString& mp3Path) {
    if (QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty()) return false;
    QProcess p;
    p.start(QStringLiteral("lame"),
            {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("64"), wavPath, mp3Path});
    return p.waitForFinished(20000) && p.exitCode() == 0 && QFile::exists(mp3Path);
}

// The mixed output as 16-bit stereo frames; level per 10 ms window (peak of both sides).
struct Output {
    QVector<int> peaks;  // one per 10 ms
    static constexpr int kWindowMs = 10;

    static Output fromRaw(const QByteArray& raw, int rate = sound::mixer::kDeviceRate) {
        Output o;
        const auto* s = reinterpret_cast<const qint16*>(raw.constData());
        const qsizetype frames = raw.size() / 4;
        const int win = rate * kWindowMs / 1000;
        for (qsizetype f = 0; f < frames; f += win) {
            int peak = 0;
            for (qsizetype i = f; i < std::min(frames, f + win); ++i)
                peak = std::max({peak, std::abs(int(s[2 * i])), std::abs(int(s[2 * i + 1]))});
            o.peaks.append(peak);
        }
        return o;
    }
    int maxPeak() const {
        int m = 0;
        for (int p : peaks) m = std::max(m, p);
        return m;
    }
    // Milliseconds of windows louder than the threshold.
    int loudMs(int threshold = 200) const {
        int n = 0;
        for (int p : peaks) n += p > threshold;
        return n * kWindowMs;
    }
    // Milliseconds from the first to the last loud window.
    int spanMs(int threshold = 200) const {
        int first = -1, last = -1;
        for (int i = 0; i < peaks.size(); ++i)
            if (peaks[i] > threshold) {
                if (first < 0) first = i;
                last = i;
            }
        return first < 0 ? 0 : (last - first + 1) * kWindowMs;
    }
};

// The pitch of a tone in the mixed output (16-bit stereo at rate), from the rising zero
// crossings of its left side between the first and the last loud sample; and how long that
// stretch lasts in *ms.
inline double toneHz(const QByteArray& raw, int rate, int* ms) {
    const auto* s = reinterpret_cast<const qint16*>(raw.constData());
    const qsizetype frames = raw.size() / 4;
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < frames; ++i)
        if (std::abs(int(s[2 * i])) > 1000) {
            if (first < 0) first = i;
            last = i;
        }
    *ms = first < 0 ? 0 : int((last - first + 1) * 1000 / rate);
    if (first < 0) return 0;
    int rising = 0;
    qsizetype firstRise = -1, lastRise = -1;
    for (qsizetype i = first + 1; i <= last; ++i)
        if (s[2 * (i - 1)] < 0 && s[2 * i] >= 0) {
            if (firstRise < 0) firstRise = i;
            lastRise = i;
            ++rising;
        }
    return rising < 2 ? 0 : (rising - 1) * double(rate) / double(lastRise - firstRise);
}

}  // namespace soundfx
