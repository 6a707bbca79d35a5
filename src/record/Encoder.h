#pragma once
// A video file from frames and sound: RGBA pictures at a fixed rate and stereo float
// samples at 48 kHz, encoded and muxed through FFmpeg's libraries as they come (nothing is
// kept but the codecs' own buffers). The file is written to a temporary beside its name
// and takes the name only when finish() succeeds; anything else leaves no file.
#include <QImage>
#include <QString>
#include <memory>
#include <optional>

namespace record {

enum class Container { Mp4, Webm, Mov };

// The container a file name asks for, by its extension (.mp4, .webm, .mov); none for others.
std::optional<Container> containerFor(const QString& path);

struct EncoderSettings {
    QString path;  // the file made at finish()
    int width = 0, height = 0;
    int fps = 30;
    bool alpha = false;  // .mov only: ProRes 4444 with its alpha plane
};

class Encoder {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    Encoder();
    ~Encoder();  // without finish(): the temporary is removed
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // Opens the codecs and the temporary file. False with *error when the container and
    // options do not go together, a codec is missing or the folder cannot be written.
    bool open(const EncoderSettings& settings, QString* error);

    // The next frame; the picture is scaled to the frame size if it differs.
    bool addFrame(const QImage& picture);
    // The last frame again (nothing to convert).
    bool repeatFrame();
    // Interleaved stereo samples that follow the ones given so far.
    bool addAudio(const float* interleaved, int frames);

    // Pads or cuts the sound to the video's length, flushes the codecs, writes the trailer
    // and renames the temporary to the path. False with *error otherwise (no file left).
    bool finish(QString* error);
    // Stops without a file.
    void abort();

    qint64 frames() const;
    qint64 audioSamples() const;  // per channel, as given
    QString temporaryPath() const;
    QString lastError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace record
