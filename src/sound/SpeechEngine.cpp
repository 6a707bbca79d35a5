#include "sound/SpeechEngine.h"

#include <espeak-ng/speak_lib.h>

#include <QDialog>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/appinfo.h"
#include "platform/limits.h"
#include "platform/paths.h"
#include "platform/settingsplace.h"
#include "sound/VoiceSettingsDialog.h"
#include "sound/kanaphonemes.h"
#include "sound/mixer.h"
#include "sound/readingtable.h"
#include "sound/yomi.h"

namespace speech {

namespace {

const QString kSample = QStringLiteral("次は、中央3丁目です。お降りの方は、お知らせください。");

// espeak-ng may be initialised once a process only (a second initialise after a
// terminate hangs), so it stays initialised until the program ends.
int espeakRate() {
    static const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    return rate;
}

std::vector<short>* g_target = nullptr;
std::size_t g_maxSamples = 0;

// Returning 1 ends the synthesis: one announcement is never longer than the cap.
int collect(short* wav, int count, espeak_EVENT*) {
    if (g_target && wav && count > 0) g_target->insert(g_target->end(), wav, wav + count);
    return g_target && g_target->size() >= g_maxSamples ? 1 : 0;
}

// At most the longest announcement, cut between characters.
QString capText(const QString& text) {
    if (text.size() <= limits::kMaxSpeechChars) return text;
    qsizetype n = limits::kMaxSpeechChars;
    if (text[n - 1].isHighSurrogate()) --n;
    return text.left(n);
}

bool selectVoice(const QString& name) {
    const QByteArray n = name.toUtf8();
    return espeak_SetVoiceByName(n.constData()) == EE_OK;
}

class EspeakEngine final : public Engine {
public:
    EspeakEngine(std::unique_ptr<Yomi> yomi, Config config, QList<VoiceChoice> voices)
        : yomi_(std::move(yomi)), config_(std::move(config)), voices_(std::move(voices)),
          channel_(sound::mixer::channelFor(QStringLiteral("speech"))) {
        apply(VoiceSettings::load(config_.settingsFile));
    }

    ~EspeakEngine() override { sound::mixer::setChunk(channel_, nullptr); }

    void speak(const QString& text) override {
        failed_ = false;
        const QString kana = yomi_->katakana(capText(text));
        if (kana.trimmed().isEmpty()) return;
        std::vector<short> pcm;
        int rate = 0;
        const bool ok = synthesizeKana(kana, &pcm, &rate);
        // espeak starts with a stretch of silence; the announcement should begin at once.
        std::size_t first = 0;
        while (first < pcm.size() && std::abs(int(pcm[first])) < 64) ++first;
        first = first > std::size_t(rate / 100) ? first - rate / 100 : 0;
        if (ok && first >= pcm.size()) return;  // nothing audible to say
        Mix_Chunk* chunk =
            ok ? sound::mixer::chunkFromPcm(pcm.data() + first, int(pcm.size() - first), rate) : nullptr;
        if (!chunk) {
            failed_ = true;
            return;
        }
        // A channel of its own: speech overlaps a pre-announcement sound.
        sound::mixer::setChunk(channel_, chunk);
        sound::mixer::play(channel_);
    }

    void stop() override { sound::mixer::halt(channel_); }

    void setReadingList(const QVector<yomi::Entry>& entries) override { yomi_->setReadingList(entries); }
    void setReadingTable(std::shared_ptr<const ReadingTable> table) override { yomi_->setReadingTable(std::move(table)); }

    int state() override {
        if (failed_) return -1;
        return sound::mixer::playing(channel_) ? 1 : 0;
    }

    void settingsDialog(QWidget* owner, const QString& title) override {
        const VoiceSettings before = settings_;
        VoiceSettingsDialog dlg(owner, title, voices_, settings_, [this](const VoiceSettings& s) {
            apply(s);
            speak(kSample);
        });
        if (execDialog(dlg) == QDialog::Accepted) {
            stop();
            apply(dlg.settings());
            settings_.save(config_.settingsFile);
        } else {
            stop();
            apply(before);
        }
    }

private:
    void apply(const VoiceSettings& wanted) {
        VoiceSettings s = wanted.clamped();
        if (s.voice.isEmpty() || !selectVoice(s.voice)) {
            s.voice = config_.voice;
            selectVoice(s.voice);
        }
        espeak_SetParameter(espeakRATE, s.rate, 0);
        espeak_SetParameter(espeakPITCH, s.pitch, 0);
        espeak_SetParameter(espeakVOLUME, s.volume, 0);
        settings_ = s;
    }

    std::unique_ptr<Yomi> yomi_;
    Config config_;
    QList<VoiceChoice> voices_;
    VoiceSettings settings_;
    int channel_;
    bool failed_ = false;
};

std::function<std::unique_ptr<Engine>()> g_factory;

// The default voice unless the engine chose one: tools and tests speak without an engine.
bool ready() {
    if (espeakRate() <= 0) return false;
    const espeak_VOICE* v = espeak_GetCurrentVoice();
    if (!v || !v->name || !*v->name) return selectVoice(defaultConfig().voice);
    return true;
}

constexpr int kPlusSeparated = 1 | ('+' << 8);  // mnemonics, '+' between phonemes

QString simplified(QString s) { return s.replace(u'\n', u' ').simplified(); }

}  // namespace

QString spokenPhonemes(const QString& kana) {
    if (!ready()) return {};
    std::FILE* trace = std::tmpfile();
    if (!trace) return {};
    espeak_SetPhonemeTrace(kPlusSeparated, trace);
    std::vector<short> pcm;
    int rate = 0;
    synthesizeKana(kana, &pcm, &rate);
    espeak_SetPhonemeTrace(0, nullptr);
    QByteArray text;
    std::rewind(trace);
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, trace)) > 0;) text.append(buf, qsizetype(n));
    std::fclose(trace);
    return simplified(QString::fromUtf8(text));
}

QString ownPhonemes(const QString& kana) {
    if (!ready()) return {};
    const QByteArray utf8 = kana.toUtf8();
    const void* p = utf8.constData();
    QString out;
    while (p) {
        const char* r = espeak_TextToPhonemes(&p, espeakCHARS_UTF8, kPlusSeparated);
        if (r) out += QString::fromUtf8(r) + u' ';
    }
    return simplified(out);
}

bool synthesizeKana(const QString& kana, std::vector<short>* pcm, int* rate) {
    if (!ready()) return false;
    *rate = espeakRate();
    g_maxSamples = std::size_t(*rate) * limits::kMaxSpeechSeconds;
    espeak_SetSynthCallback(collect);
    // Phoneme input built mora by mora: the voice misreads some kana it is given as text.
    const QByteArray utf8 = espeakInput(kana).toUtf8();
    g_target = pcm;
    const espeak_ERROR r = espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                        espeakCHARS_UTF8 | espeakPHONEMES, nullptr, nullptr);
    g_target = nullptr;
    return r == EE_OK;
}

namespace {
std::function<int(QDialog&)> g_exec;

}  // namespace

Config defaultConfig() {
    return {QStringLiteral("/var/lib/mecab/dic/ipadic-utf8"), QStringLiteral("ja"),
            paths::join(settingsplace::folder(), appinfo::modelName() + QStringLiteral("voice.ini"))};
}

void Engine::setReadingTable(std::shared_ptr<const ReadingTable> table) {
    setReadingList(table ? table->entries() : QVector<yomi::Entry>());
}

std::unique_ptr<Engine> createEngine(const Config& config) {
    auto yomi = Yomi::create(config.dictionaryDir);
    if (!yomi) return nullptr;
    if (espeakRate() <= 0) return nullptr;
    if (!selectVoice(config.voice)) return nullptr;
    if (!sound::mixer::ensureOpen()) return nullptr;
    espeak_SetSynthCallback(collect);
    // Variants of the voice, offered when they exist.
    QList<VoiceChoice> voices{{config.voice, QStringLiteral("標準")}};
    const std::pair<const char*, const char16_t*> variants[] = {{"+f3", u"女声"}, {"+m3", u"男声（低め）"}};
    for (const auto& [suffix, label] : variants) {
        const QString name = config.voice + QString::fromLatin1(suffix);
        if (selectVoice(name)) voices.append({name, QString::fromUtf16(label)});
    }
    selectVoice(config.voice);
    return std::make_unique<EspeakEngine>(std::move(yomi), config, voices);
}

std::unique_ptr<Engine> create() {
    if (g_factory) return g_factory();
    return createEngine(defaultConfig());
}

ScopedEngineFactory::ScopedEngineFactory(std::function<std::unique_ptr<Engine>()> factory)
    : ScopedReplace(g_factory, std::move(factory)) {}

int execDialog(QDialog& dialog) {
    if (g_exec) return g_exec(dialog);
    return dialog.exec();
}

ScopedDialogExec::ScopedDialogExec(std::function<int(QDialog&)> fn) : ScopedReplace(g_exec, std::move(fn)) {}

}  // namespace speech
