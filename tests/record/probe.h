/*
 * Runs ffprobe and ffmpeg as child processes and turns what they print into values a test can
 * compare. Each query passes its arguments to one shared runner and parses the bytes that come
 * back as JSON, raw pixels or raw floats. A failed run gives no bytes and so an empty vector;
 * checking for the tools first tells a missing tool from an empty result.
 */
#pragma once
// What FFmpeg's own tools find in a video file: its streams and their lengths, a frame's
// pixels, the sound's samples.
#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <vector>

namespace probe {

inline bool toolsPresent() {
    return !QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
}

// A tool that cannot start, crashes, exits non-zero or runs past 60 seconds gives empty output,
// never a partial one.
inline QByteArray run(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    return p.readAllStandardOutput();
}

struct Stream {
    QString type;  // "video", "audio"
    QString codec;
    QString pixels;  // pix_fmt of a video stream
    double seconds = -1;
    int width = 0, height = 0;
};

inline std::vector<Stream> streams(const QString& file) {
    const QJsonObject o = QJsonDocument::fromJson(run(QStringLiteral("ffprobe"),
                                                      {"-v", "error", "-show_streams", "-of", "json", file}))
                              .object();
    std::vector<Stream> out;
    for (const QJsonValue v : o.value("streams").toArray()) {
        const QJsonObject s = v.toObject();
        // ffprobe writes duration as a JSON string, so it is read as text first; a stream without
        // one gets -1. The order must match the fields of Stream.
        out.push_back({s.value("codec_type").toString(), s.value("codec_name").toString(),
                       s.value("pix_fmt").toString(), s.value("duration").toString("-1").toDouble(),
                       s.value("width").toInt(), s.value("height").toInt()});
    }
    return out;
}

// Every frame decoded, as straight RGBA, w x h each.
inline std::vector<QImage> frames(const QString& file, int w, int h) {
    // passthrough keeps ffmpeg from repeating or dropping frames to even out the rate.
    const QByteArray raw = run(QStringLiteral("ffmpeg"), {"-v", "error", "-i", file, "-f", "rawvideo", "-pix_fmt",
                                                         "rgba", "-vsync", "passthrough", "-"});
    std::vector<QImage> out;
    const qsizetype size = qsizetype(w) * h * 4;
    // w and h must be the video's own size, as nothing is scaled: 64 x 48 takes 12288 bytes a
    // frame. The copy is needed because the QImage only borrows raw, which ends with this
    // function.
    for (qsizetype at = 0; size > 0 && at + size <= raw.size(); at += size)
        out.push_back(QImage(reinterpret_cast<const uchar*>(raw.constData() + at), w, h, QImage::Format_RGBA8888).copy());
    return out;
}

// The sound as mono float at 48 kHz.
inline std::vector<float> samples(const QString& file) {
    const QByteArray raw = run(QStringLiteral("ffmpeg"),
                               {"-v", "error", "-i", file, "-vn", "-f", "f32le", "-ac", "1", "-ar", "48000", "-"});
    std::vector<float> out(size_t(raw.size()) / sizeof(float));
    memcpy(out.data(), raw.constData(), out.size() * sizeof(float));
    return out;
}

}  // namespace probe
