// dor4 --record on the sample route, read back with FFmpeg's tools: the streams and their
// lengths, the board changing at each logged step and only there, the sound silent until
// the first announcement, the transparent background, the refusals and a stop by signal.
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <csignal>

#include "probe.h"

namespace {

constexpr int kFps = 30;

struct Run {
    int code = -1;
    QString err;
};

// The program in the sample folder (its fare, announcement and timetable files), with a
// settings file of its own that it never writes.
Run record(const QTemporaryDir& dir, const QStringList& args, const QString& in = QStringLiteral(SAMPLE_DIR)) {
    QProcess p;
    p.setWorkingDirectory(in);
    p.start(QStringLiteral(DOR4_EXE), QStringList{"-s", dir.filePath("cfg/dor4.in4")} + args);
    if (!p.waitForFinished(240000)) return {};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
}

std::vector<QJsonObject> events(const QString& file) {
    QFile f(file);
    std::vector<QJsonObject> out;
    if (!f.open(QIODevice::ReadOnly)) return out;
    while (!f.atEnd()) out.push_back(QJsonDocument::fromJson(f.readLine()).object());
    return out;
}

// Selected frames, decoded in the order of their numbers.
std::vector<QImage> framesAt(const QString& file, const std::vector<int>& numbers, int w, int h) {
    QStringList terms;
    for (int n : numbers) terms << QStringLiteral("eq(n\\,%1)").arg(n);
    const QByteArray raw = probe::run("ffmpeg", {"-v", "error", "-i", file, "-vf", "select=" + terms.join(u'+'),
                                                 "-vsync", "passthrough", "-f", "rawvideo", "-pix_fmt", "rgba", "-"});
    std::vector<QImage> out;
    for (qsizetype at = 0; at + qsizetype(w) * h * 4 <= raw.size(); at += qsizetype(w) * h * 4)
        out.push_back(QImage(reinterpret_cast<const uchar*>(raw.constData() + at), w, h, QImage::Format_RGBA8888).copy());
    return out;
}

// Blocks of 4 x 4 pixels whose mean colour moved: a lit segment moves a block's colour
// by far more than the codec's noise, which averages out over a block.
int changed(const QImage& a, const QImage& b) {
    int n = 0;
    for (int by = 0; by + 4 <= a.height(); by += 4)
        for (int bx = 0; bx + 4 <= a.width(); bx += 4) {
            int d[3] = {0, 0, 0};
            for (int y = by; y < by + 4; ++y)
                for (int x = bx; x < bx + 4; ++x) {
                    const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                    d[0] += qRed(p) - qRed(q);
                    d[1] += qGreen(p) - qGreen(q);
                    d[2] += qBlue(p) - qBlue(q);
                }
            if ((std::abs(d[0]) + std::abs(d[1]) + std::abs(d[2])) / 16 > 60) ++n;
        }
    return n;
}

double rms(const std::vector<float>& s, qint64 fromMs, qint64 toMs) {
    double sum = 0;
    qint64 n = 0;
    for (qint64 i = fromMs * 48; i < toMs * 48 && i < qint64(s.size()); ++i, ++n) sum += double(s[size_t(i)]) * s[size_t(i)];
    return n ? std::sqrt(sum / double(n)) : -1;
}

// Lit dots of the とまります lamp: its row fills the lower part of a frame with the stop names
// below the board; lit it is bright yellow, unlit a fifth of that.
int lampLit(const QImage& f) {
    int n = 0;
    for (int y = f.height() * 70 / 100; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x) {
            const QRgb p = f.pixel(x, y);
            n += qRed(p) > 180 && qGreen(p) > 180 && qBlue(p) < 120;
        }
    return n;
}

// Lit dots of the lamp strip right below the board (307 pixels at 100 %): orange-red.
int stripLit(const QImage& f) {
    int n = 0;
    for (int y = 307; y < std::min(f.height(), 307 + 40); ++y)
        for (int x = 0; x < f.width(); ++x) {
            const QRgb p = f.pixel(x, y);
            n += qRed(p) > 200 && qGreen(p) > 50 && qGreen(p) < 150 && qBlue(p) < 110;
        }
    return n;
}

QStringList filesIn(const QString& path) {
    return QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

class TstRecording : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void initTestCase() {
        if (!probe::toolsPresent()) QSKIP("ffmpeg and ffprobe are needed to read the recordings back");
    }

    // The sample's first trip with every long wait cut to 2 s, at its design size (half
    // size blurs a lit segment into the codec's own noise).
    void wholeTrip() {
        const QString out = dir_.filePath("trip.mp4");
        const Run r = record(dir_, {"--record", out, "--route", "1", "--trip", "1便", "--gap", "2"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.err.contains("shortened to 2 s"), qPrintable(r.err));
        const std::vector<probe::Stream> s = probe::streams(out);
        QCOMPARE(int(s.size()), 2);
        QCOMPARE(s[0].type, QStringLiteral("video"));
        QCOMPARE(s[1].type, QStringLiteral("audio"));
        QVERIFY2(std::abs(s[0].seconds - s[1].seconds) <= 1.0 / kFps, qPrintable(QString("%1 %2").arg(s[0].seconds).arg(s[1].seconds)));
        const int w = s[0].width, h = s[0].height;
        QCOMPARE(w, 738);  // 737 x 307, made even
        QCOMPARE(h, 308);

        const std::vector<QJsonObject> ev = events(out + ".events.jsonl");
        std::vector<int> steps;
        qint64 firstSpeak = -1, endT = -1;
        for (const QJsonObject& e : ev) {
            const QString name = e.value("event").toString();
            if (name == "step") steps.push_back(e.value("frame").toInt());
            if (name == "speak" && firstSpeak < 0) firstSpeak = e.value("t").toInteger();
            if (name == "end") endT = e.value("t").toInteger();
        }
        QCOMPARE(int(steps.size()), 19);  // 20 stops: one step to each after the first
        QVERIFY(endT > 0 && s[0].seconds * 1000 > endT);
        // The video has the trip's length less the waits: each of 19 legs lasts its talk and 2 s.
        QVERIFY2(s[0].seconds < 300, qPrintable(QString::number(s[0].seconds)));

        // Around each step: the frame before and the first frame after differ; the frames
        // from one step to the frame before the next do not.
        std::vector<int> wanted;
        for (size_t i = 0; i < steps.size(); ++i) {
            wanted.push_back(steps[i] - 1);
            wanted.push_back(steps[i]);
            if (i + 1 < steps.size() && steps[i + 1] - 1 > steps[i]) wanted.push_back(steps[i + 1] - 1);
        }
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
        const std::vector<QImage> frames = framesAt(out, wanted, w, h);
        QCOMPARE(frames.size(), wanted.size());
        auto frame = [&](int n) { return frames[size_t(std::find(wanted.begin(), wanted.end(), n) - wanted.begin())]; };
        for (size_t i = 0; i < steps.size(); ++i) {
            // A fare of three digits lights some tens of blocks.
            const int atStep = changed(frame(steps[i] - 1), frame(steps[i]));
            QVERIFY2(atStep > 10, qPrintable(QString("step at frame %1: %2 blocks").arg(steps[i]).arg(atStep)));
            if (i + 1 < steps.size()) {
                const int between = changed(frame(steps[i]), frame(steps[i + 1] - 1));
                QVERIFY2(between == 0, qPrintable(QString("frames %1 to %2: %3 blocks").arg(steps[i]).arg(steps[i + 1] - 1).arg(between)));
            }
        }

        const std::vector<float> sound = probe::samples(out);
        QVERIFY(firstSpeak > 100);
        QVERIFY2(rms(sound, 0, firstSpeak - 1000 / kFps) < 1e-3, qPrintable(QString::number(rms(sound, 0, firstSpeak))));
        QVERIFY(rms(sound, firstSpeak, firstSpeak + 1000) > 0.01);
    }

    // From the second last stop, transparent outside the elements.
    void alpha() {
        const QString out = dir_.filePath("alpha.mov");
        const Run r = record(dir_, {"--record", out, "--route", "1", "--trip", "1便", "--section", "19", "--gap", "1",
                                    "--size", "50", "--alpha"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const std::vector<probe::Stream> s = probe::streams(out);
        QCOMPARE(int(s.size()), 2);
        QCOMPARE(s[0].codec, QStringLiteral("prores"));
        const std::vector<QImage> f = framesAt(out, {10}, s[0].width, s[0].height);
        QCOMPARE(int(f.size()), 1);
        int clear = 0, solid = 0;
        for (int y = 0; y < f[0].height(); ++y)
            for (int x = 0; x < f[0].width(); ++x) {
                const int a = qAlpha(f[0].pixel(x, y));
                clear += a == 0;
                solid += a == 255;
            }
        const int all = f[0].width() * f[0].height();
        QVERIFY2(clear > all / 10 && solid > all / 10, qPrintable(QString("%1 clear, %2 solid of %3").arg(clear).arg(solid).arg(all)));
    }

    // Passengers at 100 % with a fixed draw, from stop 15: a request before every stop, its
    // chime and words in the sound, the lamp (in the stop names and as the strip below the
    // board) lit from the request to the next step.
    void passengerRequests() {
        const QString out = dir_.filePath("requests.mp4");
        const Run r = record(dir_, {"--record", out, "--route", "1", "--trip", "1便", "--section", "15", "--gap", "1",
                                    "--with", "stopname,lamp", "--passengers", "100", "--seed", "7"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const std::vector<QJsonObject> ev = events(out + ".events.jsonl");
        struct Lit {
            int on = -1, off = -1;
            qint64 t = -1;
            QString why;
        };
        std::vector<Lit> lit;
        std::vector<int> steps;
        std::vector<std::pair<qint64, qint64>> sounding;  // from, to (ms) of every sound but the chimes
        std::vector<qint64> chimes, words;
        for (const QJsonObject& e : ev) {
            const QString name = e.value("event").toString();
            const int frame = e.value("frame").toInt();
            const qint64 t = e.value("t").toInteger();
            if (name == "step") steps.push_back(frame);
            if (name == "request" && e.value("on").toBool()) {
                QCOMPARE(e.value("by").toString(), QStringLiteral("passenger"));
                lit.push_back({frame, -1, t, {}});
            } else if (name == "request") {
                QVERIFY(!lit.empty() && lit.back().off < 0);
                lit.back().off = frame;
                lit.back().why = e.value("why").toString();
            }
            if (name == "sound" && e.value("channel").toString() == "S4") chimes.push_back(t);
            else if (name == "sound" || name == "speak") sounding.push_back({t, t + e.value("ms").toInteger()});
            if (name == "speak" && e.value("text").toString() == QStringLiteral("次、止まります。")) words.push_back(t);
        }
        // Stops 16 to 20 each get one; none is kept past its stop.
        QCOMPARE(int(lit.size()), 5);
        QCOMPARE(int(chimes.size()), 5);
        QCOMPARE(int(words.size()), 5);
        for (size_t i = 0; i < lit.size(); ++i) {
            QCOMPARE(chimes[i], lit[i].t);
            QVERIFY2(words[i] > lit[i].t && words[i] <= lit[i].t + 3000, qPrintable(QString::number(words[i] - lit[i].t)));
            QVERIFY(lit[i].off > lit[i].on);
            if (i + 1 < lit.size()) {
                QCOMPARE(lit[i].why, QStringLiteral("step"));
                QVERIFY2(std::find(steps.begin(), steps.end(), lit[i].off) != steps.end(), qPrintable(QString::number(lit[i].off)));
            } else {
                QCOMPARE(lit[i].why, QStringLiteral("end"));  // at the terminus
            }
        }

        const std::vector<probe::Stream> s = probe::streams(out);
        QCOMPARE(int(s.size()), 2);
        std::vector<int> wanted;
        for (const Lit& l : lit)
            for (int n : {l.on - 1, l.on, (l.on + l.off) / 2, l.off - 1, l.off}) wanted.push_back(n);
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
        const std::vector<QImage> frames = framesAt(out, wanted, s[0].width, s[0].height);
        QCOMPARE(frames.size(), wanted.size());
        auto frame = [&](int n) { return frames[size_t(std::find(wanted.begin(), wanted.end(), n) - wanted.begin())]; };
        auto dots = [&](int n) { return lampLit(frame(n)); };
        auto strip = [&](int n) { return stripLit(frame(n)); };
        for (const Lit& l : lit) {
            const QString at = QString("request from frame %1 to %2: ").arg(l.on).arg(l.off);
            const int before = dots(l.on - 1), on = dots(l.on), mid = dots((l.on + l.off) / 2), last = dots(l.off - 1),
                      after = dots(l.off);
            QVERIFY2(on > 100 && mid > 100 && last > 100, qPrintable(at + QString("lit %1 %2 %3").arg(on).arg(mid).arg(last)));
            QVERIFY2(before < on / 20 && after < on / 20, qPrintable(at + QString("unlit %1 %2").arg(before).arg(after)));
            const int sOn = strip(l.on), sMid = strip((l.on + l.off) / 2), sLast = strip(l.off - 1);
            QVERIFY2(sOn > 200 && sMid > 200 && sLast > 200, qPrintable(at + QString("strip lit %1 %2 %3").arg(sOn).arg(sMid).arg(sLast)));
            QVERIFY2(strip(l.on - 1) < sOn / 20 && strip(l.off) < sOn / 20,
                     qPrintable(at + QString("strip unlit %1 %2").arg(strip(l.on - 1)).arg(strip(l.off))));
        }

        // The chime sounds at the request; where nothing else sounded just before, it was quiet.
        const std::vector<float> sound = probe::samples(out);
        int quietBefore = 0;
        for (const Lit& l : lit) {
            QVERIFY2(rms(sound, l.t, l.t + 300) > 0.01, qPrintable(QString::number(rms(sound, l.t, l.t + 300))));
            const bool other = std::any_of(sounding.begin(), sounding.end(),
                                           [&](const auto& f) { return f.first < l.t && f.second > l.t - 400; });
            if (other) continue;
            ++quietBefore;
            QVERIFY2(rms(sound, l.t - 300, l.t - 1000 / kFps) < 1e-3, qPrintable(QString::number(rms(sound, l.t - 300, l.t))));
        }
        QVERIFY(quietBefore > 0);
    }

    void refusals_data() {
        // The sample route with its weekday trips on a weekday calendar.
        const QString cal = dir_.filePath("calendar");
        QDir().mkpath(cal);
        for (const char* f : {"1.hy3", "1tp.csv"}) QFile::copy(QStringLiteral(SAMPLE_DIR "/") + f, cal + u'/' + f);
        QFile sample(QStringLiteral(SAMPLE_DIR "/1dia.csv")), dia(cal + "/1dia.csv");
        QVERIFY(sample.open(QIODevice::ReadOnly) && dia.open(QIODevice::WriteOnly));
        dia.write(sample.readLine());
        dia.write("#運行日,,平日,平日,平日,平日,平日,平日,平日,平日\n");
        dia.write(sample.readAll());
        dia.write("#運行日定義,平日,平日,2026-04-01,2027-03-31,月火水木金\n");
        dia.close();

        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("in");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        const QString out = dir_.filePath("refused/r.mp4");
        QTest::addRow("no such trip") << QStringList{"--record", out, "--route", "1", "--trip", "99便"} << QStringLiteral(SAMPLE_DIR) << 1 << "has no trip '99便'";
        QTest::addRow("route without a fare file") << QStringList{"--record", out, "--route", "9", "--trip", "1便"} << QStringLiteral(SAMPLE_DIR) << 1 << "has no fare file";
        QTest::addRow("folder that cannot be written") << QStringList{"--record", dir_.filePath("refused/no/such/r.mp4"), "--route", "1", "--trip", "1便"} << QStringLiteral(SAMPLE_DIR) << 1 << "cannot write in the folder";
        QTest::addRow("existing file without --force") << QStringList{"--record", dir_.filePath("refused/old.mp4"), "--route", "1", "--trip", "1便"} << QStringLiteral(SAMPLE_DIR) << 1 << "give --force";
        QTest::addRow("unknown container") << QStringList{"--record", dir_.filePath("refused/r.avi"), "--route", "1", "--trip", "1便"} << QStringLiteral(SAMPLE_DIR) << 1 << ".mp4, .webm or .mov";
        QTest::addRow("alpha outside mov") << QStringList{"--record", out, "--route", "1", "--trip", "1便", "--alpha"} << QStringLiteral(SAMPLE_DIR) << 1 << "needs a .mov";
        QTest::addRow("stop the trip does not leave") << QStringList{"--record", out, "--route", "1", "--trip", "1便", "--section", "20"} << QStringLiteral(SAMPLE_DIR) << 1 << "does not leave stop 20";
        QTest::addRow("date without service") << QStringList{"--record", out, "--route", "1", "--trip", "1便", "--date", "2027-01-03"} << cal << 1 << "does not run on 2027-01-03; it runs next on 2027-01-04";
        QTest::addRow("date past the calendar") << QStringList{"--record", out, "--route", "1", "--trip", "2便", "--date", "2027-06-01"} << cal << 1 << "2便 (平日) does not run on 2027-06-01";
        QTest::addRow("no trip given") << QStringList{"--record", out, "--route", "1"} << QStringLiteral(SAMPLE_DIR) << 2 << "needs '--trip'";
        QTest::addRow("unknown extra") << QStringList{"--record", out, "--route", "1", "--trip", "1便", "--with", "stopname,clock"} << QStringLiteral(SAMPLE_DIR) << 2 << "knows only 'stopname' and 'lamp', not 'clock'";
        QTest::addRow("passengers over a hundred percent") << QStringList{"--record", out, "--route", "1", "--trip", "1便", "--passengers", "101"} << QStringLiteral(SAMPLE_DIR) << 2 << "needs a percentage from 0 to 100";
        QTest::addRow("seed not a number") << QStringList{"--record", out, "--route", "1", "--trip", "1便", "--seed", "-3"} << QStringLiteral(SAMPLE_DIR) << 2 << "needs an unsigned number";
        QTest::addRow("frame rate") << QStringList{"--record", out, "--route", "1", "--trip", "1便", "--fps", "25"} << QStringLiteral(SAMPLE_DIR) << 2 << "needs 30 or 60";
    }
    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(QString, in);
        QFETCH(int, code);
        QFETCH(QString, says);
        QVERIFY(QDir().mkpath(dir_.filePath("refused")));
        QFile old(dir_.filePath("refused/old.mp4"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        const Run r = record(dir_, args, in);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
        QCOMPARE(filesIn(dir_.filePath("refused")), QStringList{"old.mp4"});
        QCOMPARE(old.size(), 3);
    }

    // A signal in the middle leaves neither the file nor its temporary.
    void stoppedBySignal() {
        QVERIFY(QDir().mkpath(dir_.filePath("stopped")));
        QProcess p;
        p.setWorkingDirectory(QStringLiteral(SAMPLE_DIR));
        p.start(QStringLiteral(DOR4_EXE), {"-s", dir_.filePath("cfg/dor4.in4"), "--record", dir_.filePath("stopped/s.mp4"),
                                           "--route", "1", "--trip", "1便", "--size", "50"});
        QVERIFY(p.waitForStarted());
        QByteArray err;
        // The progress lines say the frames are under way.
        for (int i = 0; i < 600 && !err.contains("recording 10%"); ++i) {
            p.waitForReadyRead(100);
            err += p.readAllStandardError();
        }
        QVERIFY2(err.contains("recording 10%"), err.constData());
        ::kill(pid_t(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 1);
        QCOMPARE(filesIn(dir_.filePath("stopped")), QStringList());
    }
};

QTEST_GUILESS_MAIN(TstRecording)
#include "tst_recording.moc"
