/*
 * Holds the one lit-or-not state of a stop request and what goes with it: a chime, an announcement
 * once that has sounded, and the signals others follow. request() lights it and clear() puts it
 * out; a call that would change nothing returns false and has no effect. The single-shot timer
 * announce_ links the two sounds, with its delay read from the chime's WAV header. The options and
 * the passenger seed are read from and written to one section of a side file, by functions apart
 * from the lit state.
 */
#include "console/StopRequest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>

#include "board/sidefiles.h"
#include "platform/settingsplace.h"
#include "sound/mdlM_Tape.h"
#include "sound/mdlSndAPI.h"

namespace {

// No value means the usual place beside the settings; any value, once set, is used as it is.
std::optional<QString> g_sideFile;
const QString kSection = QStringLiteral("request");
// A longer chime does not hold the announcement back beyond this.
constexpr int kLongestWaitMs = 3000;

// How long a WAV file plays, from its header; a short default for anything else.
int playMs(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // Only the start of the file is read; if the data chunk's header is not within it, the default
    // of 800 ms applies.
    const QByteArray head = f.read(4096);
    if (head.size() < 44 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE") return 800;
    qsizetype at = 12;
    quint32 byteRate = 0;
    while (at + 8 <= head.size()) {
        const QByteArray id = head.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(head.constData() + at + 4);
        if (id == "fmt " && at + 16 <= head.size()) byteRate = qFromLittleEndian<quint32>(head.constData() + at + 16);
        if (id == "data") {
            if (byteRate == 0) return 800;
            // Bytes of sound divided by bytes a second, worked out in 64 bits as the size times
            // 1000 can exceed 32. 176400 bytes at 88200 a second give 2000 ms; ten seconds of
            // sound would give 3000.
            return int(std::min<qint64>(kLongestWaitMs, qint64(size) * 1000 / byteRate));
        }
        // To the next chunk: 8 bytes of header, the contents, and a padding byte after an odd
        // size, so a size of 5 moves on by 14.
        at += 8 + qsizetype(size) + (size & 1);
    }
    return 800;
}

}  // namespace

QString StopRequest::byName(By by) {
    switch (by) {
        case By::Button: return QStringLiteral("button");
        case By::Key: return QStringLiteral("key");
        case By::Remote: return QStringLiteral("remote");
        case By::Passenger: return QStringLiteral("passenger");
    }
    return {};
}

// An absolute path, so it still holds if the working directory changes later; empty when neither
// folder has the file, which makes request() light without a chime.
QString StopRequest::defaultChime() {
    const QString name = QStringLiteral("sounds/stop-request.wav");
    // The installed sample, else the sample folder a run from the source tree starts in.
    for (const QString& dir : {settingsplace::sampleDir(), QDir::currentPath()}) {
        if (dir.isEmpty()) continue;
        const QString path = QDir(dir).filePath(name);
        if (QFileInfo(path).isFile()) return QFileInfo(path).absoluteFilePath();
    }
    return {};
}

StopRequest::ScopedSideFile::ScopedSideFile(const QString& path) : ScopedReplace(g_sideFile, path) {}

QString StopRequest::sideFileName() {
    return g_sideFile ? *g_sideFile : sidefiles::besideSettings(QStringLiteral("request.ini"));
}

StopRequest::Options StopRequest::loadOptions() {
    const platform::SideValues v = sidefiles::read(sideFileName(), kSection);
    Options o;
    // A missing key and an empty value differ: only the missing one gets the default, while an
    // empty one is kept as the choice of no chime. The announcement works the same way.
    o.chime = v.contains(QStringLiteral("chime")) ? v.value(QStringLiteral("chime")) : defaultChime();
    o.announcement = v.contains(QStringLiteral("announcement")) ? v.value(QStringLiteral("announcement"))
                                                                : defaultAnnouncement();
    o.strip = v.value(QStringLiteral("strip")) == u"1";
    o.passengers = v.value(QStringLiteral("passengers")) == u"1";
    bool ok = false;
    const int chance = v.value(QStringLiteral("chance")).toInt(&ok);
    // Text that is no number leaves the default of Options; a number out of range is brought in,
    // 250 becoming 100.
    if (ok) o.chance = std::clamp(chance, 0, 100);
    return o;
}

// Kept apart from Options, and saveOptions() does not list it. No value is returned when the key
// is absent or unreadable, so that 0 remains a usable seed.
std::optional<quint32> StopRequest::passengerSeed() {
    bool ok = false;
    const quint32 seed = sidefiles::read(sideFileName(), kSection).value(QStringLiteral("seed")).toUInt(&ok);
    return ok ? std::optional<quint32>(seed) : std::nullopt;
}

bool StopRequest::saveOptions(const Options& o) {
    return sidefiles::write(sideFileName(), kSection,
                            {{QStringLiteral("chime"), o.chime},
                             {QStringLiteral("announcement"), o.announcement},
                             {QStringLiteral("strip"), o.strip ? QStringLiteral("1") : QStringLiteral("0")},
                             {QStringLiteral("passengers"), o.passengers ? QStringLiteral("1") : QStringLiteral("0")},
                             {QStringLiteral("chance"), QString::number(o.chance)}});
}

StopRequest::StopRequest(QObject* parent)
    : QObject(parent), say_([](const QString& text) { mdlM_Tape::TapeSayText(text); }) {
    announce_.setSingleShot(true);
    connect(&announce_, &QTimer::timeout, this, [this] {
        // The text is looked at when the timer fires, not when the request was made, so a change
        // of options in between counts. Blank text says nothing.
        if (lit_ && say_ && !options_.announcement.trimmed().isEmpty()) say_(options_.announcement);
    });
}

bool StopRequest::request(By by) {
    if (lit_) return false;
    // Set before any signal, so a listener that requests again is turned away above.
    lit_ = true;
    // The chime at once, as on a bus; the announcement once it has sounded.
    const bool chime = !options_.chime.isEmpty();
    if (chime) mdlSndAPI::SndPlay(options_.chime, QStringLiteral("S4"), false, 0);
    // Without a chime the delay is 0, but the announcement still waits for the event loop and so
    // comes after the signals below.
    announce_.start(chime ? playMs(options_.chime) : 0);
    emit lit(by);
    emit changed(true);
    return true;
}

bool StopRequest::clear(const QString& why) {
    if (!lit_) return false;
    lit_ = false;
    // Drops an announcement still waiting for the chime to end, so nothing is said for a request
    // already cleared.
    announce_.stop();
    emit cleared(why);
    emit changed(false);
    return true;
}
