#pragma once
// The text-to-speech engine the announcements speak through: create, speak, stop, state
// query, settings (through a dialog the caller shows), release (destroying the object).
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "formats/YomiList.h"
#include "platform/scoped.h"
#include "sound/VoiceSettings.h"
#include "sound/jtalk.h"

namespace speech {

class ReadingTable;

class Engine {
public:
    virtual ~Engine() = default;
    // Starts speaking and returns at once; speech goes on in the background.
    virtual void speak(const QString& text) = 0;
    virtual void stop() = 0;
    // 1 while speaking, 0 when idle, -1 when the last speak could not start.
    virtual int state() = 0;
    // The engine's own voice settings, changed through ask (a modal dialog): the sample
    // speaks while it runs, the settings accepted are kept, a cancel restores the old ones.
    virtual void adjust(const VoiceAsk& ask) = 0;
    // Readings of names for every later speak (the announcement folder's yomi.csv).
    virtual void setReadingList(const QVector<yomi::Entry>& entries) { (void)entries; }
    // Synthesises text ahead in the background for a speak that may follow; a speak of
    // another text comes first.
    virtual void prefetch(const QString& text) { (void)text; }
    // What speak would play, synthesised now and waited for (tools): mono 16-bit at *rate,
    // and in *kana what the synthesiser really said.
    virtual bool render(const QString& text, std::vector<short>* pcm, int* rate, QString* kana) {
        (void)text, (void)pcm, (void)rate, (void)kana;
        return false;
    }
    // Why the last speak or render failed, in a line; empty when the engine cannot say.
    virtual QString error() const { return {}; }
    // The voices it offers, and one chosen for this run only (false when unknown).
    virtual QList<VoiceChoice> voices() { return {}; }
    virtual bool useVoice(const QString& name) {
        (void)name;
        return false;
    }
    // The same as a table built once, for a list of any size: an engine that reads through
    // a Yomi shares it as it is; by default the engine is given its entries.
    virtual void setReadingTable(std::shared_ptr<const ReadingTable> table);
};

// Where the engine finds its data and keeps its settings.
struct Config {
    QString dictionaryDir;  // MeCab dictionary
    QString voice;          // espeak-ng voice
    QString settingsFile;   // the engine's own small settings file
    bool openJTalk = true;  // Open JTalk when it is there, espeak-ng otherwise
    jtalk::Places jtalk;
};

// The default: Debian's UTF-8 IPA dictionary, the "ja" voice, a settings file beside the
// program, Open JTalk with the shipped voice.
Config defaultConfig();

// The katakana reading as espeak-ng synthesises it with the current voice: mono 16-bit
// samples at *rate. False when espeak-ng cannot be started or fails.
bool synthesizeKana(const QString& kana, std::vector<short>* pcm, int* rate);

// What espeak-ng makes of a reading, its phonemes separated by '+': spokenPhonemes is
// what it speaks from the input synthesizeKana gives it (its phoneme trace), ownPhonemes
// what it would say for the katakana given as text (espeak_TextToPhonemes).
QString spokenPhonemes(const QString& kana);
QString ownPhonemes(const QString& kana);

// The engine of this program: Open JTalk, or espeak-ng when Open JTalk cannot be used (one
// line on standard error says why); nullptr when the reading dictionary or the espeak-ng
// voice is missing too.
std::unique_ptr<Engine> createEngine(const Config& config);

// The voice name espeak-ng speaks as 機械音声 when Open JTalk is the default.
inline constexpr const char* kEspeakVoice = "ja";

// What the announcements create; tests put a recording engine here.
std::unique_ptr<Engine> create();

class ScopedEngineFactory : platform::ScopedReplace<std::function<std::unique_ptr<Engine>()>> {
public:
    explicit ScopedEngineFactory(std::function<std::unique_ptr<Engine>()> factory);
};

}  // namespace speech
