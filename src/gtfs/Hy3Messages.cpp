/*
 * Turns the English messages of the .hy3 reader and writer into translated ones by matching their
 * exact wording and carrying the numbers over. A text that matches nothing yields an empty string,
 * and the caller then falls back to the untranslated description. The patterns must therefore stay
 * in step with the wording of the messages they match.
 */
#include "gtfs/Hy3Messages.h"

#include "gtfs/Msg.h"

#include <QRegularExpression>

namespace hy3 {

using gtfs::Msg;

namespace {

// Words the reader puts into "file ends inside the ...".
QString part(const QString& english) {
    if (english == u"name length") return Msg::tr("name length");
    if (english == u"stop name") return Msg::tr("stop name");
    if (english == u"ticket number and cells") return Msg::tr("ticket number and cells");
    return {};
}

QString message(const QString& m) {
    static const QRegularExpression truncated(
        QStringLiteral("^file ends inside the (.+): (\\d+) bytes needed, (\\d+) left$")),
        tooShort(QStringLiteral("^file is too short to hold the stop count \\((\\d+) bytes\\)$")),
        negative(QStringLiteral("^stop count is negative \\((-?\\d+)\\)$")),
        tooMany(QStringLiteral("^file holds (\\d+) stops; at most (\\d+) can be used$")),
        writeMany(QStringLiteral("^(\\d+) stops; a fare file holds at most (\\d+)$"));
    QRegularExpressionMatch x;
    // An unknown part name counts as no match, so a sentence is never half translated.
    if ((x = truncated.match(m)).hasMatch() && !part(x.captured(1)).isEmpty())
        return Msg::tr("file ends inside the %1: %2 bytes needed, %3 left")
            .arg(part(x.captured(1)), x.captured(2), x.captured(3));
    if ((x = tooShort.match(m)).hasMatch())
        return Msg::tr("file is too short to hold the stop count (%1 bytes)").arg(x.captured(1));
    if ((x = negative.match(m)).hasMatch()) return Msg::tr("stop count is negative (%1)").arg(x.captured(1));
    if ((x = tooMany.match(m)).hasMatch())
        return Msg::tr("file holds %1 stops; at most %2 can be used").arg(x.captured(1), x.captured(2));
    if ((x = writeMany.match(m)).hasMatch())
        return Msg::tr("%1 stops; a fare file holds at most %2").arg(x.captured(1), x.captured(2));
    if (m == u"stop name is not valid code page 932 text") return Msg::tr("stop name is not valid code page 932 text");
    return {};
}

}  // namespace

QString describeLocalized(const Hy3Error& e) {
    const QString m = message(e.message);
    // Falls back as a whole, position included, so that the two languages do not mix.
    if (m.isEmpty()) return describe(e);  // as the reader said it, in one language
    QString where;
    // Records count from 1 and bytes from 0, so a record of 0 or an offset below 0 means "not
    // given". Record 3 with offset 120 gives "record 3 (byte 120)".
    if (e.record > 0 && e.offset >= 0)
        where = Msg::tr("record %1 (byte %2)").arg(e.record).arg(e.offset);
    else if (e.record > 0)
        where = Msg::tr("record %1").arg(e.record);
    else if (e.offset >= 0)
        where = Msg::tr("byte %1").arg(e.offset);
    return where.isEmpty() ? m : Msg::tr("%1: %2").arg(where, m);
}

}  // namespace hy3
