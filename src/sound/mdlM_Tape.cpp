/*
 * Steps through the announcements of a route, playing a short sound and then having the speech
 * engine say the text. TapeInit decides whether there is an engine at all, and TapeLoad fills the
 * table and hands the engine its reading table, so TapeInit has to come first. TapeNext, TapeBack
 * and TapeSeek move the shared position, while TapeSay and TapeSpeak take a line number and leave
 * the position alone. Table and position count differently: announcement p is at index p - 1.
 */
#include "sound/mdlM_Tape.h"

#include <QCryptographicHash>
#include <QVector>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "formats/YomiList.h"
#include "platform/limits.h"
#include "platform/paths.h"
#include "platform/readfile.h"
#include "reslib/osinfo.h"
#include "sound/SpeechEngine.h"
#include "sound/mdlSndAPI.h"
#include "reading/readingtable.h"

namespace mdlM_Tape {

namespace {

const QString kVista = QStringLiteral("Windows Vista");

QVector<TapeRecord> g_table;  // records 1..N at indices 0..N-1
int g_pos = 0;                // the announcement last spoken, 1..N; 0 before the first
bool g_voiceReady = false;
std::unique_ptr<speech::Engine> g_engine;

// Before the console installs its host, and after it is gone, nothing is shown.
class NoHost final : public Host {
public:
    // The defaults give an empty alwaysFile, so without a console TapeSay goes straight to the
    // speech.
    PreSoundOptions preSoundOptions() override { return {}; }
    void setGroupCaption(const QString&) override {}
    void setGroupEnabled(bool) override {}
    void enableButtons() override {}
    std::optional<speech::VoiceSettings> askVoiceSettings(const QString&, const speech::VoiceAdjust&) override {
        return std::nullopt;
    }
};

// Not owned: whoever installs a host has to take it out before destroying it, because host()
// dereferences this pointer.
Host* g_host = nullptr;

// A function-local static, so the list exists at the first registration, even one made while other
// globals are still being constructed.
std::vector<std::pair<int, SpeakObserver>>& speakObservers() {
    static std::vector<std::pair<int, SpeakObserver>> list;
    return list;
}

// Vista counts as a system without voice: TapeInit creates no engine there and TapeLoad leaves the
// table untouched.
bool isVista() { return reslib::GetOsInfo() == kVista; }

// The reading list last built, by a digest of its bytes: a route set with the same list
// again (the usual case) reads the file but builds nothing.
struct LoadedList {
    QString path;
    QByteArray digest;
    std::shared_ptr<const speech::ReadingTable> table = std::make_shared<speech::ReadingTable>();
    QString report;
};

// The reading list of the announcement folder, for every announcement of the route. Its
// bad lines are reported once on standard error, not again while the file stays the same.
void loadReadingList(const QString& folder) {
    if (!g_engine) return;
    static QString lastReport;
    static LoadedList loaded;
    const QString path = paths::resolveNoCase(paths::join(folder, QString::fromUtf16(yomi::kListFileName)));
    QByteArray bytes;
    QString error, report;
    // A missing list is no error: bytes stays empty and an empty list is read from it. Only a file
    // that is there but cannot be read is reported.
    if (platform::isRegularFile(path) && !yomi::readListBytes(path, &bytes, &error))
        report = QStringLiteral("%1: cannot read: %2\n").arg(path, error);
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    // The path counts as well as the digest, since the report is made from it. The first call
    // builds in any case: loaded.digest starts empty, while a SHA-256 digest has 32 bytes.
    if (digest != loaded.digest || path != loaded.path) {
        auto table = std::make_shared<speech::ReadingTable>();
        yomi::List list;
        speech::readReadingTable(bytes, table.get(), &list);
        loaded = {path, digest, std::move(table), yomi::describeBadLines(path, list)};
    }
    if (report.isEmpty()) report = loaded.report;
    // Handed over even when nothing was rebuilt, so an engine created since the last load gets its
    // table too.
    g_engine->setReadingTable(loaded.table);
    if (!report.isEmpty() && report != lastReport) std::fputs(report.toUtf8().constData(), stderr);
    // Kept even when empty, so a list that was mended and then broken in the same way is reported
    // again.
    lastReport = report;
}

// The announcement a 送り would speak next, synthesised ahead so that it starts at once.
void prefetchNext() {
    // With g_pos = 2 of 5, g_table[2] is announcement 3, the one after the current. At g_pos = 5
    // nothing follows and nothing is prefetched.
    if (g_engine && g_pos >= 0 && g_pos < TapeCount()) g_engine->prefetch(g_table[g_pos].Text);
}

// Flag 2 gives flagFile[1]. A flag outside 1..3 gives an empty name, which the callers take as no
// sound.
QString flagFile(const PreSoundOptions& o, int flag) {
    if (flag >= 1 && flag <= 3) return o.flagFile[flag - 1];
    return {};
}

}  // namespace

Host& host() {
    static NoHost none;
    return g_host ? *g_host : none;
}

void setHost(Host* h) { g_host = h; }

ScopedHost::ScopedHost(Host& replacement) : ScopedReplace(g_host, &replacement) {}

int addSpeakObserver(SpeakObserver fn) {
    static int next = 0;
    speakObservers().emplace_back(++next, std::move(fn));
    return next;
}

void removeSpeakObserver(int id) {
    std::erase_if(speakObservers(), [id](const auto& o) { return o.first == id; });
}

void TapeInit() {
    Host& h = host();
    if (!isVista()) {
        g_engine = speech::create();
        if (g_engine) {
            h.setGroupEnabled(true);
            h.setGroupCaption(QStringLiteral("音合使用可"));
            g_voiceReady = true;
            return;
        }
    }
    // Reached both on Vista and when no engine could be created.
    g_voiceReady = false;
    h.setGroupCaption(QStringLiteral("音合使用不可"));
    h.setGroupEnabled(false);
}

void TapeLoad(const QString& folder, const QString& routeNumber) {
    if (isVista()) return;
    Host& h = host();
    const QString path = paths::resolveNoCase(paths::join(folder, routeNumber + QStringLiteral("tp.csv")));
    const platform::ReadResult read = platform::readFile(path, limits::kMaxTextFileBytes);
    // A file that cannot be read leaves no announcements of an earlier route behind.
    if (!read.ok()) {
        g_table.clear();
        g_pos = 0;
        h.setGroupEnabled(false);
        return;
    }
    g_table = parseTapeFile(read.bytes);
    g_pos = 0;
    loadReadingList(folder);
    // Enabled again here because an earlier route without a readable table may have switched the
    // group off.
    if (g_voiceReady) {
        h.setGroupEnabled(true);
        h.enableButtons();
    }
    // Comes after loadReadingList, so the engine already holds this folder's reading table when it
    // prepares announcement 1.
    prefetchNext();
}

void TapeNext() {
    ++g_pos;
    // Past the end the position returns to the last line and nothing is spoken: with 5 lines, 5
    // becomes 6 and then 5 again.
    if (g_pos > TapeCount()) {
        g_pos = TapeCount();
        return;
    }
    TapeSay(g_pos);
    prefetchNext();
}

void TapeSay(int position) {
    if (position < 1 || position > TapeCount()) return;
    const PreSoundOptions o = host().preSoundOptions();
    const QString file = o.always ? o.alwaysFile : flagFile(o, TapeSoundFlag(position));
    // With o.sync the call returns only when the sound has ended, so the speech follows it instead
    // of overlapping.
    if (!file.isEmpty()) mdlSndAPI::SndPlay(file, QStringLiteral("S3"), o.sync, 0);
    TapeSpeak(position);
}

void TapeBack() {
    --g_pos;
    if (g_pos < 1) {
        g_pos = 1;
        prefetchNext();
        return;
    }
    const PreSoundOptions o = host().preSoundOptions();
    // Going back looks only at the record's flag, not at o.always, and plays on S2 where TapeSay
    // uses S3.
    const QString file = flagFile(o, TapeSoundFlag(g_pos));
    if (!file.isEmpty()) mdlSndAPI::SndPlay(file, QStringLiteral("S2"), o.sync, 0);
    TapeSpeak(g_pos);
    prefetchNext();
}

void TapeSpeak(int position) {
    if (!g_engine || position < 1 || position > TapeCount()) return;
    g_engine->stop();
    g_engine->speak(g_table[position - 1].Text);
    // State -1 is taken as a failed start: the engine is stopped and the observers are not told.
    if (g_engine->state() == -1) {
        g_engine->stop();
        return;
    }
    const auto list = speakObservers();  // a copy: an observer may remove itself
    for (const auto& [id, fn] : list) fn(position, g_table[position - 1].Text);
}

void TapeSayText(const QString& text) {
    // Blank text returns before stop(), so it does not cut what is being spoken.
    if (!g_engine || text.trimmed().isEmpty() || !VoiceReady()) return;
    g_engine->stop();
    g_engine->speak(text);
    if (g_engine->state() == -1) g_engine->stop();
}

void TapeStop() {
    if (g_engine) g_engine->stop();
}

void TapeAdjust() {
    if (!g_engine) return;
    // The host is looked up when the engine calls back; with none installed the answer is nullopt.
    g_engine->adjust([](const speech::VoiceAdjust& a) { return host().askVoiceSettings(QStringLiteral("音声の調節"), a); });
}

// Later speech calls find no engine and do nothing, while the table and position can still be
// read.
void TapeRelease() { g_engine.reset(); }

int TapePos() { return g_pos; }
int TapeCount() { return int(g_table.size()); }

int TapeStepFlag(int position) {
    if (position < 1 || position > TapeCount()) return 0;
    return g_table[position - 1].StepFlag;
}

QString TapeText(int position) {
    if (position < 1 || position > TapeCount()) return {};
    return g_table[position - 1].Text;
}

int TapeSoundFlag(int position) {
    if (position < 1 || position > TapeCount()) return 0;
    return g_table[position - 1].SoundFlag;
}

bool VoiceReady() { return g_voiceReady; }

void TapeSeek(int position) { g_pos = std::clamp(position, 0, TapeCount()); }

bool TapeSpeaking() { return g_engine && g_engine->state() == 1; }

}  // namespace mdlM_Tape
