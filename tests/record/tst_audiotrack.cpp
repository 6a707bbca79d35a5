// The recording's sound track: sounds placed on channels at sample positions and mixed in
// pieces of any size, a new sound cutting the one on its channel, others overlapping.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "record/AudioTrack.h"

using record::AudioTrack;

namespace {

// A constant stereo sound of n samples.
AudioTrack::Pcm level(float v, int n) { return std::make_shared<const std::vector<float>>(size_t(n) * 2, v); }

struct Play {
    QString channel;  // empty: a stop of channel "a"
    float value;
    int length, at;
};

}  // namespace

Q_DECLARE_METATYPE(Play)

class TstAudioTrack : public QObject {
    Q_OBJECT

private slots:
    // What 12 samples come to, mixed in pieces of `piece`.
    void mixes_data() {
        QTest::addColumn<QList<Play>>("plays");
        QTest::addColumn<int>("piece");
        QTest::addColumn<QList<float>>("left");  // the left side of samples 0..11
        QTest::addColumn<qint64>("lastEnd");
        const float h = 0.25f;
        QTest::addRow("one sound, silence around it")
            << QList<Play>{{"a", h, 4, 3}} << 12 << QList<float>{0, 0, 0, h, h, h, h, 0, 0, 0, 0, 0} << qint64(7);
        QTest::addRow("two channels overlap and add")
            << QList<Play>{{"a", h, 4, 2}, {"b", h, 4, 4}} << 12 << QList<float>{0, 0, h, h, 2 * h, 2 * h, h, h, 0, 0, 0, 0}
            << qint64(8);
        QTest::addRow("a new sound cuts its channel")
            << QList<Play>{{"a", h, 6, 1}, {"a", 2 * h, 2, 4}} << 12 << QList<float>{0, h, h, h, 2 * h, 2 * h, 0, 0, 0, 0, 0, 0}
            << qint64(6);
        QTest::addRow("a stop silences its channel")
            << QList<Play>{{"a", h, 8, 0}, {"", 0, 0, 3}} << 12 << QList<float>{h, h, h, 0, 0, 0, 0, 0, 0, 0, 0, 0} << qint64(3);
        QTest::addRow("pieces of 5 give the same samples")
            << QList<Play>{{"a", h, 4, 2}, {"b", h, 4, 4}} << 5 << QList<float>{0, 0, h, h, 2 * h, 2 * h, h, h, 0, 0, 0, 0}
            << qint64(8);
        QTest::addRow("a sum over full scale is clipped")
            << QList<Play>{{"a", 0.75f, 3, 0}, {"b", 0.75f, 3, 0}} << 12 << QList<float>{1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}
            << qint64(3);
    }
    void mixes() {
        QFETCH(QList<Play>, plays);
        QFETCH(int, piece);
        QFETCH(QList<float>, left);
        QFETCH(qint64, lastEnd);
        AudioTrack track;
        std::vector<float> out;
        auto mixUntil = [&](qint64 to) {
            while (track.mixed() < to) track.mixTo(std::min<qint64>(to, track.mixed() + piece), out);
        };
        for (const Play& p : plays) {
            mixUntil(p.at);
            if (p.channel.isEmpty()) track.stop("a", p.at);
            else track.play(p.channel, level(p.value, p.length), p.at);
        }
        mixUntil(12);
        QCOMPARE(out.size(), size_t(24));
        for (int i = 0; i < 12; ++i) {
            QVERIFY2(qFuzzyCompare(1 + out[size_t(i) * 2], 1 + left[i]), qPrintable(QString("sample %1: %2").arg(i).arg(out[size_t(i) * 2])));
            QCOMPARE(out[size_t(i) * 2 + 1], out[size_t(i) * 2]);
        }
        QCOMPARE(track.lastEnd(), lastEnd);
        QVERIFY(!track.soundingAt(12));
    }

    // Mono 16-bit at another rate comes out stereo at 48 kHz, as long as it lasted.
    void converts_data() {
        QTest::addColumn<int>("rate");
        QTest::addRow("22050 Hz") << 22050;
        QTest::addRow("48000 Hz") << 48000;
        QTest::addRow("16000 Hz") << 16000;
    }
    void converts() {
        QFETCH(int, rate);
        std::vector<qint16> in(size_t(rate) / 2, 16384);  // half a second at half scale
        std::vector<float> out;
        QVERIFY(record::toTrackFormat(in.data(), int(in.size()), rate, 1, record::SampleType::S16, &out));
        QVERIFY2(std::abs(int(out.size() / 2) - 24000) <= 32, qPrintable(QString::number(out.size() / 2)));
        QVERIFY(std::abs(out[out.size() / 2] - 0.5f) < 0.01f);
        QCOMPARE(out[out.size() / 2 + 1], out[out.size() / 2]);
    }

    // A wave file, mono or stereo at its own rate, decoded at its level on both sides; cut
    // at the longest a sound may last.
    void decodesWave_data() {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("maxSeconds");
        QTest::addColumn<int>("samples");  // per channel at 48 kHz
        QTest::addRow("mono 22050 Hz") << 1 << 22050 << 10.0 << 24000;
        QTest::addRow("stereo 44100 Hz") << 2 << 44100 << 10.0 << 24000;
        QTest::addRow("cut at a tenth of a second") << 1 << 48000 << 0.1 << 4800;
    }
    void decodesWave() {
        QFETCH(int, channels);
        QFETCH(int, rate);
        QFETCH(double, maxSeconds);
        QFETCH(int, samples);
        QTemporaryDir dir;
        const QString path = dir.filePath("half.wav");
        const quint32 frames = quint32(rate / 2), bytes = frames * quint32(channels) * 2;
        QByteArray wav;
        auto u32 = [&](quint32 v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](quint16 v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
        wav += "RIFF";
        u32(36 + bytes);
        wav += "WAVEfmt ";
        u32(16), u16(1), u16(quint16(channels)), u32(quint32(rate)), u32(quint32(rate * channels * 2)),
            u16(quint16(channels * 2)), u16(16);
        wav += "data";
        u32(bytes);
        for (quint32 i = 0; i < frames * quint32(channels); ++i) u16(16384);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(wav) == wav.size());
        f.close();
        std::vector<float> out;
        QString error;
        QVERIFY2(record::decodeFile(path, maxSeconds, &out, &error), qPrintable(error));
        QVERIFY2(std::abs(int(out.size() / 2) - samples) <= 64, qPrintable(QString::number(out.size() / 2)));
        QVERIFY(std::abs(out[out.size() / 2] - 0.5f) < 0.01f);
        QCOMPARE(out[out.size() / 2 + 1], out[out.size() / 2]);
    }
};

QTEST_GUILESS_MAIN(TstAudioTrack)
#include "tst_audiotrack.moc"
