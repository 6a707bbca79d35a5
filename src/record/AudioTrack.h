#pragma once
// The sound of a recording: sounds placed on named channels at sample positions, mixed
// on demand into stereo float at 48 kHz. As on the player, a new sound on a channel cuts
// the one it held there; sounds on different channels overlap.
#include <QString>
#include <memory>
#include <vector>

namespace record {

class AudioTrack {
public:
    using Pcm = std::shared_ptr<const std::vector<float>>;  // interleaved stereo at 48 kHz

    // From atSample on, the channel plays pcm (from its start). Earlier than what is mixed
    // already, it starts at the mixed position.
    void play(const QString& channel, Pcm pcm, qint64 atSample);
    // The channel falls silent at atSample.
    void stop(const QString& channel, qint64 atSample);
    // Where the channel's sound ends (0 when it has none).
    qint64 endOf(const QString& channel) const;
    // Where the last sound ends.
    qint64 lastEnd() const;
    // Whether anything sounds at the position.
    bool soundingAt(qint64 sample) const;

    // Mixes from the mixed position up to `to` (exclusive) and appends the samples to out.
    void mixTo(qint64 to, std::vector<float>& out);
    qint64 mixed() const { return mixed_; }

private:
    struct Voice {
        QString channel;
        Pcm pcm;
        qint64 start = 0, end = 0;
    };
    void cut(const QString& channel, qint64 at);
    std::vector<Voice> voices_;
    qint64 mixed_ = 0;
    qint64 retiredEnd_ = 0;  // where the sounds already mixed and let go ended
};

// 16-bit or float samples of any rate and channel count as interleaved stereo float at
// 48 kHz (mono to both sides). False when the converter cannot be made.
enum class SampleType { S16, F32 };
bool toTrackFormat(const void* samples, int frames, int rate, int channels, SampleType type, std::vector<float>* out);

// A sound file's samples decoded through FFmpeg, in the track's format, at most maxSeconds.
bool decodeFile(const QString& path, double maxSeconds, std::vector<float>* out, QString* error);

}  // namespace record
