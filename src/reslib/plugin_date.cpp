// The parts of a ticket's date and time: the calendar, the Japanese era, the weekday.
#include "reslib/plugin_format.h"

#include <QDate>
#include <QRegularExpression>

namespace reslib::plugin {

// Reads a date written month-day-year with hyphens or year/month/day with slashes, and a time
// whose seconds may be left out and then count as 0. The two texts are judged apart, so a bad date
// still leaves a good time. Whatever fails to read keeps the defaults of DateParts.
DateParts dateParts(const QString& dateText, const QString& timeText) {
    DateParts out;
    static const QRegularExpression us(QStringLiteral("^(\\d{1,2})-(\\d{1,2})-(\\d{4})$"));
    static const QRegularExpression jp(QStringLiteral("^(\\d{4})/(\\d{1,2})/(\\d{1,2})$"));
    static const QRegularExpression hms(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    const QString d = dateText.trimmed();
    QDate date;
    if (const auto m = us.match(d); m.hasMatch())
        date = QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    else if (const auto m2 = jp.match(d); m2.hasMatch())
        date = QDate(m2.captured(1).toInt(), m2.captured(2).toInt(), m2.captured(3).toInt());
    if (date.isValid()) {
        out.year = date.year();
        out.month = date.month();
        out.day = date.day();
        static const char16_t* kWeekdays[] = {u"月", u"火", u"水", u"木", u"金", u"土", u"日"};
        // Qt counts weekdays from Monday as 1 to Sunday as 7, hence the step down by one.
        out.weekday = QString::fromUtf16(kWeekdays[date.dayOfWeek() - 1]);
        struct Era {
            QDate from;
            const char16_t* name;
        };
        // Newest first, since the loop stops at the first era already begun on that date; a date
        // before the oldest entry gets no era.
        static const Era kEras[] = {{QDate(2019, 5, 1), u"令和"},
                                    {QDate(1989, 1, 8), u"平成"},
                                    {QDate(1926, 12, 25), u"昭和"},
                                    {QDate(1912, 7, 30), u"大正"},
                                    {QDate(1868, 10, 23), u"明治"}};
        for (const Era& e : kEras)
            if (date >= e.from) {
                out.era = QString::fromUtf16(e.name);
                // The era's first calendar year counts as 1: 30 April 2019 gives 2019 - 1989 + 1 =
                // 31.
                out.eraYear = date.year() - e.from.year() + 1;
                break;
            }
    }
    if (const auto m = hms.match(timeText.trimmed()); m.hasMatch()) {
        const int h = m.captured(1).toInt(), mi = m.captured(2).toInt();
        const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
        if (h < 24 && mi < 60 && s < 60) {
            out.hour = h;
            out.minute = mi;
            out.second = s;
        }
    }
    return out;
}

}  // namespace reslib::plugin
