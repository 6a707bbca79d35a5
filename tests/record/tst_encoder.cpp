// The encoder as FFmpeg's own tools read its files back: the streams and codecs of each
// container, the frames' colours and the sound where they were given, transparency, and
// files that must not come to be.
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "probe.h"
#include "record/Encoder.h"

using record::Encoder;
using record::EncoderSettings;

namespace {

constexpr int kW = 64, kH = 48, kFps = 10;

QImage solid(QColor c) {
    QImage img(kW, kH, QImage::Format_RGBA8888);
    img.fill(c);
    return img;
}

// A tone from `from` to `to` seconds in `seconds` of sound.
std::vector<float> tone(double seconds, double from, double to) {
    std::vector<float> pcm(size_t(seconds * Encoder::kSampleRate) * Encoder::kChannels, 0.f);
    for (size_t i = 0; i < pcm.size() / Encoder::kChannels; ++i) {
        const double t = double(i) / Encoder::kSampleRate;
        if (t < from || t >= to) continue;
        const float v = float(0.5 * std::sin(2 * M_PI * 440 * t));
        pcm[i * 2] = pcm[i * 2 + 1] = v;
    }
    return pcm;
}

double rms(const std::vector<float>& s, double from, double to) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = size_t(from * 48000); i < size_t(to * 48000) && i < s.size(); ++i, ++n) sum += s[i] * s[i];
    return n ? std::sqrt(sum / n) : -1;
}

bool near(QRgb a, QColor b) {
    return std::abs(qRed(a) - b.red()) < 24 && std::abs(qGreen(a) - b.green()) < 24 && std::abs(qBlue(a) - b.blue()) < 24;
}

}  // namespace

class TstEncoder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (!probe::toolsPresent()) QSKIP("ffmpeg and ffprobe are needed to read the files back");
    }

    // 15 frames at 10 a second: five red, five green, five repeats of green; one second
    // of sound whose tone runs from 0.5 to 0.9 s, padded to the video's 1.5 s.
    void containers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("audio");
        QTest::addRow("mp4 is H.264 and AAC") << "a.mp4" << false << "h264" << "aac";
        QTest::addRow("webm is VP9 and Opus") << "a.webm" << false << "vp9" << "opus";
        QTest::addRow("mov is H.264 and PCM") << "a.mov" << false << "h264" << "pcm_s16le";
        QTest::addRow("mov with alpha is ProRes 4444") << "a.mov" << true << "prores" << "pcm_s16le";
    }
    void containers() {
        QFETCH(QString, name);
        QFETCH(bool, alpha);
        QFETCH(QString, video);
        QFETCH(QString, audio);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        Encoder enc;
        QString error;
        QVERIFY2(enc.open({path, kW, kH, kFps, alpha}, &error), qPrintable(error));
        QVERIFY(!QFile::exists(path));
        QVERIFY(QFile::exists(enc.temporaryPath()));
        for (int i = 0; i < 5; ++i) QVERIFY(enc.addFrame(solid(Qt::red)));
        const std::vector<float> pcm = tone(1.0, 0.5, 0.9);
        QVERIFY(enc.addAudio(pcm.data(), int(pcm.size() / 2)));
        for (int i = 0; i < 5; ++i) QVERIFY(enc.addFrame(solid(Qt::green)));
        for (int i = 0; i < 5; ++i) QVERIFY(enc.repeatFrame());
        const QString tmp = enc.temporaryPath();
        QVERIFY2(enc.finish(&error), qPrintable(error));
        QVERIFY(QFile::exists(path));
        QVERIFY(!QFile::exists(tmp));

        const std::vector<probe::Stream> s = probe::streams(path);
        QCOMPARE(int(s.size()), 2);
        QCOMPARE(s[0].type, QStringLiteral("video"));
        QCOMPARE(s[0].codec, video);
        QCOMPARE(s[1].type, QStringLiteral("audio"));
        QCOMPARE(s[1].codec, audio);
        if (alpha) QVERIFY2(s[0].pixels.startsWith("yuva444p"), qPrintable(s[0].pixels));
        // webm keeps no per-stream duration: its frames and samples say it instead.
        const std::vector<QImage> frames = probe::frames(path, kW, kH);
        QCOMPARE(int(frames.size()), 15);
        QVERIFY(near(frames[2].pixel(10, 10), Qt::red));
        QVERIFY(near(frames[7].pixel(10, 10), Qt::green));
        QVERIFY(near(frames[14].pixel(10, 10), Qt::green));
        const std::vector<float> sound = probe::samples(path);
        QVERIFY2(std::abs(double(sound.size()) / 48000 - 1.5) < 1.0 / kFps, qPrintable(QString::number(sound.size())));
        QVERIFY(rms(sound, 0.05, 0.45) < 0.01);
        QVERIFY(rms(sound, 0.55, 0.85) > 0.2);
        QVERIFY(rms(sound, 0.95, 1.45) < 0.01);
    }

    // Transparent where the picture is, opaque where it is painted.
    void alphaKept() {
        QTemporaryDir dir;
        const QString path = dir.filePath("t.mov");
        Encoder enc;
        QString error;
        QVERIFY2(enc.open({path, kW, kH, kFps, true}, &error), qPrintable(error));
        QImage img(kW, kH, QImage::Format_RGBA8888);
        img.fill(Qt::transparent);
        for (int y = 0; y < kH; ++y)
            for (int x = kW / 2; x < kW; ++x) img.setPixelColor(x, y, QColor(255, 200, 0));
        QVERIFY(enc.addFrame(img));
        QVERIFY(enc.finish(&error));
        const std::vector<QImage> frames = probe::frames(path, kW, kH);
        QCOMPARE(int(frames.size()), 1);
        QCOMPARE(qAlpha(frames[0].pixel(5, 20)), 0);
        QCOMPARE(qAlpha(frames[0].pixel(kW - 5, 20)), 255);
        QVERIFY(near(frames[0].pixel(kW - 5, 20), QColor(255, 200, 0)));
    }

    // What cannot be made is refused at open, and nothing is left in the folder.
    void refusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<QString>("says");
        QTest::addRow("unknown extension") << "a.avi" << kW << false << ".mp4, .webm or .mov";
        QTest::addRow("alpha outside mov") << "a.mp4" << kW << true << "needs a .mov";
        QTest::addRow("odd width for 4:2:0") << "a.mp4" << kW + 1 << false << "even";
        QTest::addRow("missing folder") << "no/such/a.mp4" << kW << false << "cannot write in";
    }
    void refusals() {
        QFETCH(QString, name);
        QFETCH(int, width);
        QFETCH(bool, alpha);
        QFETCH(QString, says);
        QTemporaryDir dir;
        Encoder enc;
        QString error;
        QVERIFY(!enc.open({dir.filePath(name), width, kH, kFps, alpha}, &error));
        QVERIFY2(error.contains(says), qPrintable(error));
        QVERIFY(!enc.addFrame(solid(Qt::red)));
        QVERIFY(!enc.finish(&error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // An encoder stopped or destroyed before finish leaves no file and keeps the one that
    // was there; a finished one replaces it.
    void stoppedLeavesNothing_data() {
        QTest::addColumn<int>("how");  // 0 abort, 1 destroyed, 2 finished
        QTest::addRow("aborted") << 0;
        QTest::addRow("destroyed") << 1;
        QTest::addRow("finished replaces") << 2;
    }
    void stoppedLeavesNothing() {
        QFETCH(int, how);
        QTemporaryDir dir;
        const QString path = dir.filePath("old.mp4");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        {
            Encoder enc;
            QString error;
            QVERIFY(enc.open({path, kW, kH, kFps, false}, &error));
            QVERIFY(enc.addFrame(solid(Qt::blue)));
            if (how == 0) enc.abort();
            if (how == 2) QVERIFY(enc.finish(&error));
        }
        const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QCOMPARE(left, QStringList{"old.mp4"});
        QCOMPARE(QFileInfo(path).size() == 3, how != 2);
    }
};

QTEST_GUILESS_MAIN(TstEncoder)
#include "tst_encoder.moc"
