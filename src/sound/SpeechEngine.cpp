/*
 * Turns announcement text into samples and plays them on the mixer's "speech" channel.
 * EspeakEngine reads the text as katakana through Yomi and synthesises it with the espeak-ng
 * library inside the call; JTalkEngine starts a jtalk::Synthesis job, returns, and plays the
 * result when the event loop delivers it, keeping a small cache of finished speech. JTalkEngine
 * also owns an EspeakEngine, created when first needed, and hands calls to it while an espeak-ng
 * voice is chosen. The espeak-ng voice, its parameters and the sample target are process-wide
 * state that the engines share with the free functions at the end. createEngine() chooses the
 * engine, and create() goes through a replaceable factory first.
 */
#include "sound/SpeechEngine.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/appinfo.h"
#include "platform/limits.h"
#include "platform/mappedpages.h"
#include "platform/paths.h"
#include "platform/settingsplace.h"
#include "reading/kanaphonemes.h"
#include "reading/readingtable.h"
#include "reading/yomi.h"
#include "sound/espeaklib.h"
#include "sound/mixer.h"

namespace speech {

namespace {

const QString kSample = QStringLiteral("次は、中央3丁目です。お降りの方は、お知らせください。");

// espeak-ng may be initialised once a process only (a second initialise after a
// terminate hangs), so it stays initialised until the program ends.
int espeakRate() {
    // A function-local static runs the initialisation on the first call and keeps its result,
    // failure included, so callers test for a rate above 0 and no retry takes place.
    static const int rate = espeakLib().initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    return rate;
}

// Where collect() appends. It is the caller's vector, set just around the synth call in
// synthesizeKana() and null otherwise, which makes collect() drop the samples.
std::vector<short>* g_target = nullptr;
std::size_t g_maxSamples = 0;

// Returning 1 ends the synthesis: one announcement is never longer than the cap.
int collect(short* wav, int count, espeak_EVENT*) {
    // espeak-ng also calls back with a null wav to mark the end, so the pointer is tested before
    // it is used.
    if (g_target && wav && count > 0) g_target->insert(g_target->end(), wav, wav + count);
    // Tested after appending, so the result can run past the cap by part of one block.
    return g_target && g_target->size() >= g_maxSamples ? 1 : 0;
}

// At most the longest announcement, cut between characters.
QString capText(const QString& text) {
    if (text.size() <= limits::kMaxSpeechChars) return text;
    qsizetype n = limits::kMaxSpeechChars;
    // A pair of surrogates is one character: when the cut would fall between its halves, the first
    // half goes too and the text is one unit shorter than the cap.
    if (text[n - 1].isHighSurrogate()) --n;
    return text.left(n);
}

// Changes the voice for the whole process, not for one engine; whoever only tries a voice has to
// select the wanted one again.
bool selectVoice(const QString& name) {
    const QByteArray n = name.toUtf8();
    return espeakLib().setVoiceByName(n.constData()) == EE_OK;
}

// The level and ending every announcement is played with; volume 100 is the usual level.
std::vector<short> finished(const std::vector<short>& pcm, int rate, int volume) {
    return jtalk::assemble({pcm}, rate, volume / 100.0);
}

// Plays finished speech on the engine's own channel: speech overlaps a pre-announcement sound.
bool playPcm(int channel, const std::vector<short>& pcm, int rate) {
    // Counts as success and returns before the rate is looked at, so a rate of 0 does no harm
    // here; what the channel holds is left as it was.
    if (pcm.empty()) return true;  // nothing audible to say
    if (!sound::mixer::ensureOpen()) return false;
    Mix_Chunk* chunk = sound::mixer::chunkFromPcm(pcm.data(), int(pcm.size()), rate);
    if (!chunk) return false;
    sound::mixer::setChunk(channel, chunk);
    sound::mixer::play(channel);
    return true;
}

int speechChannel() { return sound::mixer::channelFor(QStringLiteral("speech")); }

// Synthesises inside the call: speak() returns once all samples exist, so a failure is known at
// once. settings_ mirrors what was last applied to the library.
class EspeakEngine final : public Engine {
public:
    // espeak-ng must already be initialised with a working config.voice; both places that build
    // this engine check that first. apply() falls back on config_.voice, so config_ has to be set
    // before the body runs.
    EspeakEngine(std::shared_ptr<Yomi> yomi, Config config)
        : yomi_(std::move(yomi)), config_(std::move(config)), channel_(speechChannel()) {
        apply(VoiceSettings::load(config_.settingsFile));
    }

    ~EspeakEngine() override {
        if (sound::mixer::isOpen()) sound::mixer::setChunk(channel_, nullptr);
    }

    void speak(const QString& text) override {
        failed_ = false;
        std::vector<short> pcm;
        int rate = 0;
        if (!render(text, &pcm, &rate, nullptr) || !playPcm(channel_, pcm, rate)) failed_ = true;
    }

    // pcm and rate must be given, kana may be null. A text whose reading is blank succeeds with
    // empty pcm and leaves rate untouched. After a failed synthesis pcm is empty, but kana already
    // holds the reading.
    bool render(const QString& text, std::vector<short>* pcm, int* rate, QString* kana) override {
        const QString k = yomi_->katakana(capText(text));
        if (kana) *kana = k;
        pcm->clear();
        if (k.trimmed().isEmpty()) return true;
        std::vector<short> raw;
        if (!synthesizeKana(k, &raw, rate)) return false;
        *pcm = finished(raw, *rate, settings_.volume);
        return true;
    }

    void stop() override {
        if (sound::mixer::isOpen()) sound::mixer::halt(channel_);
    }

    void setReadingList(const QVector<yomi::Entry>& entries) override { yomi_->setReadingList(entries); }
    void setReadingTable(std::shared_ptr<const ReadingTable> table) override {
        yomi_->setReadingTable(std::move(table));
    }

    // -1 after a failed speak(), 1 while the channel plays, 0 otherwise. A failure stays until the
    // next speak(); stop() does not clear it.
    int state() override {
        if (failed_) return -1;
        return sound::mixer::isOpen() && sound::mixer::playing(channel_) ? 1 : 0;
    }

    QList<VoiceChoice> voices() override {
        // Looked up when first asked: selecting a voice reads espeak-ng's voice files.
        if (voices_.isEmpty()) {
            voices_ = {{config_.voice, QStringLiteral("機械音声")}};
            const std::pair<const char*, const char16_t*> variants[] = {{"+f3", u"機械音声（女声）"},
                                                                        {"+m3", u"機械音声（男声・低め）"}};
            for (const auto& [suffix, label] : variants) {
                // A variant is the configured name plus a suffix: "ja" would be tried as "ja+f3".
                // One that espeak-ng refuses is left out of the list.
                const QString name = config_.voice + QString::fromLatin1(suffix);
                if (selectVoice(name)) voices_.append({name, QString::fromUtf16(label)});
            }
            // The trials above left another voice selected in the library; this brings back the
            // one in use together with its parameters.
            apply(settings_);
        }
        return voices_;
    }

    // The voice is tried before apply(), because apply() replaces a refused name with the
    // configured voice and reports nothing. The choice is not written to the settings file;
    // adjust() does that.
    bool useVoice(const QString& name) override {
        VoiceSettings s = settings_;
        s.voice = name;
        if (!selectVoice(name)) return false;
        apply(s);
        return true;
    }

    void adjust(const VoiceAsk& ask) override {
        const VoiceSettings before = settings_;
        // The third member lets the caller try settings out: it applies them and speaks the
        // sample, so settings_ may have changed by the time ask returns.
        const std::optional<VoiceSettings> chosen = ask({voices(), settings_, [this](const VoiceSettings& s) {
                                                             apply(s);
                                                             speak(kSample);
                                                         }});
        stop();
        // No choice means cancelled, and whatever was tried out is undone.
        apply(chosen ? *chosen : before);
        // Saves settings_ rather than *chosen, so the file gets the clamped values and the voice
        // that was really selected.
        if (chosen) settings_.save(config_.settingsFile);
    }

    // Afterwards settings_ holds what is in force: values clamped, and the configured voice in
    // place of an empty or refused name.
    void apply(const VoiceSettings& wanted) {
        VoiceSettings s = wanted.clamped();
        if (s.voice.isEmpty() || !selectVoice(s.voice)) {
            s.voice = config_.voice;
            selectVoice(s.voice);
        }
        // The last argument 0 makes the value absolute, not a step from the present one.
        espeakLib().setParameter(espeakRATE, s.rate, 0);
        espeakLib().setParameter(espeakPITCH, s.pitch, 0);
        // The level is set on the finished speech, with the other voices'.
        espeakLib().setParameter(espeakVOLUME, VoiceSettings::kVolumeDefault, 0);
        settings_ = s;
    }

private:
    std::shared_ptr<Yomi> yomi_;
    Config config_;
    // Empty until voices() is first called, then kept for the engine's life.
    QList<VoiceChoice> voices_;
    VoiceSettings settings_;
    int channel_;
    bool failed_ = false;
};

// Open JTalk with the shipped voice; espeak-ng's voices as the others (機械音声). Speech is
// synthesised by a child process while the event loop runs; what was synthesised is kept
// by text and voice settings, so an announcement prefetched plays at once.
class JTalkEngine final : public Engine {
public:
    // install must hold at least one voice, as front() is the fallback here and in voiceFile().
    // The settings may name an espeak-ng voice; espeak-ng is not started for it until espeak() is
    // called.
    JTalkEngine(jtalk::Install install, Config config)
        : install_(std::move(install)), config_(std::move(config)), channel_(speechChannel()) {
        settings_ = VoiceSettings::load(config_.settingsFile);
        if (settings_.voice.isEmpty()) settings_.voice = install_.voices.front().name;
    }

    ~JTalkEngine() override {
        cancelAll();
        if (sound::mixer::isOpen()) sound::mixer::setChunk(channel_, nullptr);
    }

    void speak(const QString& text) override {
        failed_ = false;
        // Calls off the deferred cancel of a stop() just before, so its timer leaves the prefetch
        // alone.
        stopping_ = false;
        if (Engine* e = espeakFor(settings_)) {
            e->speak(text);
            failed_ = e->state() == -1;
            return;
        }
        const QString key = keyFor(text);
        if (const Cached* c = cached(key)) {
            cancelAll();
            failed_ = !playPcm(channel_, c->pcm, c->rate);
            return;
        }
        // The announcement asked for now comes first: the prefetch of it becomes it, any
        // other synthesis ends.
        if (ahead_ && ahead_->key == key) {
            // The running job just changes slot and is not restarted. finishedJob() looks at the
            // slot when the job ends, so a job moved to current_ is played and one still in ahead_
            // is only cached.
            cancel(current_);
            current_ = std::move(ahead_);
        } else {
            cancelAll();
            current_ = startJob(text, key);
        }
        if (!current_) failed_ = true;
    }

    // Fills the cache for a later speak(). Nothing is done for an espeak-ng voice, a blank text,
    // or a text that is cached or being synthesised already.
    void prefetch(const QString& text) override {
        if (espeakFor(settings_) || text.trimmed().isEmpty()) return;
        const QString key = keyFor(text);
        if (cached(key) || (current_ && current_->key == key) || (ahead_ && ahead_->key == key)) return;
        // One prefetch at a time: a new text replaces the one under way, and likewise the one
        // waiting in queued_.
        cancel(ahead_);
        if (current_) {
            queued_ = text;  // after the announcement being synthesised
            return;
        }
        ahead_ = startJob(text, key);
    }

    // The announcement being synthesised ends now; a prefetch one turn of the event loop
    // later, so that the speak an announcement sends right after its stop still finds it.
    void stop() override {
        cancel(current_);
        queued_.clear();
        if (espeak_) espeak_->stop();
        if (sound::mixer::isOpen()) sound::mixer::halt(channel_);
        if (ahead_ && !stopping_) {
            stopping_ = true;
            // context_ is a member, so the timer's call is dropped if the engine is destroyed
            // first. speak() clears stopping_ to keep the prefetch.
            QTimer::singleShot(0, &context_, [this] {
                if (stopping_) cancel(ahead_);
                stopping_ = false;
            });
        }
    }

    int state() override {
        if (Engine* e = espeakFor(settings_)) return e->state();
        if (failed_) return -1;
        // Synthesis counts as speaking, so a caller waiting for the end sees no gap between
        // speak() and the first sound. A running prefetch does not count.
        if (current_) return 1;
        return sound::mixer::isOpen() && sound::mixer::playing(channel_) ? 1 : 0;
    }

    // Of entries_ and table_ the one set last is kept and the other emptied, so that yomi() gives
    // a reader created later the right one.
    void setReadingList(const QVector<yomi::Entry>& entries) override {
        entries_ = entries;
        table_.reset();
        if (yomi_) yomi_->setReadingList(entries);
        cache_.clear();  // readings may have changed
    }

    // The shared Yomi reads for the espeak-ng voice too.
    void setReadingTable(std::shared_ptr<const ReadingTable> table) override {
        // Compares the pointer, not the contents. A null table is not taken as the same list: it
        // goes on to empty the readings and the cache.
        if (table == table_ && table) return;  // the same list again: what was synthesised holds
        table_ = std::move(table);
        entries_.clear();
        if (yomi_) yomi_->setReadingTable(table_);
        cache_.clear();
    }

    // Waits in a nested event loop, so other events, calls to this engine among them, can run
    // meanwhile. The job is in neither slot, so stop() and speak() do not cancel it, and its
    // result is not cached. On failure pcm, rate and kana are left untouched.
    bool render(const QString& text, std::vector<short>* pcm, int* rate, QString* kana) override {
        if (Engine* e = espeakFor(settings_)) return e->render(text, pcm, rate, kana);
        auto job = makeJob(text);
        if (!job) return false;
        QEventLoop loop;
        QObject::connect(job.get(), &jtalk::Synthesis::done, &loop, &QEventLoop::quit);
        job->start();
        // done may already have come inside start(); a quit sent before exec() has no effect, and
        // the loop would then wait for a signal that is past.
        if (!job->finished()) loop.exec();
        error_ = job->error();
        if (!job->ok()) return false;
        *rate = job->rate;
        *pcm = jtalk::assemble(job->audio, job->rate, gain());
        if (kana) *kana = job->spokenKana;
        return true;
    }

    QString error() const override { return error_; }

    // Asking for the list starts espeak-ng if it has not been tried yet. Without it the list has
    // just the installed voices.
    QList<VoiceChoice> voices() override {
        QList<VoiceChoice> all;
        for (const jtalk::VoiceFile& v : install_.voices) all.append({v.name, v.label});
        if (Engine* e = espeak()) all += e->voices();
        return all;
    }

    bool useVoice(const QString& name) override {
        for (const VoiceChoice& v : voices())
            if (v.name == name) {
                VoiceSettings s = settings_;
                s.voice = name;
                apply(s);
                return true;
            }
        return false;
    }

    void adjust(const VoiceAsk& ask) override {
        const VoiceSettings before = settings_;
        const std::optional<VoiceSettings> chosen = ask({voices(), settings_, [this](const VoiceSettings& s) {
                                                             // Ends the sample before, while the settings it was
                                                             // started with are still in force.
                                                             stop();
                                                             apply(s);
                                                             speak(kSample);
                                                         }});
        stop();
        apply(chosen ? *chosen : before);
        if (chosen) settings_.save(config_.settingsFile);
    }

private:
    // One synthesis under way, with the cache key of its text and settings at the time it was
    // started.
    struct Job {
        QString key;
        std::unique_ptr<jtalk::Synthesis> synthesis;
    };
    struct Cached {
        QString key;
        // Already assembled with ending and volume, ready for playPcm().
        std::vector<short> pcm;
        int rate = 0;
    };
    // What the next 送り and 戻し need: the announcement before the one spoken, that one,
    // and the next (synthesised ahead).
    static constexpr size_t kCacheSize = 3;
    // 48000 * 180 = 8,640,000 samples of two bytes: three minutes at 48 kHz, longer at a lower
    // rate.
    static constexpr size_t kCacheSamples = size_t(48000) * 180;  // 17 MB

    // Settings that speak with espeak-ng, or nullptr for Open JTalk.
    Engine* espeakFor(const VoiceSettings& s) {
        for (const jtalk::VoiceFile& v : install_.voices)
            if (v.name == s.voice) return nullptr;
        // Null as well when espeak-ng cannot be used; the caller then goes on with Open JTalk, and
        // voiceFile() supplies the first installed voice for the unknown name.
        return espeak();
    }

    EspeakEngine* espeak() {
        if (!espeak_ && !espeakTried_) {
            // Set before trying, so a failed start is not repeated on each call.
            espeakTried_ = true;
            if (espeakRate() > 0 && selectVoice(config_.voice)) {
                Config c = config_;
                c.settingsFile.clear();  // its settings are this engine's
                espeak_ = std::make_unique<EspeakEngine>(yomi(), c);
                // Settings loaded at start-up may name an espeak-ng voice; this is the first
                // moment they can be applied.
                if (espeakVoice(settings_.voice)) espeak_->apply(settings_);
            }
        }
        return espeak_.get();
    }

    // Whatever is not an installed Open JTalk voice counts as espeak-ng's, a name nobody knows
    // included.
    bool espeakVoice(const QString& name) const {
        return std::none_of(install_.voices.begin(), install_.voices.end(),
                            [&](const jtalk::VoiceFile& v) { return v.name == name; });
    }

    void apply(const VoiceSettings& wanted) {
        VoiceSettings s = wanted.clamped();
        if (s.voice.isEmpty()) s.voice = install_.voices.front().name;
        if (espeakVoice(s.voice)) {
            if (EspeakEngine* e = espeak())
                e->apply(s);
            else
                s.voice = install_.voices.front().name;
        }
        // Set last: espeak(), when it creates its engine above, applies the old settings_, and
        // e->apply(s) then overrides them.
        settings_ = s;
    }

    std::shared_ptr<Yomi> yomi() {
        // Created at first use, with the readings that were set before then. If creation fails
        // yomi_ stays null and the next call tries again.
        if (!yomi_) {
            yomi_ = Yomi::create(config_.dictionaryDir);
            if (yomi_ && table_)
                yomi_->setReadingTable(table_);
            else if (yomi_)
                yomi_->setReadingList(entries_);
        }
        return yomi_;
    }

    QString voiceFile() const {
        for (const jtalk::VoiceFile& v : install_.voices)
            if (v.name == settings_.voice) return v.file;
        return install_.voices.front().file;
    }

    // The default rate (175) is open_jtalk's own speed; pitch 50 its own, ten steps a half-tone.
    jtalk::Options options() const {
        jtalk::Options o;
        // A rate of 175 gives 1.2, and 210 gives 210 / 175 * 1.2 = 1.44.
        o.speed = settings_.rate / double(VoiceSettings::kRateDefault) * kDefaultSpeed;
        // Pitch 60 gives (60 - 50) / 10 = 1 half-tone up, pitch 45 half of one down.
        o.halfTones = (settings_.pitch - VoiceSettings::kPitchDefault) / 10.0;
        return o;
    }
    double gain() const { return settings_.volume / 100.0; }

    // Holds every setting that shapes the samples, volume too, since cached speech has its level
    // applied. The separators keep neighbouring numbers apart: rate 17 with pitch 550 must differ
    // from rate 175 with pitch 50.
    QString keyFor(const QString& text) const {
        return QStringLiteral("%1\x1f%2\x1f%3\x1f%4\x1f")
                   .arg(settings_.voice)
                   .arg(settings_.rate)
                   .arg(settings_.pitch)
                   .arg(settings_.volume) +
               text;
    }

    // The pointer goes into cache_ and holds only until cache_ is next changed; use it at once.
    const Cached* cached(const QString& key) const {
        for (const Cached& c : cache_)
            if (c.key == key) return &c;
        return nullptr;
    }

    // Null when the dictionary cannot be opened. Both readers hold a share of the Yomi, so it
    // lives as long as they do.
    std::unique_ptr<jtalk::Synthesis> makeJob(const QString& text) {
        std::shared_ptr<Yomi> y = yomi();
        if (!y) return nullptr;
        return std::make_unique<jtalk::Synthesis>(
            install_, voiceFile(), options(), jtalk::pieces(capText(text)),
            [y](const QString& t) { return y->katakana(t); }, nullptr,
            [y](const QString& t) { return jtalk::expectedLine(t, *y); });
    }

    std::unique_ptr<Job> startJob(const QString& text, const QString& key) {
        auto job = std::make_unique<Job>();
        job->key = key;
        job->synthesis = makeJob(text);
        if (!job->synthesis) return nullptr;
        Job* raw = job.get();
        // Queued: done may come from inside a call of this engine.
        QObject::connect(
            job->synthesis.get(), &jtalk::Synthesis::done, job->synthesis.get(), [this, raw] { finishedJob(raw); },
            Qt::QueuedConnection);
        // The caller stores the returned job in its slot after this. Since done is queued,
        // finishedJob() runs later and finds it there even when start() itself emits the signal.
        job->synthesis->start();
        return job;
    }

    // Caches the result and, for the current announcement, plays it; then starts the prefetch that
    // was waiting. A prefetch that fails says nothing, and a later speak() of that text
    // synthesises it again.
    void finishedJob(Job* job) {
        const bool isCurrent = current_.get() == job;
        // The pointer is only compared until it is found in a slot, as a cancelled job no longer
        // exists.
        if (!isCurrent && ahead_.get() != job) return;  // cancelled meanwhile
        // Empties the slot first, so the test of current_ below and the prefetch() it leads to see
        // it as free.
        std::unique_ptr<Job> owned = std::move(isCurrent ? current_ : ahead_);
        jtalk::Synthesis& s = *owned->synthesis;
        if (s.ok()) {
            Cached c{owned->key, jtalk::assemble(s.audio, s.rate, gain()), s.rate};
            cache_.insert(cache_.begin(), std::move(c));
            // A few announcements, and never more than a few minutes of speech in all.
            size_t total = 0, keep = 0;
            // The newest is at the front and is kept whatever its length, as it is played from
            // there below. With 5, 3 and 2 million samples two stay: 5 + 3 = 8 fits within 8.64
            // million, 10 does not. A cache hit does not move an entry forward.
            while (keep < cache_.size() && keep < kCacheSize &&
                   (keep == 0 || total + cache_[keep].pcm.size() <= kCacheSamples))
                total += cache_[keep++].pcm.size();
            cache_.resize(keep);
        }
        if (isCurrent) {
            // front() is this job's speech only when the synthesis succeeded, hence the order of
            // the tests.
            if (!s.ok() || !playPcm(channel_, cache_.front().pcm, cache_.front().rate)) failed_ = true;
            if (!s.ok()) say(s.error());
        }
        // This runs in a slot called on the synthesis object itself, so the object must outlive
        // the call; release() keeps owned from deleting it here.
        owned->synthesis.release()->deleteLater();
        // The readings are done: the dictionary's pages need not stay in memory meanwhile.
        platform::releaseMappedPages(config_.dictionaryDir);
        if (!current_ && !queued_.isEmpty()) {
            // Taken out before the call, because prefetch() may itself write queued_.
            const QString next = std::exchange(queued_, QString());
            prefetch(next);
        }
    }

    // Empties the slot at once; the synthesis object goes when control is back in the event loop.
    // An empty slot is left as it is.
    void cancel(std::unique_ptr<Job>& job) {
        if (!job) return;
        std::unique_ptr<Job> gone = std::move(job);
        // Disconnected before cancel(), so a done signalled by the cancelling does not reach the
        // engine.
        gone->synthesis->disconnect();
        gone->synthesis->cancel();
        gone->synthesis.release()->deleteLater();
    }

    void cancelAll() {
        cancel(current_);
        cancel(ahead_);
    }

    // A failed announcement is said once on standard error, with open_jtalk's reason.
    void say(const QString& why) {
        error_ = why;
        std::fputs(QStringLiteral("%1: speech failed: %2\n")
                       .arg(appinfo::modelName(), why.isEmpty() ? QStringLiteral("open_jtalk failed") : why)
                       .toUtf8()
                       .constData(),
                   stderr);
    }

    // open_jtalk speaks this voice at about 6.4 morae a second; announcements go at 7 to 8.
    static constexpr double kDefaultSpeed = 1.2;

    jtalk::Install install_;
    Config config_;
    int channel_;
    VoiceSettings settings_;
    std::shared_ptr<Yomi> yomi_;
    QVector<yomi::Entry> entries_;
    std::shared_ptr<const ReadingTable> table_;
    std::unique_ptr<EspeakEngine> espeak_;
    bool espeakTried_ = false;
    // current_ is played when it ends, ahead_ is just cached.
    std::unique_ptr<Job> current_, ahead_;
    QString queued_;
    QObject context_;  // for the deferred end of a prefetch
    bool stopping_ = false;
    std::vector<Cached> cache_;
    bool failed_ = false;
    QString error_;
};

// When set, create() takes its engine from here; empty means the default configuration.
std::function<std::unique_ptr<Engine>()> g_factory;

// The default voice unless the engine chose one: tools and tests speak without an engine.
bool ready() {
    if (espeakRate() <= 0) return false;
    const espeak_VOICE* v = espeakLib().currentVoice();
    // No voice or an empty name means none was selected yet; a voice an engine chose is kept.
    if (!v || !v->name || !*v->name) return selectVoice(defaultConfig().voice);
    return true;
}

constexpr int kPlusSeparated = 1 | ('+' << 8);  // mnemonics, '+' between phonemes

QString simplified(QString s) { return s.replace(u'\n', u' ').simplified(); }

}  // namespace

// Has the kana synthesised the way an announcement is and returns the phonemes espeak-ng traced
// meanwhile; the samples are thrown away. Empty when espeak-ng or the temporary file is not
// available.
QString spokenPhonemes(const QString& kana) {
    if (!ready()) return {};
    std::FILE* trace = std::tmpfile();
    if (!trace) return {};
    espeakLib().setPhonemeTrace(kPlusSeparated, trace);
    std::vector<short> pcm;
    int rate = 0;
    synthesizeKana(kana, &pcm, &rate);
    // The library must let go of the stream before it is closed below.
    espeakLib().setPhonemeTrace(0, nullptr);
    QByteArray text;
    // C requires a reposition between writing a stream and reading it.
    std::rewind(trace);
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, trace)) > 0;) text.append(buf, qsizetype(n));
    std::fclose(trace);
    return simplified(QString::fromUtf8(text));
}

// Gives espeak-ng the kana as plain text, so this is its own reading, whereas spokenPhonemes()
// goes through espeakInput().
QString ownPhonemes(const QString& kana) {
    if (!ready()) return {};
    const QByteArray utf8 = kana.toUtf8();
    const void* p = utf8.constData();
    QString out;
    while (p) {
        // Each call handles one clause and moves p past it; p becomes null at the end of the text,
        // which ends the loop. p points into utf8, which must stay alive until then.
        const char* r = espeakLib().textToPhonemes(&p, espeakCHARS_UTF8, kPlusSeparated);
        if (r) out += QString::fromUtf8(r) + u' ';
    }
    return simplified(out);
}

// Appends to pcm without clearing it, so callers pass an empty vector. rate is set even if the
// synthesis then fails, but not when espeak-ng is not ready.
bool synthesizeKana(const QString& kana, std::vector<short>* pcm, int* rate) {
    if (!ready()) return false;
    *rate = espeakRate();
    g_maxSamples = std::size_t(*rate) * limits::kMaxSpeechSeconds;
    espeakLib().setSynthCallback(collect);
    // Phoneme input built mora by mora: the voice misreads some kana it is given as text.
    const QByteArray utf8 = espeakInput(kana).toUtf8();
    g_target = pcm;
    // The size counts the terminating zero. With synchronous output collect() is called inside
    // this call, so g_target can be cleared right after it.
    const espeak_ERROR r = espeakLib().synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                        espeakCHARS_UTF8 | espeakPHONEMES, nullptr, nullptr);
    g_target = nullptr;
    return r == EE_OK;
}

Config defaultConfig() {
    Config c;
    c.dictionaryDir = defaultDictionaryDir();
    c.voice = QString::fromLatin1(kEspeakVoice);
    c.settingsFile = paths::join(settingsplace::folder(), appinfo::modelName() + QStringLiteral("voice.ini"));
    c.jtalk = jtalk::defaultPlaces();
    return c;
}

// For engines that do not override it: passes the table on as a plain list, and a null table as an
// empty one.
void Engine::setReadingTable(std::shared_ptr<const ReadingTable> table) {
    setReadingList(table ? table->entries() : QVector<yomi::Entry>());
}

std::unique_ptr<Engine> createEngine(const Config& config) {
    QString why = QStringLiteral("not wanted");
    if (config.openJTalk) {
        if (auto install = jtalk::find(config.jtalk, &why)) {
            // JTalkEngine opens the dictionary only at its first reading, so its absence is
            // noticed here. There is no falling back to espeak-ng, whose engine reads from the
            // same folder.
            if (!QFileInfo(config.dictionaryDir + QStringLiteral("/sys.dic")).isFile()) return nullptr;
            return std::make_unique<JTalkEngine>(std::move(*install), config);
        }
        std::fputs(QStringLiteral("%1: Open JTalk cannot be used, %2; speaking with espeak-ng\n")
                       .arg(appinfo::modelName(), why)
                       .toUtf8()
                       .constData(),
                   stderr);
    }
    std::shared_ptr<Yomi> yomi = Yomi::create(config.dictionaryDir);
    if (!yomi) return nullptr;
    if (espeakRate() <= 0) return nullptr;
    // EspeakEngine falls back on this voice, so it has to work before the engine is built.
    if (!selectVoice(config.voice)) return nullptr;
    return std::make_unique<EspeakEngine>(std::move(yomi), config);
}

std::unique_ptr<Engine> create() {
    if (g_factory) return g_factory();
    return createEngine(defaultConfig());
}

ScopedEngineFactory::ScopedEngineFactory(std::function<std::unique_ptr<Engine>()> factory)
    : ScopedReplace(g_factory, std::move(factory)) {}

}  // namespace speech
