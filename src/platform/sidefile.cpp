/*
 * Reads and rewrites one section of an INI-style text file. Both entry points load the file
 * through readFile under the same size cap, split it into lines and walk them with a current
 * section that starts as "General". The reader collects that section's pairs into a map; the
 * writer edits the lines in place, adds what was not there and saves the joined text in one go.
 * Nothing is kept between calls, so each write starts from what the file holds then.
 */
#include "platform/sidefile.h"

#include <QStringList>

#include "platform/limits.h"
#include "platform/readfile.h"
#include "platform/savefile.h"

namespace platform {

namespace {

// An empty result means "not a header", so "[]" leaves the current section as it is.
QString sectionOf(const QString& line) {
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith(u'[') && t.endsWith(u']')) return t.mid(1, t.size() - 2).trimmed();
    return QString();
}

QString keyOf(const QString& line) {
    const QString t = line.trimmed();
    if (t.startsWith(u';') || t.startsWith(u'#')) return QString();
    const qsizetype eq = t.indexOf(u'=');
    // "=5" has no key: the sign must come after at least one character.
    return eq > 0 ? t.left(eq).trimmed() : QString();
}

QString valueOf(const QString& line) {
    // Callers have found a key in the line first, so there is a sign. The first one splits:
    // "a=b=c" gives "b=c".
    const qsizetype eq = line.indexOf(u'=');
    // Trimming also drops the carriage return of a CRLF line, which the reader leaves on. It comes
    // before the quotes are taken off, so spaces inside them survive.
    QString v = line.mid(eq + 1).trimmed();
    // QSettings quotes a value with spaces at its ends or some punctuation.
    if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"')) v = v.mid(1, v.size() - 2);
    return v;
}

// A value stays on its line: control characters (a line break among them) become spaces.
QString oneLine(QString v) {
    for (QChar& c : v)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = u' ';
    return v;
}

bool sameSection(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The file's lines; a byte-order mark an editor put at the start is not part of the first.
QStringList linesOf(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text.split(u'\n');
}

}  // namespace

SideValues readSideFile(const QString& path, const QString& section, QString* why) {
    SideValues values;
    const ReadResult read = readFile(path, limits::kMaxSideFileBytes);
    if (!read.ok()) {
        // *why is written only here; on success or for a missing file it keeps what the caller had
        // in it.
        if (why && read.fault != ReadFault::NotFound)
            *why = read.reason.isEmpty() ? QStringLiteral("cannot be read") : read.reason;
        return values;
    }
    QString current = QStringLiteral("General");
    for (const QString& line : linesOf(read.bytes)) {
        const QString s = sectionOf(line);
        if (!s.isEmpty()) {
            current = s;
            continue;
        }
        if (!sameSection(current, section)) continue;
        const QString key = keyOf(line);
        if (!key.isEmpty()) values.insert(key, valueOf(line));
    }
    return values;
}

bool writeSideFile(const QString& path, const QString& section, const SideValues& values, QString* why) {
    auto refuse = [&](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    const ReadResult read = readFile(path, limits::kMaxSideFileBytes);
    // Only a missing file may go on as empty. After any other failure the save would replace
    // contents that were never seen.
    if (!read.ok() && read.fault != ReadFault::NotFound)
        return refuse(read.reason.isEmpty() ? QStringLiteral("cannot be read") : read.reason);

    QStringList lines;
    if (!read.bytes.isEmpty()) {
        lines = linesOf(read.bytes);
        // Text ending in a line break splits into one empty last item. The save adds that break
        // again, so keeping the item would grow the file by a blank line each time.
        if (lines.last().isEmpty()) lines.removeLast();
        for (QString& l : lines)
            if (l.endsWith(u'\r')) l.chop(1);
    }
    // The keys still to be placed; each is taken out once its line is found.
    SideValues left = values;
    QString current = QStringLiteral("General");
    qsizetype sectionEnd = -1;  // after the last key line of the section
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString s = sectionOf(lines[i]);
        if (!s.isEmpty()) {
            current = s;
            // A section with a header and no keys still gets a place for new ones, right below the
            // header.
            if (sameSection(current, section) && sectionEnd < 0) sectionEnd = i + 1;
            continue;
        }
        if (!sameSection(current, section)) continue;
        const QString key = keyOf(lines[i]);
        if (key.isEmpty()) continue;
        // For "[A]", "x=1", "", "[B]" this ends at 2, so a new key goes above the blank line.
        if (sectionEnd < 0 || sectionEnd <= i) sectionEnd = i + 1;
        const auto it = left.find(key);
        if (it != left.end()) {
            lines[i] = key + u'=' + oneLine(*it);
            left.erase(it);
        }
    }
    QStringList added;
    for (auto it = left.cbegin(); it != left.cend(); ++it) added << it.key() + u'=' + oneLine(it.value());
    // Neither a header nor a key of the section was found: it goes at the end, after a blank line.
    if (sectionEnd < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QString();
        lines << u'[' + section + u']';
        lines << added;
    } else {
        for (qsizetype k = 0; k < added.size(); ++k) lines.insert(sectionEnd + k, added[k]);
    }
    const SaveResult saved = saveFile(path, (lines.join(u'\n') + u'\n').toUtf8());
    if (!saved.ok) return refuse(saved.reason);
    return true;
}

}  // namespace platform
