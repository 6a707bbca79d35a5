#pragma once
// What the recording puts in place of the sound device and the speaking engine: each
// sound and each spoken text goes into the recording's sound track at the video's time,
// and a wait for a sound's end is a wait on the recording's clock.
#include <QHash>
#include <QString>
#include <memory>

#include "record/AudioTrack.h"
#include "sound/SpeechEngine.h"
#include "sound/mdlSndAPI.h"

namespace recordrun {

class Session;

class TrackBackend final : public mdlSndAPI::Backend {
public:
    explicit TrackBackend(Session& s) : s_(s) {}
    void close(const QString& alias) override;
    bool open(const QString& alias, const QString& file, mdlSndAPI::DeviceType type) override;
    void stop(const QString& alias) override;
    void play(const QString& alias, bool wait) override;

private:
    Session& s_;
    QHash<QString, record::AudioTrack::Pcm> decoded_;  // by file
    QHash<QString, std::pair<QString, record::AudioTrack::Pcm>> opened_;  // by alias: file, sound
};

// The program's own engine synthesises; the track plays what it made, for as long as it lasts.
class TrackSpeech final : public speech::Engine {
public:
    TrackSpeech(Session& s, std::unique_ptr<speech::Engine> inner) : s_(s), inner_(std::move(inner)) {}
    void speak(const QString& text) override;
    void stop() override;
    int state() override;
    void adjust(const speech::VoiceAsk& ask) override {
        if (inner_) inner_->adjust(ask);
    }
    void setReadingList(const QVector<yomi::Entry>& entries) override;
    void setReadingTable(std::shared_ptr<const speech::ReadingTable> table) override;
    QList<speech::VoiceChoice> voices() override { return inner_ ? inner_->voices() : QList<speech::VoiceChoice>{}; }
    bool useVoice(const QString& name) override { return inner_ && inner_->useVoice(name); }

    // Synthesises ahead, before the run: the engine runs the event loop while it works,
    // and the run's own timer must not act in the middle of an announcement.
    void warm(const QString& text);

    static constexpr const char* kChannel = "speech";

private:
    record::AudioTrack::Pcm synthesise(const QString& text);
    Session& s_;
    std::unique_ptr<speech::Engine> inner_;
    // The engine's own samples, a quarter of the track's format: a route's texts all stay.
    struct Synthesised {
        std::vector<short> pcm;
        int rate = 0;
    };
    QHash<QString, Synthesised> cache_;
    qint64 endsAt_ = 0;
    bool failed_ = false;
    bool synthesising_ = false;  // the engine runs events while it works
};

}  // namespace recordrun
