// Reading a .4SP plug-in. The file comes from anywhere: every value is checked against
// a fixed range before it is used, and nothing is allocated from a number in the file.
#include "reslib/plugin_format.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <zint.h>

#include <array>
#include <utility>

namespace reslib::plugin {

namespace {

constexpr int kMaxTemplateChars = 500;
constexpr int kMaxCompanyChars = 100;
constexpr int kMaxCoord = 2000;
constexpr int kMaxRoute = 99999;
constexpr int kMaxStop = 32767;

struct Symbology {
    const char* name;
    int id;
};
constexpr std::array kSymbologies{
    Symbology{"codabar", BARCODE_CODABAR}, Symbology{"nw7", BARCODE_CODABAR},
    Symbology{"code39", BARCODE_CODE39},   Symbology{"code128", BARCODE_CODE128},
    Symbology{"itf", BARCODE_C25INTER},    Symbology{"ean13", BARCODE_EANX},
    Symbology{"qr", BARCODE_QRCODE},       Symbology{"datamatrix", BARCODE_DATAMATRIX},
};

struct Section {
    QString name;                               // lower case, without brackets
    std::vector<std::pair<QString, QString>> kv; // key-value sections
    QStringList lines;                          // [remarks], [companies]
};

bool isTextSection(const QString& name) { return name == u"remarks" || name == u"companies"; }

bool isKnownSection(const QString& name)
{
    for (const char* k : {"4sp", "remarks", "companies", "text", "line", "rect", "barcode"})
        if (name == QLatin1String(k))
            return true;
    return false;
}

// The values of one key-value section; any fault marks the whole file invalid.
class Fields {
public:
    Fields(const Section& s, bool& ok) : section_(s), ok_(ok) {}

    // Every key must be one the section knows, and appear once.
    void allow(std::initializer_list<const char*> keys)
    {
        for (std::size_t i = 0; i < section_.kv.size(); ++i) {
            const QString& k = section_.kv[i].first;
            bool known = false;
            for (const char* a : keys)
                known = known || k == QLatin1String(a);
            if (!known)
                ok_ = false;
            for (std::size_t j = 0; j < i; ++j)
                if (section_.kv[j].first == k)
                    ok_ = false;
        }
    }

    const QString* find(const char* key) const
    {
        for (const auto& [k, v] : section_.kv)
            if (k == QLatin1String(key))
                return &v;
        return nullptr;
    }

    bool has(const char* key) const { return find(key) != nullptr; }

    int integer(const char* key, int lo, int hi, std::optional<int> fallback = {})
    {
        const QString* v = find(key);
        if (!v) {
            if (!fallback)
                ok_ = false;
            return fallback.value_or(0);
        }
        bool good = false;
        const qlonglong n = v->toLongLong(&good);
        if (!good || n < lo || n > hi) {
            ok_ = false;
            return 0;
        }
        return int(n);
    }

    bool yesNo(const char* key, std::optional<bool> fallback = {})
    {
        const QString* v = find(key);
        if (!v) {
            if (!fallback)
                ok_ = false;
            return fallback.value_or(false);
        }
        const QString s = v->toLower();
        if (s == u"yes" || s == u"1")
            return true;
        if (s == u"no" || s == u"0")
            return false;
        ok_ = false;
        return false;
    }

    // One of the given words; its position, or the fallback when the key is absent.
    int choice(const char* key, std::initializer_list<const char*> words, std::optional<int> fallback = {})
    {
        const QString* v = find(key);
        if (!v) {
            if (!fallback)
                ok_ = false;
            return fallback.value_or(0);
        }
        const QString s = v->toLower();
        int i = 0;
        for (const char* w : words) {
            if (s == QLatin1String(w))
                return i;
            ++i;
        }
        ok_ = false;
        return 0;
    }

    QString text(const char* key)
    {
        const QString* v = find(key);
        if (!v) {
            ok_ = false;
            return {};
        }
        return *v;
    }

private:
    const Section& section_;
    bool& ok_;
};

std::optional<Template> parseTemplate(const QString& s)
{
    if (s.size() > kMaxTemplateChars)
        return {};
    Template t;
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty())
            t.pieces.push_back({Template::Field::Literal, literal, 0});
        literal.clear();
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'}') {
            if (i + 1 < s.size() && s[i + 1] == u'}') {
                literal += u'}';
                ++i;
                continue;
            }
            return {};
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
        const qsizetype close = s.indexOf(u'}', i + 1);
        if (close < 0)
            return {};
        QString name = s.mid(i + 1, close - i - 1);
        int width = 0;
        if (const qsizetype colon = name.indexOf(u':'); colon >= 0) {
            const QString w = name.mid(colon + 1);
            if (w.size() != 1 || w[0] < u'1' || w[0] > u'9')
                return {};
            width = w[0].unicode() - u'0';
            name.truncate(colon);
        }
        using F = Template::Field;
        static const std::array<std::pair<const char*, F>, 7> kNames{{{"stop", F::Stop},
                                                                      {"date", F::Date},
                                                                      {"time", F::Time},
                                                                      {"route", F::Route},
                                                                      {"ticket", F::Ticket},
                                                                      {"index", F::Index},
                                                                      {"company", F::Company}}};
        std::optional<F> field;
        for (const auto& [n, f] : kNames)
            if (name == QLatin1String(n))
                field = f;
        if (!field)
            return {};
        const bool numeric = *field == F::Route || *field == F::Ticket || *field == F::Index;
        if (width != 0 && !numeric)
            return {};
        flush();
        t.pieces.push_back({*field, {}, width});
        i = close;
    }
    flush();
    return t;
}

// Splits the text into sections; empty optional when the layout itself is wrong.
std::optional<std::vector<Section>> splitSections(const QString& text)
{
    std::vector<Section> sections;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.startsWith(u'[') && t.endsWith(u']') && t.size() >= 2) {
            const QString name = t.mid(1, t.size() - 2).trimmed().toLower();
            if (!isKnownSection(name))
                return {};
            if (sections.size() >= std::size_t(kMaxItems) + 4)
                return {};
            sections.push_back({name, {}, {}});
            continue;
        }
        if (!sections.empty() && sections.back().name == u"remarks") {
            sections.back().lines << line; // remarks are free text, comments included
            continue;
        }
        if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#'))
            continue;
        if (sections.empty())
            return {}; // text before the first section: not this format
        Section& s = sections.back();
        if (isTextSection(s.name)) {
            s.lines << t;
            continue;
        }
        const qsizetype eq = t.indexOf(u'=');
        if (eq <= 0)
            return {};
        QString key = t.left(eq).trimmed().toLower();
        QString value = t.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        s.kv.emplace_back(std::move(key), std::move(value));
    }
    return sections;
}

QColor colourOf(Fields& f, bool& ok)
{
    const QString* v = f.find("color");
    if (!v)
        return Qt::black;
    if (v->size() != 7 || !v->startsWith(u'#')) {
        ok = false;
        return Qt::black;
    }
    bool good = false;
    const uint rgb = v->mid(1).toUInt(&good, 16);
    if (!good) {
        ok = false;
        return Qt::black;
    }
    return QColor::fromRgb(QRgb(0xff000000u | rgb));
}

QRect boxOf(Fields& f)
{
    const int x = f.integer("x", -kMaxCoord, kMaxCoord);
    const int y = f.integer("y", -kMaxCoord, kMaxCoord);
    const int w = f.integer("width", 1, kMaxCoord);
    const int h = f.integer("height", 1, kMaxCoord);
    return {x, y, w, h};
}

}  // namespace

int symbologyFor(const QString& name)
{
    const QString n = name.toLower();
    for (const Symbology& s : kSymbologies)
        if (n == QLatin1String(s.name))
            return s.id;
    return 0;
}

QString expand(const Template& t, const TicketData& d)
{
    auto number = [](qint64 v, int width) {
        QString digits = QString::number(v < 0 ? -v : v);
        if (digits.size() < width)
            digits = digits.rightJustified(width, u'0');
        return v < 0 ? u'-' + digits : digits;
    };
    QString out;
    for (const Template::Piece& p : t.pieces) {
        switch (p.field) {
        case Template::Field::Literal: out += p.text; break;
        case Template::Field::Stop: out += d.stopName; break;
        case Template::Field::Date: out += d.dateText; break;
        case Template::Field::Time: out += d.timeText; break;
        case Template::Field::Route: out += number(d.route, p.width); break;
        case Template::Field::Ticket: out += number(d.ticketNo, p.width); break;
        case Template::Field::Index: out += number(d.stopIndex, p.width); break;
        case Template::Field::Company: out += d.company; break;
        }
    }
    return out;
}

namespace {

// Decodes the file: UTF-8 with or without a byte-order mark, no NUL bytes.
std::optional<QString> decode(const QByteArray& raw)
{
    if (raw.size() > kMaxFileBytes || raw.contains('\0'))
        return {};
    QByteArrayView bytes(raw);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return {};
    return text;
}

// One header, at most one [remarks] and one [companies], at most kMaxItems drawing items.
bool sectionCountsFit(const std::vector<Section>& sections)
{
    int headers = 0, remarks = 0, companies = 0;
    std::size_t drawing = 0;
    for (const Section& s : sections) {
        if (s.name == u"4sp")
            ++headers;
        else if (s.name == u"remarks")
            ++remarks;
        else if (s.name == u"companies")
            ++companies;
        else
            ++drawing;
    }
    return headers == 1 && remarks <= 1 && companies <= 1 && drawing <= std::size_t(kMaxItems);
}

int barcodeSections(const std::vector<Section>& sections)
{
    int n = 0;
    for (const Section& s : sections)
        n += s.name == u"barcode";
    return n;
}

// [4SP]: the record's fields.
PlgInfo parseHeader(const Section& s, int barcodes, bool& ok)
{
    Fields f(s, ok);
    f.allow({"version", "width", "height", "prints_date", "prints_time", "prints_route", "prints_stop",
             "prints_barcodes", "barcode_count", "max_route", "barcode_scheme", "first_stop", "last_stop"});
    if (f.integer("version", 1, 1) != 1)
        ok = false;
    PlgInfo i;
    i.width = f.integer("width", 1, kMaxSize);
    i.height = f.integer("height", 1, kMaxSize);
    i.printsDate = f.yesNo("prints_date");
    i.printsTime = f.yesNo("prints_time");
    i.printsRoute = f.yesNo("prints_route");
    i.printsStop = f.yesNo("prints_stop");
    i.printsBarcode = f.yesNo("prints_barcodes");
    i.barcodeCount = f.integer("barcode_count", 0, kMaxBarcodes, 0);
    i.maxRoute = f.integer("max_route", 0, kMaxRoute, 0);
    // The scheme must be named when bar codes are printed; 0 when it is not given at all.
    if (i.printsBarcode || f.has("barcode_scheme"))
        i.barcodeScheme = 1 + f.choice("barcode_scheme", {"sequential", "route_direction"});
    i.firstStop = f.integer("first_stop", 0, kMaxStop, 0);
    i.lastStop = f.integer("last_stop", 0, kMaxStop, 0);
    if (i.lastStop < i.firstStop)
        ok = false;
    if (i.barcodeCount != barcodes || (i.printsBarcode && barcodes == 0))
        ok = false;
    return i;
}

// [remarks]: free text, without the empty lines around it.
QString parseRemarks(const Section& s)
{
    QStringList lines = s.lines;
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty())
        lines.removeLast();
    while (!lines.isEmpty() && lines.front().trimmed().isEmpty())
        lines.removeFirst();
    return lines.join(u'\n');
}

// [companies]: one name a line.
std::optional<QStringList> parseCompanies(const Section& s)
{
    if (s.lines.size() > kMaxCompanies)
        return {};
    for (const QString& name : s.lines)
        if (name.size() > kMaxCompanyChars)
            return {};
    return s.lines;
}

void templateOf(Fields& f, const char* key, Item& it, bool& ok)
{
    if (auto t = parseTemplate(f.text(key)))
        it.content = std::move(*t);
    else
        ok = false;
}

void parseText(Fields& f, Item& it, bool& ok)
{
    f.allow({"x", "y", "width", "height", "text", "size", "font", "bold", "align", "color", "company"});
    it.kind = Item::Kind::Text;
    it.box = boxOf(f);
    it.size = f.integer("size", 4, 400, 12);
    it.mincho = f.choice("font", {"gothic", "mincho"}, 0) == 1;
    it.bold = f.yesNo("bold", false);
    static constexpr Qt::Alignment kAlign[]{Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    it.align = kAlign[f.choice("align", {"left", "center", "right"}, 0)];
    it.color = colourOf(f, ok);
    templateOf(f, "text", it, ok);
}

void parseLine(Fields& f, Item& it, bool& ok)
{
    f.allow({"x1", "y1", "x2", "y2", "thickness", "color", "company"});
    it.kind = Item::Kind::Line;
    it.from = {f.integer("x1", -kMaxCoord, kMaxCoord), f.integer("y1", -kMaxCoord, kMaxCoord)};
    it.to = {f.integer("x2", -kMaxCoord, kMaxCoord), f.integer("y2", -kMaxCoord, kMaxCoord)};
    it.thickness = f.integer("thickness", 1, 50, 1);
    it.color = colourOf(f, ok);
}

void parseRect(Fields& f, Item& it, bool& ok)
{
    f.allow({"x", "y", "width", "height", "thickness", "fill", "color", "company"});
    it.kind = Item::Kind::Rect;
    it.box = boxOf(f);
    it.thickness = f.integer("thickness", 1, 50, 1);
    it.fill = f.yesNo("fill", false);
    it.color = colourOf(f, ok);
}

void parseBarcode(Fields& f, Item& it, bool& ok)
{
    f.allow({"x", "y", "width", "height", "symbology", "data", "company"});
    it.kind = Item::Kind::Barcode;
    it.box = boxOf(f);
    it.symbology = symbologyFor(f.text("symbology"));
    if (it.symbology == 0)
        ok = false;
    templateOf(f, "data", it, ok);
}

// One drawing section, dispatched on its name; empty optional when it is invalid.
std::optional<Item> parseItem(const Section& s, int companyCount)
{
    bool ok = true;
    Fields f(s, ok);
    Item it;
    using Parser = void (*)(Fields&, Item&, bool&);
    static const std::array<std::pair<const char*, Parser>, 4> kParsers{{
        {"text", parseText}, {"line", parseLine}, {"rect", parseRect}, {"barcode", parseBarcode}}};
    bool known = false;
    for (const auto& [name, parser] : kParsers)
        if (s.name == QLatin1String(name)) {
            parser(f, it, ok);
            known = true;
        }
    if (!known)
        return {};
    it.company = f.integer("company", 0, companyCount, -1);
    if (!ok)
        return {};
    return it;
}

}  // namespace

std::optional<Plugin> parse(const QByteArray& raw)
{
    const std::optional<QString> text = decode(raw);
    if (!text)
        return {};
    const std::optional<std::vector<Section>> sections = splitSections(*text);
    if (!sections || sections->empty() || sections->front().name != u"4sp" || !sectionCountsFit(*sections))
        return {};

    Plugin p;
    bool ok = true;
    p.info = parseHeader(sections->front(), barcodeSections(*sections), ok);
    for (const Section& s : *sections) {
        if (s.name == u"remarks") {
            p.remarks = parseRemarks(s);
        } else if (s.name == u"companies") {
            std::optional<QStringList> names = parseCompanies(s);
            if (!names)
                return {};
            p.companies = std::move(*names);
        }
    }
    p.info.companyCount = int(p.companies.size());

    for (const Section& s : *sections) {
        if (s.name == u"4sp" || s.name == u"remarks" || s.name == u"companies")
            continue;
        std::optional<Item> it = parseItem(s, p.info.companyCount);
        if (!it)
            return {};
        p.items.push_back(std::move(*it));
    }
    if (!ok)
        return {};
    return p;
}

std::optional<Plugin> load(const QString& path)
{
    // Regular files only: a device or a pipe could block or never end.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.read(kMaxFileBytes + 1);
    return parse(bytes);
}

}  // namespace reslib::plugin
