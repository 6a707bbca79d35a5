// The placeholders of texts and bar-code data: split once when the file is read, filled
// in at every drawing.
#include "reslib/plugin_internal.h"

#include <array>

namespace reslib::plugin {

namespace internal {

namespace {

using F = Template::Field;
// numeric marks the placeholders that may carry a digit count, as in {route:3}. parseTemplate
// refuses a count on the others, because expand pads numbers only.
struct FieldName {
    const char* name;
    F field;
    bool numeric;
};
// The one list of placeholder names: parseTemplate looks names up here, with upper and lower case
// kept apart, and fieldList quotes it in the fault text. A new field also needs its case in
// expand.
constexpr std::array kFieldNames{
    FieldName{"stop", F::Stop, false},       FieldName{"date", F::Date, false},
    FieldName{"time", F::Time, false},       FieldName{"route", F::Route, true},
    FieldName{"ticket", F::Ticket, true},    FieldName{"index", F::Index, true},
    FieldName{"company", F::Company, false}, FieldName{"year", F::Year, true},
    FieldName{"month", F::Month, true},      FieldName{"day", F::Day, true},
    FieldName{"era", F::Era, false},         FieldName{"era_year", F::EraYear, true},
    FieldName{"weekday", F::Weekday, false}, FieldName{"hour", F::Hour, true},
    FieldName{"minute", F::Minute, true},    FieldName{"second", F::Second, true},
};

QString fieldList() {
    QStringList names;
    for (const FieldName& n : kFieldNames) names << u'{' + QLatin1String(n.name) + u'}';
    return names.join(u' ');
}

}  // namespace

// One pass over the text. Plain characters gather in literal, which becomes a piece when a
// placeholder starts or the text ends; the first error ends the pass. "No.{route:3} {{A}}" gives
// the literal "No.", the route with width 3, and the literal " {A}".
std::variant<Template, TemplateError> parseTemplate(const QString& s) {
    if (s.size() > kMaxTemplateChars) return TemplateError{{}, tr("%1 文字までにしてください").arg(kMaxTemplateChars)};
    Template t;
    QString literal;
    auto flush = [&] {
        // No empty piece is stored, so placeholders that touch leave nothing between them, and an
        // empty text gives a template without pieces.
        if (!literal.isEmpty()) t.pieces.push_back({Template::Field::Literal, literal, 0});
        literal.clear();
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // Reached only outside a placeholder, since i jumps over the closing brace of each one. In
        // "}}}" the first two give one brace and the third is the error.
        if (c == u'}') {
            if (i + 1 < s.size() && s[i + 1] == u'}') {
                literal += u'}';
                ++i;
                continue;
            }
            return TemplateError{QStringLiteral("}"), tr("対になる { がありません（} を書くには }} とします）")};
        }
        if (c != u'{') {
            literal += c;
            continue;
        }
        if (i + 1 < s.size() && s[i + 1] == u'{') {
            literal += u'{';
            ++i;
            continue;
        }
        // The first } ends the placeholder, so doubled braces have no meaning inside one.
        const qsizetype close = s.indexOf(u'}', i + 1);
        if (close < 0) return TemplateError{s.mid(i, 12), tr("} で閉じてください（{ を書くには {{ とします）")};
        const QString whole = s.mid(i, close - i + 1);
        QString name = s.mid(i + 1, close - i - 1);
        QString width;
        const qsizetype colon = name.indexOf(u':');
        // The colon, not the width text, tells whether a count was written: "{route:}" has an
        // empty width and is refused below. "{route:3:4}" splits at its first colon and fails
        // there too, as "3:4" is not one character.
        if (colon >= 0) {
            width = name.mid(colon + 1);
            name.truncate(colon);
        }
        const FieldName* field = nullptr;
        for (const FieldName& n : kFieldNames)
            if (name == QLatin1String(n.name)) field = &n;
        if (!field) return TemplateError{whole, tr("この差し込みはありません（使えるのは %1）").arg(fieldList())};
        if (colon >= 0 && !field->numeric) return TemplateError{whole, tr("{%1} には桁数を付けられません").arg(name)};
        if (colon >= 0 && (width.size() != 1 || width[0] < u'1' || width[0] > u'9'))
            return TemplateError{whole, tr("桁数は 1 から 9 までの数字一つで書いてください（例: {%1:3}）").arg(name)};
        flush();
        t.pieces.push_back({field->field, {}, colon >= 0 ? width[0].unicode() - u'0' : 0});
        // The loop's own ++i then steps past the closing brace.
        i = close;
    }
    flush();
    return t;
}

}  // namespace internal

using F = Template::Field;

QString expand(const Template& t, const TicketData& d) {
    // The value is taken as qint64 so that the lowest 32-bit route can be negated without
    // overflow. The sign goes before the padded digits: -7 at width 3 is "-007". A number longer
    // than its width is kept whole.
    auto number = [](qint64 v, int width) {
        QString digits = QString::number(v < 0 ? -v : v);
        if (digits.size() < width) digits = digits.rightJustified(width, u'0');
        return v < 0 ? u'-' + digits : digits;
    };
    // A date or time part that cannot be read prints nothing.
    auto part = [&](int v, int width) { return v < 0 ? QString() : number(v, width); };
    // The date and time are read at the first piece that needs a part of them, then kept for the
    // rest of this call; a template without such pieces does not read them at all.
    std::optional<DateParts> dp;
    auto parts = [&]() -> const DateParts& {
        if (!dp) dp = dateParts(d.dateText, d.timeText);
        return *dp;
    };
    QString out;
    for (const Template::Piece& p : t.pieces) {
        switch (p.field) {
            case F::Literal: out += p.text; break;
            case F::Stop: out += d.stopName; break;
            case F::Date: out += d.dateText; break;
            case F::Time: out += d.timeText; break;
            case F::Route: out += number(d.route, p.width); break;
            case F::Ticket: out += number(d.ticketNo, p.width); break;
            case F::Index: out += number(d.stopIndex, p.width); break;
            case F::Company: out += d.company; break;
            case F::Year: out += part(parts().year, p.width); break;
            case F::Month: out += part(parts().month, p.width); break;
            case F::Day: out += part(parts().day, p.width); break;
            case F::Era: out += parts().era; break;
            // The first year of an era prints 元 whatever width is asked: {era}{era_year:2} gives
            // 令和元 for year 1 and 令和07 for year 7.
            case F::EraYear: out += parts().eraYear == 1 ? QStringLiteral("元") : part(parts().eraYear, p.width); break;
            case F::Weekday: out += parts().weekday; break;
            case F::Hour: out += part(parts().hour, p.width); break;
            case F::Minute: out += part(parts().minute, p.width); break;
            case F::Second: out += part(parts().second, p.width); break;
        }
    }
    return out;
}

}  // namespace reslib::plugin
