// The bar codes a plug-in can draw: the symbologies by name, and the check that the data
// of a [barcode] fits its symbology's characters and length whatever the ticket holds.
#include "reslib/plugin_internal.h"

#include <zint.h>

#include <array>
#include <memory>

namespace reslib::plugin {

namespace {

using namespace internal;
using F = Template::Field;

// Character rules shared by the symbologies. allowed() tests a character against a rule and
// allowedText() words the rule for messages, so a new entry needs a case in both.
enum class Chars { Codabar, Code39, Digits, Ean, Latin1 };

// One name a plug-in may write, with the libzint symbology it selects and the rule for its data.
struct Symbology {
    const char* name;
    int id;
    Chars chars;
    int maxLength;  // what libzint takes at most; 0 where it depends on the characters
};
// Names must be lower case here, because find() lowers the name it is given before comparing. Two
// names may share one id, as codabar and nw7 do.
constexpr std::array kSymbologies{
    Symbology{"codabar", BARCODE_CODABAR, Chars::Codabar, 60},
    Symbology{"nw7", BARCODE_CODABAR, Chars::Codabar, 60},
    Symbology{"code39", BARCODE_CODE39, Chars::Code39, 85},
    Symbology{"code128", BARCODE_CODE128, Chars::Latin1, 0},
    Symbology{"itf", BARCODE_C25INTER, Chars::Digits, 90},
    Symbology{"ean13", BARCODE_EANX, Chars::Ean, 0},
    Symbology{"qr", BARCODE_QRCODE, Chars::Latin1, 0},
    Symbology{"datamatrix", BARCODE_DATAMATRIX, Chars::Latin1, 0},
};

// The result points into the constant table and stays valid; null means an unknown name.
const Symbology* find(const QString& name) {
    const QString n = name.toLower();
    for (const Symbology& s : kSymbologies)
        if (n == QLatin1String(s.name)) return &s;
    return nullptr;
}

bool isStartStop(QChar c) { return QStringView(u"ABCDabcd").contains(c); }

// Whether c may stand inside the data (for NW-7: between its start and stop letters).
bool allowed(Chars set, QChar c) {
    const char16_t u = c.unicode();
    const bool digit = u >= u'0' && u <= u'9';
    switch (set) {
        case Chars::Codabar: return digit || QStringView(u"-$:/.+").contains(c);
        case Chars::Code39:
            return digit || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || QStringView(u" -.$/+%").contains(c);
        case Chars::Digits: return digit;
        case Chars::Ean: return digit || u == u'+';
        // encode() passes the data as Latin-1, one byte per character, so anything above 0xFF has
        // no byte to travel in. NUL is refused too.
        case Chars::Latin1: return u >= 1 && u <= 0xFF;
    }
    return false;
}

QString allowedText(Chars set) {
    switch (set) {
        case Chars::Codabar: return tr("数字と - $ : / . +、両端に A, B, C, D のどれか");
        case Chars::Code39: return tr("英数字、空白と - . $ / + %");
        case Chars::Digits: return tr("数字");
        case Chars::Ean: return tr("数字（追加コードの + も）");
        case Chars::Latin1: return tr("英数字と記号（ASCII と Latin-1 の文字）");
    }
    return {};
}

QString shownChar(QChar c) { return c == u' ' ? tr("空白") : tr("「%1」").arg(c); }

// Every character a placeholder can put into the data.
QString charsOf(const Template::Piece& p, const BarcodeBounds& b) {
    // The set is wider than one ticket needs: a date lists both separators, since either form may
    // come. So {date} is refused for itf because of "-", and {time} for code39 because of ":".
    // Fields without a case of their own count as digits.
    switch (p.field) {
        case F::Literal: return p.text;
        case F::Date: return QStringLiteral("0123456789-/");
        case F::Time: return QStringLiteral("0123456789:");
        case F::Company: return b.companies.join(QString());
        default: return QStringLiteral("0123456789");
    }
}

QString nameOf(F field) {
    switch (field) {
        case F::Stop: return QStringLiteral("{stop}");
        case F::Era: return QStringLiteral("{era}");
        case F::Weekday: return QStringLiteral("{weekday}");
        case F::Date: return QStringLiteral("{date}");
        case F::Time: return QStringLiteral("{time}");
        case F::Company: return QStringLiteral("{company}");
        default: return tr("数の差し込み");
    }
}

// What libzint returned, with its own error text; the text is empty when no symbol could be
// created.
struct Encoded {
    int result = 0;
    QString reason;
};

// Encodes without drawing, to learn whether libzint accepts the data. The symbol is freed on
// return, after its error text has been copied into the result.
Encoded encode(int symbology, const QString& text) {
    const QByteArray data = text.toLatin1();
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> s(ZBarcode_Create(), ZBarcode_Delete);
    if (!s) return {ZINT_ERROR_MEMORY, {}};
    s->symbology = symbology;
    s->input_mode = DATA_MODE;
    const int r = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
    return {r, QString::fromLatin1(s->errtxt)};
}

// The longest values a ticket can give each placeholder; both date forms the console passes.
std::array<TicketData, 2> longestTickets(const BarcodeBounds& b) {
    TicketData d;
    d.route = b.maxRoute > 0 ? b.maxRoute : 99999;  // the console takes five digits
    // The largest 16-bit signed value, the type in which the drawing call takes the ticket number
    // and the stop index. The stop index falls back to it when the plug-in names no last stop.
    d.ticketNo = 32767;
    d.stopIndex = b.lastStop > 0 ? b.lastStop : 32767;
    d.timeText = QStringLiteral("23:59:59");
    for (const QString& c : b.companies)
        if (c.size() > d.company.size()) d.company = c;
    // 2048 is 令和30年: two digits of the era's year.
    TicketData us = d, jp = d;
    us.dateText = QStringLiteral("12-28-2048");
    jp.dateText = QStringLiteral("2048/12/28");
    return {us, jp};
}

// Small everyday values, for the final check. Without companies the name is empty, as value(0)
// gives an empty text for an empty list.
TicketData typicalTicket(const BarcodeBounds& b) {
    TicketData d;
    d.route = 1;
    d.ticketNo = 1;
    d.stopIndex = 1;
    d.dateText = QStringLiteral("12-20-2026");
    d.timeText = QStringLiteral("08:05:30");
    d.company = b.companies.value(0);
    return d;
}

}  // namespace

// Returns the libzint id, or 0 for a name that is not in the table.
int symbologyFor(const QString& name) {
    const Symbology* s = find(name);
    return s ? s->id : 0;
}

namespace internal {

// Returns the first fault found as a message for the user, or empty text when there is none. An
// unknown symbology also returns empty, so the name itself has to be checked through symbologyFor.
// Characters are checked before anything is encoded, which lets the encoding below judge length
// and whatever else libzint objects to.
QString barcodeFault(const QString& symbologyName, const Template& data, const BarcodeBounds& bounds) {
    const Symbology* sym = find(symbologyName);
    if (!sym) return {};
    const QString name = symbologyName.toLower();
    if (data.pieces.empty()) return tr("バーコードに入れるデータを書いてください");
    // Japanese never reaches a bar code: the data is carried as Latin-1.
    for (const Template::Piece& p : data.pieces)
        if (p.field == F::Stop || p.field == F::Era || p.field == F::Weekday)
            return tr("%1 は漢字・かなになるため、バーコードには入れられません").arg(nameOf(p.field));

    const std::vector<Template::Piece>& pieces = data.pieces;
    const bool codabar = sym->chars == Chars::Codabar;
    if (codabar) {
        const Template::Piece& first = pieces.front();
        const Template::Piece& last = pieces.back();
        // Start and stop letters must be written literally; a placeholder at either end fails even
        // if its value would fit. front() and back() need literal pieces that are not empty.
        const bool starts = first.field == F::Literal && isStartStop(first.text.front());
        // The size test keeps a lone "A" from serving as both start and stop letter.
        const bool ends =
            last.field == F::Literal && isStartStop(last.text.back()) && (pieces.size() > 1 || last.text.size() > 1);
        if (!starts || !ends)
            return tr("%1 は A, B, C, D のどれかで始め、どれかで終えてください（例: A{route:3}{index:3}A）").arg(name);
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Template::Piece& p = pieces[i];
        QString chars = charsOf(p, bounds);
        // NW-7's start and stop letters are checked above.
        if (codabar && i == pieces.size() - 1) chars.chop(1);
        // A single literal loses both ends: "A12A" is checked as "12". In "AB12A" the "B" remains
        // and is refused, since these letters may stand only at the ends.
        if (codabar && i == 0) chars.remove(0, 1);
        for (const QChar c : chars) {
            if (allowed(sym->chars, c)) continue;
            if (p.field == F::Literal)
                return tr("%1 は %2 に使えない文字です（使えるのは %3）")
                    .arg(shownChar(c), name, allowedText(sym->chars));
            if (p.field == F::Company)
                return tr("{company} に入る社名の %1 は %2 に使えません（使えるのは %3）")
                    .arg(shownChar(c), name, allowedText(sym->chars));
            return tr("%1 には %2 が入り、%3 に使えません（使えるのは %4）")
                .arg(nameOf(p.field), shownChar(c), name, allowedText(sym->chars));
        }
    }

    // Both date forms are tried, as the characters in them can change how much room the encoder
    // needs.
    for (const TicketData& d : longestTickets(bounds)) {
        const QString longest = expand(data, d);
        // Only a length error counts here. Any other result is left to the check with typical
        // values below.
        if (encode(sym->id, longest).result != ZINT_ERROR_TOO_LONG) continue;
        // The table's limit is quoted when there is one; with 0 the message says just that the
        // data does not fit.
        if (sym->maxLength > 0)
            return tr("長すぎます: 最長で %1 文字になり、%2 は %3 文字までです")
                .arg(longest.size())
                .arg(name)
                .arg(sym->maxLength);
        return tr("長すぎます: 最長で %1 文字になり、%2 に入りきりません").arg(longest.size()).arg(name);
    }
    // What the checks above do not know (an EAN-13 check digit, a length too short).
    const QString typical = expand(data, typicalTicket(bounds));
    // Results below ZINT_ERROR are success or warnings and pass; from there on they are errors,
    // reported with libzint's reason and the sample data that caused them.
    if (const Encoded e = encode(sym->id, typical); e.result >= ZINT_ERROR)
        return tr("%1 では描けません: %2（データ「%3」のとき）").arg(name, e.reason, typical);
    return {};
}

}  // namespace internal

}  // namespace reslib::plugin
