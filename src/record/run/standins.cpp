/*
 * Sounds and spoken texts become entries on the session's track, placed at its current sample
 * position, so nothing here plays in real time. TrackBackend decodes a file on open and places it
 * on play; TrackSpeech has the inner engine render a text first. Both keep their results for
 * reuse. Whether speech is still running is worked out by comparing the session's clock with the
 * end that speak() stored.
 */
#include "record/run/standins.h"

#include <QFileInfo>
#include <QJsonObject>

#include "platform/appinfo.h"
#include "platform/limits.h"
#include "record/run/Session.h"

namespace recordrun {

namespace {
QString suffixOf(const QString& alias) { return alias.mid(appinfo::modelName().size()); }
// Two floats make one sample position, so 2 * kRate floats give 1000 ms; a null sound counts as 0.
qint64 msOf(const record::AudioTrack::Pcm& p) { return p ? qint64(p->size() / 2) * 1000 / Session::kRate : 0; }
}  // namespace

void TrackBackend::close(const QString& alias) {
    s_.track().stop(alias, s_.nowSamples());
    opened_.remove(alias);
}

bool TrackBackend::open(const QString& alias, const QString& file, mdlSndAPI::DeviceType) {
    auto it = decoded_.find(file);
    if (it == decoded_.end()) {
        auto pcm = std::make_shared<std::vector<float>>();
        QString error;
        // A file that fails to decode is kept as an empty sound: the open still succeeds, later
        // opens neither decode nor log again, and a waiting play advances by 0.
        if (!record::decodeFile(file, limits::kMaxSoundSeconds, pcm.get(), &error)) {
            s_.log(error + QStringLiteral(": played as silence"));
            pcm->clear();
        }
        it = decoded_.insert(file, std::move(pcm));
    }
    opened_.insert(alias, {file, *it});
    return true;
}

void TrackBackend::stop(const QString& alias) { s_.track().stop(alias, s_.nowSamples()); }

void TrackBackend::play(const QString& alias, bool wait) {
    const auto it = opened_.constFind(alias);
    if (it == opened_.constEnd()) return;
    const record::AudioTrack::Pcm pcm = it->second;
    // Placed before advanceTo() below moves the clock, or the sound would start where it should
    // end.
    s_.track().play(alias, pcm, s_.nowSamples());
    s_.event(QStringLiteral("sound"), {{"channel", suffixOf(alias)},
                                       {"file", QFileInfo(it->first).fileName()},
                                       {"ms", msOf(pcm)},
                                       {"wait", wait}});
    if (wait && pcm) s_.advanceTo(s_.nowSamples() + qint64(pcm->size() / 2));
}

// Null means no engine, blank text or a failed step. Failures are not cached, so the next call
// tries again.
record::AudioTrack::Pcm TrackSpeech::synthesise(const QString& text) {
    auto it = cache_.find(text);
    if (it == cache_.end()) {
        if (!inner_ || text.trimmed().isEmpty()) return {};
        Synthesised made;
        // Events that run inside render() may ask state(), which must say 1 although endsAt_ is
        // not set yet.
        synthesising_ = true;
        const bool ok = inner_->render(text, &made.pcm, &made.rate, nullptr);
        synthesising_ = false;
        if (!ok) return {};
        it = cache_.insert(text, std::move(made));
    }
    auto out = std::make_shared<std::vector<float>>();
    if (!record::toTrackFormat(it->pcm.data(), int(it->pcm.size()), it->rate, 1, record::SampleType::S16, out.get()))
        return {};
    return out;
}

void TrackSpeech::warm(const QString& text) { synthesise(text); }

void TrackSpeech::speak(const QString& text) {
    s_.track().stop(QLatin1String(kChannel), s_.nowSamples());
    failed_ = false;
    const record::AudioTrack::Pcm pcm = synthesise(text);
    if (!pcm) {
        failed_ = true;
        s_.log(QStringLiteral("could not synthesise \"%1\"").arg(text));
        return;
    }
    s_.track().play(QLatin1String(kChannel), pcm, s_.nowSamples());
    endsAt_ = s_.nowSamples() + qint64(pcm->size() / 2);
    s_.event(QStringLiteral("speak"), {{"text", text}, {"ms", msOf(pcm)}});
}

void TrackSpeech::stop() {
    // Speech that has already ended leaves the track alone.
    if (endsAt_ > s_.nowSamples()) {
        s_.track().stop(QLatin1String(kChannel), s_.nowSamples());
        endsAt_ = s_.nowSamples();
    }
}

int TrackSpeech::state() {
    if (synthesising_) return 1;
    if (failed_) return -1;
    return s_.nowSamples() < endsAt_ ? 1 : 0;
}

void TrackSpeech::setReadingList(const QVector<yomi::Entry>& entries) {
    // The cached samples were made with the old readings, so texts must be warmed after this call
    // to be of use.
    cache_.clear();
    if (inner_) inner_->setReadingList(entries);
}

void TrackSpeech::setReadingTable(std::shared_ptr<const speech::ReadingTable> table) {
    cache_.clear();
    if (inner_) inner_->setReadingTable(std::move(table));
}

}  // namespace recordrun
