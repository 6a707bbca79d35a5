#pragma once
// One recording: the program's windows made off screen, the route set, the timetable run
// driven by a clock of the recording's own, every frame and every sound into the encoder.
// Time is the video's, counted in samples at 48 kHz; the run's clock is the video's plus
// what the shortened waits left out.
#include <QJsonObject>
#include <QObject>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "formats/DiaFile.h"
#include "record/AudioTrack.h"
#include "record/Encoder.h"
#include "record/run/RecordOptions.h"

class DiaRun;
class Passengers;

namespace recordrun {
class TrackSpeech;
}

namespace recordrun {

class Session : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kRate = record::Encoder::kSampleRate;
    static constexpr int kLeadInMs = 2000;  // the board before the first departure
    static constexpr int kTailMs = 1500;    // the board after the last sound

    explicit Session(Options options);
    ~Session() override;

    // Before the windows: what the command line alone can refuse.
    bool check(QString* error) const;
    // The windows, the route and the trip; false with *error when the run cannot be made.
    bool prepare(QString* error);
    // The recording to its end; false with *error (no file left) otherwise.
    bool run(QString* error);

    // Asked from a signal handler: the recording stops at the next frame.
    static void cancel();
    static bool cancelled();

    // Percent of the trip done, as it changes.
    std::function<void(int percent)> onProgress;
    // Lines for the log (the waits shortened, sounds that could not be read).
    std::function<void(const QString& line)> onLog;

    // For the sound and speech stand-ins.
    qint64 nowSamples() const { return now_; }
    record::AudioTrack& track() { return track_; }
    void advanceTo(qint64 sample);
    void event(const QString& name, QJsonObject fields);
    void log(const QString& line);

    qint64 framesWritten() const { return frames_; }
    // What the program said in message boxes while it was made ready.
    QStringList messages;

private:
    qint64 frameAt(qint64 k) const { return k * kRate / options_.fps; }
    qint64 runClockMs() const { return (now_ + skipped_) * 1000 / kRate; }
    // The next moment something is due (the run, a passenger, the request's words) in
    // video samples; -1 for none.
    qint64 nextWake() const;
    void setUpRequests();
    void serviceRequests();
    void service();
    void emitFrame();
    QImage compose();
    void shortenWait();
    bool findTrip(QString* error);
    bool writeEvents(QString* error);
    void progress();

    Options options_;
    struct StandIns;
    std::unique_ptr<StandIns> standIns_;
    QTemporaryDir sideFiles_;
    std::unique_ptr<DiaRun> run_;
    std::unique_ptr<Passengers> passengers_;
    qint64 sayAt_ = -1;  // the stop request's words, once its chime has sounded
    TrackSpeech* speech_ = nullptr;  // the engine the announcements made
    dia::Timetable table_;
    int trip_ = -1;
    int startSeconds_ = 0;
    record::Encoder encoder_;
    record::AudioTrack track_;
    std::vector<float> mixBuffer_;
    std::vector<QJsonObject> events_;
    QSize frameSize_;
    qint64 now_ = 0;      // video time
    qint64 skipped_ = 0;  // run time left out by shortened waits
    qint64 frames_ = 0;
    qint64 lastActivity_ = 0;
    std::unique_ptr<QObject> watch_;
    bool dirty_ = true;
    bool rendering_ = false;
    qint64 tailEnd_ = -1;
    QString failure_;
    bool ended_ = false;
    int shortened_ = 0;
    int lastPercent_ = -1;
};

}  // namespace recordrun
