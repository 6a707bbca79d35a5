/*
 * Writes announcements as CSV lines, each a text field and two decimal flags, with the text
 * encoded before it is quoted.
 */
#include "tpcsvbuilder.h"

#include "platform/cp932.h"

namespace tpcsv {

QByteArray line(const Line& l) {
    QByteArray text = cp932::encodeLossy(l.text);
    // Searching encoded bytes works because the second byte of a CP932 character is 0x40 or
    // higher, never a comma or quote. The text A,"B" becomes "A,""B""".
    if (text.contains(',') || text.contains('"')) text = '"' + text.replace("\"", "\"\"") + '"';
    return text + ',' + QByteArray::number(l.stepFlag) + ',' + QByteArray::number(l.soundFlag);
}

QByteArray file(const QList<Line>& lines, const QByteArray& eol) {
    QByteArray out;
    for (const Line& l : lines) out += line(l) + eol;
    return out;
}

}  // namespace tpcsv
