/*
 * Builds comma-separated records: record passes each string through field, which adds quotes only
 * where needed, and joins the results.
 */
#include "formats/CsvWriter.h"

namespace csv {

namespace {

bool blank(QChar c) { return c == u' ' || c == u'\t' || c.isSpace(); }

}  // namespace

QString field(QStringView text) {
    // A blank edge needs quotes because a reader may trim unquoted fields; isSpace also catches
    // wide spaces such as U+3000.
    bool quote = !text.isEmpty() && (blank(text.front()) || blank(text.back()));
    for (QChar c : text) {
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r') {
            quote = true;
            break;
        }
    }
    if (!quote) return text.toString();
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (QChar c : text) {
        if (c == u'"') out += u'"';
        out += c;
    }
    out += u'"';
    return out;
}

QString record(const QStringList& fields) {
    QString out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) out += u',';
        out += field(fields[i]);
    }
    return out;
}

}  // namespace csv
