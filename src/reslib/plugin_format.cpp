// Reading a .4SP plug-in. The file comes from anywhere: every value is checked against
// a fixed range before it is used, and nothing is allocated from a number in the file.
// Each fault is reported with its line and key, so that a designer can mend the file.
#include "reslib/plugin_format.h"
#include "reslib/plugin_internal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QStringDecoder>

#include "platform/readfile.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <utility>
#include <variant>

namespace reslib::plugin {

namespace {

using namespace internal;

// Turns the bytes of a plug-in file into a Plugin, or into a list of faults. load reads the file
// and hands it to parse, which decodes the text, cuts it into sections, and reads the companies
// first, then the drawing items, then the header, because each step needs numbers from the one
// before. One Faults object is passed through these steps; a bad value in a section is noted there
// and replaced, so that reading goes on and further faults are found. Fields gives the section
// parsers checked access to their keys. A single fault is enough for parse to return nothing.
constexpr int kMaxCompanyChars = 100;
constexpr int kMaxCoord = 2000;
constexpr int kMaxRoute = 99999;
constexpr int kMaxStop = 32767;
constexpr int kMaxFaults = 100;
constexpr int kMaxPictureSide = 4000;
// A single 4000 × 4000 picture takes 16,000,000 of these 16,777,216 pixels, so a second of that
// size is refused.
constexpr qint64 kMaxPicturePixels = 16 * 1024 * 1024;  // all pictures of one file together

using F = Template::Field;

// Lower case, because splitSections lowers a heading before looking it up here. A new drawing
// section also needs an entry in the table of parseItem.
constexpr std::array kSectionNames{"4sp",  "remarks", "companies", "text",   "line",
                                   "rect", "ellipse", "image",     "barcode"};

// The key is stored in lower case and the value without its outer quotes. Parsers keep pointers to
// entries, so the sections that hold them must not change while a file is being parsed.
struct Entry {
    QString key;
    QString value;
    int line = 0;
};

struct Section {
    QString name;                                // lower case, without brackets
    int line = 0;                                // of the [name] line
    std::vector<Entry> kv;                       // key-value sections
    std::vector<std::pair<int, QString>> lines;  // [remarks], [companies]: line number and text
};

// Collects the faults of one file, up to a bound.
class Faults {
public:
    void add(int line, QString key, QString text) {
        if (list_.size() < std::size_t(kMaxFaults))
            list_.push_back({line, std::move(key), std::move(text)});
        else
            truncated_ = true;
    }
    bool empty() const { return list_.empty(); }
    // Faults of the whole file first, then in line order; a note last when some were left out.
    std::vector<Fault> sorted() const {
        std::vector<Fault> out = list_;
        std::stable_sort(out.begin(), out.end(), [](const Fault& a, const Fault& b) { return a.line < b.line; });
        if (truncated_) out.push_back({0, {}, tr("誤りが多すぎるため、ここから先は省きました")});
        return out;
    }

private:
    std::vector<Fault> list_;
    bool truncated_ = false;
};

// A section's name as the format writes it.
QString shown(const QString& name) { return u'[' + (name == u"4sp" ? QStringLiteral("4SP") : name) + u']'; }

bool isTextSection(const QString& name) { return name == u"remarks" || name == u"companies"; }

bool isKnownSection(const QString& name) {
    for (const char* k : kSectionNames)
        if (name == QLatin1String(k)) return true;
    return false;
}

QString joinWords(std::initializer_list<const char*> words) {
    QStringList out;
    for (const char* w : words) out << QLatin1String(w);
    return out.join(u", ");
}

QString rangeText(int lo, int hi) { return tr("%1 から %2 までの整数を書いてください").arg(lo).arg(hi); }

// A value with a ';' in it was probably meant to end in a comment.
QString withCommentHint(const QString& text, const QString& value) {
    if (!value.contains(u';')) return text;
    return text + tr("（行の途中の ; は注釈になりません。注釈は行を分けて書いてください）");
}

// The values of one key-value section; each fault is reported where it lies.
class Fields {
public:
    Fields(const Section& s, Faults& faults) : section_(s), faults_(faults) {}

    // Every key must be one the section knows, and appear once.
    void allow(std::initializer_list<const char*> keys) {
        for (std::size_t i = 0; i < section_.kv.size(); ++i) {
            const Entry& e = section_.kv[i];
            bool known = false;
            for (const char* a : keys) known = known || e.key == QLatin1String(a);
            if (!known)
                faults_.add(
                    e.line, e.key,
                    tr("%1 にこのキーはありません（使えるのは %2）").arg(shown(section_.name), joinWords(keys)));
            for (std::size_t j = 0; j < i; ++j)
                if (section_.kv[j].key == e.key) {
                    faults_.add(e.line, e.key, tr("同じキーが %1行目にもあります").arg(section_.kv[j].line));
                    break;
                }
        }
    }

    const Entry* find(const char* key) const {
        for (const Entry& e : section_.kv)
            if (e.key == QLatin1String(key)) return &e;
        return nullptr;
    }

    bool has(const char* key) const { return find(key) != nullptr; }

    void missing(const char* key) {
        faults_.add(section_.line, QLatin1String(key), tr("%1 にはこのキーが必要です").arg(shown(section_.name)));
    }

    void fault(const Entry& e, const QString& text) { faults_.add(e.line, e.key, withCommentHint(text, e.value)); }

    // Without a fallback the key is required. A fault still yields a number, so the caller can
    // read on and report more in one pass. The fallback is not held to the range: parseItem passes
    // -1 with a range from 0, to mark an absent key.
    int integer(const char* key, int lo, int hi, std::optional<int> fallback = {}) {
        const Entry* e = find(key);
        if (!e) {
            if (!fallback) missing(key);
            return fallback.value_or(0);
        }
        bool good = false;
        const qlonglong n = e->value.toLongLong(&good);
        if (!good || n < lo || n > hi) {
            fault(*e, lo == hi ? tr("%1 を書いてください").arg(lo) : rangeText(lo, hi));
            return fallback.value_or(lo);
        }
        return int(n);
    }

    bool yesNo(const char* key, std::optional<bool> fallback = {}) {
        const Entry* e = find(key);
        if (!e) {
            if (!fallback) missing(key);
            return fallback.value_or(false);
        }
        const QString s = e->value.toLower();
        if (s == u"yes" || s == u"1") return true;
        if (s == u"no" || s == u"0") return false;
        fault(*e, tr("yes か no を書いてください"));
        return fallback.value_or(false);
    }

    // One of the given words; its position, or the fallback when the key is absent.
    int choice(const char* key, std::initializer_list<const char*> words, std::optional<int> fallback = {}) {
        const Entry* e = find(key);
        if (!e) {
            if (!fallback) missing(key);
            return fallback.value_or(0);
        }
        // The position in the list is the result, so the order of the words matters: parseText
        // uses it as an index into its alignments, and parseHeader adds 1, which makes sequential
        // 1 and route_direction 2.
        const QString s = e->value.toLower();
        int i = 0;
        for (const char* w : words) {
            if (s == QLatin1String(w)) return i;
            ++i;
        }
        fault(*e, tr("%1 のどれかを書いてください").arg(joinWords(words)));
        return fallback.value_or(0);
    }

    const Entry* text(const char* key) {
        const Entry* e = find(key);
        if (!e) missing(key);
        return e;
    }

private:
    const Section& section_;
    Faults& faults_;
};

// Splits the text into sections, reporting lines that fit no section.
std::vector<Section> splitSections(const QString& text, Faults& faults) {
    std::vector<Section> sections;
    bool skipping = false;  // inside an unknown section: its lines are not read
    bool tooMany = false;
    const QStringList lines = text.split(u'\n');
    int number = 0;
    for (QString line : lines) {
        ++number;
        // Splitting at newlines leaves a carriage return on files with CRLF line ends; remarks are
        // stored untrimmed, so it must go here.
        if (line.endsWith(u'\r')) line.chop(1);
        const QString t = line.trimmed();
        // Headings are tested before anything else, so a remark line that is wholly in brackets
        // ends the remarks too. A heading with text after its bracket is not taken as one.
        if (t.startsWith(u'[') && t.endsWith(u']') && t.size() >= 2) {
            const QString name = t.mid(1, t.size() - 2).trimmed().toLower();
            // Set first and cleared once the section is accepted: both early exits below then
            // leave the lines of a refused section unread.
            skipping = true;
            if (!isKnownSection(name)) {
                faults.add(number, t,
                           tr("この節はありません（使えるのは [4SP] [remarks] [companies] [text] [line] [rect] "
                              "[ellipse] [image] [barcode]）"));
                continue;
            }
            // Room for kMaxItems drawing sections plus [4SP], [remarks] and [companies]. Beyond
            // that no section is stored, which bounds the list whatever the file holds, and
            // tooMany keeps this to one fault.
            if (sections.size() >= std::size_t(kMaxItems) + 3) {
                if (!tooMany) faults.add(number, t, tr("描画項目は %1 個までです").arg(kMaxItems));
                tooMany = true;
                continue;
            }
            skipping = false;
            sections.push_back({name, number, {}, {}});
            continue;
        }
        if (!sections.empty() && !skipping && sections.back().name == u"remarks") {
            sections.back().lines.emplace_back(number, line);  // remarks are free text, comments included
            continue;
        }
        // Comes before the check for a first section, so blank lines and comments may stand above
        // it. A # opens a comment at the start of a line alone, so a colour such as #FF0000 after
        // the = is untouched.
        if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#') || skipping) continue;
        if (sections.empty()) {
            faults.add(number, {}, tr("最初の節の前には注釈と空行しか書けません（最初の行は [4SP] にしてください）"));
            skipping = true;
            continue;
        }
        Section& s = sections.back();
        if (isTextSection(s.name)) {
            s.lines.emplace_back(number, t);
            continue;
        }
        const qsizetype eq = t.indexOf(u'=');
        // Zero means nothing stands before the =. The split is at the first one, so text = a=b has
        // the key text and the value a=b.
        if (eq <= 0) {
            faults.add(number, {}, tr("「キー = 値」の形で書いてください"));
            continue;
        }
        QString key = t.left(eq).trimmed().toLower();
        QString value = t.mid(eq + 1).trimmed();
        // One outer pair of quotes is dropped after trimming, which lets a value begin or end with
        // spaces. The length check leaves a lone quote as it is.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) value = value.mid(1, value.size() - 2);
        s.kv.push_back({std::move(key), std::move(value), number});
    }
    return sections;
}

QColor colourOf(Fields& f) {
    const Entry* e = f.find("color");
    if (!e) return Qt::black;
    // The length is checked here because toUInt would also take shorter or longer numbers. #FF0000
    // reads as 0xff0000, and the mask makes that 0xffff0000, opaque red.
    bool good = e->value.size() == 7 && e->value.startsWith(u'#');
    uint rgb = 0;
    if (good) rgb = e->value.mid(1).toUInt(&good, 16);
    if (!good) {
        f.fault(*e, tr("#RRGGBB の形で書いてください（例: 赤は #FF0000）"));
        return Qt::black;
    }
    return QColor::fromRgb(QRgb(0xff000000u | rgb));
}

QRect boxOf(Fields& f) {
    // The position may be negative, so an item can begin left of or above the origin; width and
    // height start at 1. Separate statements read the four keys, and report missing ones, in a
    // fixed order.
    const int x = f.integer("x", -kMaxCoord, kMaxCoord);
    const int y = f.integer("y", -kMaxCoord, kMaxCoord);
    const int w = f.integer("width", 1, kMaxCoord);
    const int h = f.integer("height", 1, kMaxCoord);
    return {x, y, w, h};
}

// Decodes the file: UTF-8 with or without a byte-order mark, no NUL bytes.
std::optional<QString> decode(const QByteArray& raw, Faults& faults) {
    if (raw.size() > kMaxFileBytes) {
        faults.add(0, {}, tr("ファイルが大きすぎます（%1 KiB まで）").arg(kMaxFileBytes / 1024));
        return {};
    }
    QByteArrayView bytes(raw);
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
    // Stateless makes the decoder treat the input as complete, so a character cut off at the end
    // counts as an error instead of waiting for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!raw.contains('\0') && !utf8.hasError()) return text;
    // Say on which line the first bad byte is.
    int line = 1;
    // The newline byte cannot be part of a longer UTF-8 character, so each line can be decoded
    // alone, and the first that fails gives the number. NUL needs its own test, since it is valid
    // UTF-8.
    for (QByteArrayView rest = bytes; !rest.isEmpty(); ++line) {
        const qsizetype nl = rest.indexOf('\n');
        const QByteArrayView one = nl < 0 ? rest : rest.first(nl);
        QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        (void)QString(d.decode(one));
        if (one.contains('\0')) {
            faults.add(line, {}, tr("NUL バイトがあります（テキストファイルではありません）"));
            return {};
        }
        if (d.hasError()) {
            faults.add(
                line, {},
                tr("UTF-8 で書いてください（Shift_JIS などの文字コードは読めません。UTF-8 で保存し直してください）"));
            return {};
        }
        if (nl < 0) break;
        rest = rest.sliced(nl + 1);
    }
    faults.add(0, {}, tr("UTF-8 で書いてください"));
    return {};
}

// The placeholders the drawing uses, for the descriptive fields left out of [4SP].
struct Uses {
    bool date = false, time = false, route = false, stop = false;
    void add(const Template& t) {
        for (const Template::Piece& p : t.pieces) {
            switch (p.field) {
                case F::Date:
                case F::Year:
                case F::Month:
                case F::Day:
                case F::Era:
                case F::EraYear:
                case F::Weekday: date = true; break;
                case F::Time:
                case F::Hour:
                case F::Minute:
                case F::Second: time = true; break;
                case F::Route: route = true; break;
                case F::Stop: stop = true; break;
                default: break;
            }
        }
    }
};

// [4SP]: the record's fields.
PlgInfo parseHeader(const Section& s, int barcodes, const Uses& uses, Faults& faults) {
    Fields f(s, faults);
    f.allow({"version", "width", "height", "prints_date", "prints_time", "prints_route", "prints_stop",
             "prints_barcodes", "barcode_count", "max_route", "barcode_scheme", "first_stop", "last_stop"});
    f.integer("version", 1, 1);
    PlgInfo i;
    i.width = f.integer("width", 1, kMaxSize);
    i.height = f.integer("height", 1, kMaxSize);
    // What the items were seen to use is the fallback here and in the next lines. A written value
    // wins over it, even where the two differ.
    i.printsDate = f.yesNo("prints_date", uses.date);
    i.printsTime = f.yesNo("prints_time", uses.time);
    i.printsRoute = f.yesNo("prints_route", uses.route);
    i.printsStop = f.yesNo("prints_stop", uses.stop);
    i.printsBarcode = f.yesNo("prints_barcodes", barcodes > 0);
    i.barcodeCount = f.integer("barcode_count", 0, kMaxBarcodes, barcodes);
    i.maxRoute = f.integer("max_route", 0, kMaxRoute, 0);
    // 0 when bar codes are neither printed nor described.
    if (i.printsBarcode || f.has("barcode_scheme"))
        i.barcodeScheme = 1 + f.choice("barcode_scheme", {"sequential", "route_direction"}, 0);
    i.firstStop = f.integer("first_stop", 0, kMaxStop, 0);
    i.lastStop = f.integer("last_stop", 0, kMaxStop, 0);
    // Both default to 0, so first_stop = 5 without last_stop lands here as 0 < 5. The fault goes
    // on a line that exists: last_stop if written, else first_stop.
    if (i.lastStop < i.firstStop) {
        if (const Entry* e = f.find("last_stop"))
            f.fault(*e, tr("first_stop（%1）以上にしてください").arg(i.firstStop));
        else if (const Entry* first = f.find("first_stop"))
            f.fault(*first, tr("last_stop も書いてください（書かなければ 0 で、first_stop より小さくなります）"));
    }
    // An absent or unreadable barcode_count falls back to the number of sections, so this catches
    // a readable count that disagrees, such as 2 written over three [barcode] sections.
    if (const Entry* e = f.find("barcode_count"); e && i.barcodeCount != barcodes)
        f.fault(*e, tr("[barcode] の数（%1）と同じにしてください（書かなければ数えます）").arg(barcodes));
    if (i.printsBarcode && barcodes == 0) {
        const Entry* e = f.find("prints_barcodes");
        faults.add(e ? e->line : s.line, QStringLiteral("prints_barcodes"),
                   tr("yes なら [barcode] が一つ以上必要です"));
    }
    return i;
}

// [remarks]: free text, without the empty lines around it.
QString parseRemarks(const Section& s) {
    QStringList lines;
    for (const auto& [n, text] : s.lines) lines << text;
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) lines.removeLast();
    while (!lines.isEmpty() && lines.front().trimmed().isEmpty()) lines.removeFirst();
    return lines.join(u'\n');
}

// [companies]: one name a line.
QStringList parseCompanies(const Section& s, Faults& faults) {
    QStringList names;
    for (const auto& [n, name] : s.lines) {
        if (names.size() == kMaxCompanies) {
            faults.add(n, {}, tr("社名は %1 までです").arg(kMaxCompanies));
            break;
        }
        if (name.size() > kMaxCompanyChars)
            faults.add(n, {}, tr("社名は %1 文字までにしてください").arg(kMaxCompanyChars));
        // An overlong name is still counted: dropping it would lower companyCount and bring
        // further faults on items that use the highest company number.
        names << name;
    }
    return names;
}

// What each drawing section needs to know beyond its own lines.
struct ItemContext {
    Faults& faults;
    QString folder;
    std::map<QString, QImage>& pictures;  // read once each
    qint64& pixels;                       // of every picture read so far
    // The [barcode] sections' symbology and data lines, checked once the header is read.
    struct BarcodeLines {
        // Points into the sections held by parse, which must stay unmoved until checkBarcodes has
        // run. The item is kept as an index because the item list may reallocate as it grows.
        const Entry* symbology;
        const Entry* data;
        std::size_t item;
    };
    std::vector<BarcodeLines> barcodes;
    // parse sets this to the size of the item list before each parseItem call, which is where the
    // finished item will land.
    std::size_t nextItem = 0;
};

// The template of the key, or its fault; the entry when it was read.
const Entry* templateOf(Fields& f, const char* key, Item& it) {
    // Null covers both a missing key, reported by text, and a template that fails to parse,
    // reported below; one test thus tells a caller to skip further checks.
    const Entry* e = f.text(key);
    if (!e) return nullptr;
    auto t = parseTemplate(e->value);
    if (auto* good = std::get_if<Template>(&t)) {
        it.content = std::move(*good);
        return e;
    }
    const auto& bad = std::get<TemplateError>(t);
    f.fault(*e, bad.where.isEmpty() ? bad.text : bad.where + QStringLiteral(": ") + bad.text);
    return nullptr;
}

void parseText(Fields& f, Item& it, ItemContext&) {
    f.allow({"x", "y", "width", "height", "text", "size", "font", "bold", "align", "color", "company"});
    it.kind = Item::Kind::Text;
    it.box = boxOf(f);
    it.size = f.integer("size", 4, 400, 12);
    it.mincho = f.choice("font", {"gothic", "mincho"}, 0) == 1;
    it.bold = f.yesNo("bold", false);
    static constexpr Qt::Alignment kAlign[]{Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    it.align = kAlign[f.choice("align", {"left", "center", "right"}, 0)];
    it.color = colourOf(f);
    templateOf(f, "text", it);
}

void parseLine(Fields& f, Item& it, ItemContext&) {
    f.allow({"x1", "y1", "x2", "y2", "thickness", "color", "company"});
    it.kind = Item::Kind::Line;
    it.from = {f.integer("x1", -kMaxCoord, kMaxCoord), f.integer("y1", -kMaxCoord, kMaxCoord)};
    it.to = {f.integer("x2", -kMaxCoord, kMaxCoord), f.integer("y2", -kMaxCoord, kMaxCoord)};
    it.thickness = f.integer("thickness", 1, 50, 1);
    it.color = colourOf(f);
}

// [rect] and [ellipse] take the same keys.
void parseShape(Fields& f, Item& it) {
    f.allow({"x", "y", "width", "height", "thickness", "fill", "color", "company"});
    it.box = boxOf(f);
    it.thickness = f.integer("thickness", 1, 50, 1);
    it.fill = f.yesNo("fill", false);
    it.color = colourOf(f);
}

void parseRect(Fields& f, Item& it, ItemContext&) {
    it.kind = Item::Kind::Rect;
    parseShape(f, it);
}

void parseEllipse(Fields& f, Item& it, ItemContext&) {
    it.kind = Item::Kind::Ellipse;
    parseShape(f, it);
}

// The picture named by the entry, from the plug-in's folder only; empty with a fault.
QImage readPicture(Fields& f, const Entry& e, ItemContext& c) {
    const QString name = e.value;
    if (c.folder.isEmpty()) {
        f.fault(e, tr("画像はプラグインのファイルから読むときだけ使えます"));
        return {};
    }
    // Cleaning folds inner steps before the test: a/../b.png becomes b.png and passes,
    // a/../../b.png becomes ../b.png and is refused.
    const QString clean = QDir::cleanPath(name);
    if (name.isEmpty() || QDir::isAbsolutePath(name) || clean == u".." || clean.startsWith(u"../")) {
        f.fault(e, tr("プラグインと同じフォルダ（またはその下）の画像ファイル名を書いてください"));
        return {};
    }
    const QFileInfo info(QDir(c.folder).filePath(clean));
    // Regular files only, and none that a link takes out of the folder.
    const QString root = QFileInfo(c.folder).canonicalFilePath();
    // A canonical path has its links resolved and is empty for a file that does not exist. The
    // added slash stops a folder named plug from matching a neighbour named plug2.
    const QString real = info.canonicalFilePath();
    if (!info.isFile() || real.isEmpty() || !real.startsWith(root + u'/')) {
        f.fault(e, tr("画像ファイル %1 が見つかりません").arg(name));
        return {};
    }
    // Looked up after the path checks and before reading, so a picture used by ten items is read
    // and counted once. The returned QImage shares its pixels with the cached one.
    if (auto cached = c.pictures.find(real); cached != c.pictures.end()) return cached->second;
    const platform::ReadResult read = platform::readFile(real, kMaxPictureBytes);
    if (read.fault == platform::ReadFault::TooLarge) {
        f.fault(e, tr("画像ファイルは 1 MB までにしてください"));
        return {};
    }
    if (!read.ok()) {
        f.fault(e, tr("画像ファイル %1 を開けません").arg(name));
        return {};
    }
    const QByteArray& bytes = read.bytes;
    QBuffer buffer;
    buffer.setData(bytes);
    // Format and size are asked for before read is called, so an unsuitable picture is turned away
    // before its pixels are decoded.
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    const QSize size = reader.size();
    const bool known = format == "png" || format == "bmp" || format == "gif" || format == "jpeg";
    if (!known) {
        f.fault(e, tr("PNG, BMP, GIF, JPEG のどれかの画像にしてください"));
        return {};
    }
    if (!size.isValid()) {
        f.fault(e, tr("画像ファイル %1 が壊れているか、読めない形式です").arg(name));
        return {};
    }
    // The product is taken in 64 bits, and earlier pictures count too: after one of 4000 × 4000,
    // 777,216 pixels are left.
    if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide ||
        c.pixels + qint64(size.width()) * size.height() > kMaxPicturePixels) {
        f.fault(e, tr("画像が大きすぎます（一枚 %1 × %1 ピクセルまで）").arg(kMaxPictureSide));
        return {};
    }
    QImage img;
    // The decoded size must match the announced one, since the pixel budget was checked against
    // the latter.
    if (!reader.read(&img) || img.isNull() || img.size() != size) {
        f.fault(e, tr("画像ファイル %1 が壊れているか、読めない形式です").arg(name));
        return {};
    }
    c.pixels += qint64(size.width()) * size.height();
    img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    c.pictures.emplace(real, img);
    return img;
}

void parsePicture(Fields& f, Item& it, ItemContext& c) {
    f.allow({"x", "y", "width", "height", "image", "stretch", "company"});
    it.kind = Item::Kind::Picture;
    it.box = boxOf(f);
    it.stretch = f.yesNo("stretch", false);
    if (const Entry* e = f.text("image")) it.picture = readPicture(f, *e, c);
}

void parseBarcode(Fields& f, Item& it, ItemContext& c) {
    f.allow({"x", "y", "width", "height", "symbology", "data", "company"});
    it.kind = Item::Kind::Barcode;
    it.box = boxOf(f);
    const Entry* symbology = f.text("symbology");
    if (symbology) {
        // 0 marks a name that is not known, and the data is then not queued for checkBarcodes. Its
        // template is still read, so both lines can be reported at once.
        it.symbology = symbologyFor(symbology->value);
        if (it.symbology == 0)
            f.fault(*symbology,
                    tr("nw7, codabar, code39, code128, itf, ean13, qr, datamatrix のどれかを書いてください"));
    }
    const Entry* data = templateOf(f, "data", it);
    // Only data that was read is checked against its symbology.
    if (it.symbology != 0 && data) c.barcodes.push_back({symbology, data, c.nextItem});
}

// Data a bar code could never draw (a character or a length its symbology does not take)
// is a fault of its data line; the header's max_route and last_stop bound the numbers.
void checkBarcodes(const ItemContext& c, const Plugin& p, Faults& faults) {
    // Runs after parseHeader, because max_route and last_stop come from there and the drawing
    // sections are read earlier.
    const BarcodeBounds bounds{p.info.maxRoute, p.info.lastStop, p.companies};
    for (const auto& b : c.barcodes) {
        const QString why = barcodeFault(b.symbology->value, p.items[b.item].content, bounds);
        if (!why.isEmpty()) faults.add(b.data->line, b.data->key, withCommentHint(why, b.data->value));
    }
}

// One drawing section, dispatched on its name.
Item parseItem(const Section& s, int companyCount, ItemContext& c) {
    Fields f(s, c.faults);
    Item it;
    using Parser = void (*)(Fields&, Item&, ItemContext&);
    static const std::array<std::pair<const char*, Parser>, 6> kParsers{{{"text", parseText},
                                                                         {"line", parseLine},
                                                                         {"rect", parseRect},
                                                                         {"ellipse", parseEllipse},
                                                                         {"image", parsePicture},
                                                                         {"barcode", parseBarcode}}};
    for (const auto& [name, parser] : kParsers)
        if (s.name == QLatin1String(name)) parser(f, it, c);
    // Read here for the six kinds alike, but each parser must name company in its allow list or
    // the key would be reported as unknown. Absent gives -1, outside the accepted range and so
    // distinct from 0.
    it.company = f.integer("company", 0, companyCount, -1);
    return it;
}

// One header first, at most one [remarks] and one [companies].
void checkSectionCounts(const std::vector<Section>& sections, Faults& faults) {
    if (sections.empty() || sections.front().name != u"4sp")
        faults.add(sections.empty() ? 1 : sections.front().line, QStringLiteral("[4SP]"),
                   tr("最初の節は [4SP] にしてください"));
    std::map<QString, int> first;
    int drawing = 0;
    for (const Section& s : sections) {
        // The order of the conditions matters: the counter rises for drawing sections alone.
        // Testing for equality reports the excess once, at the first section over the limit.
        if (s.name != u"4sp" && !isTextSection(s.name) && ++drawing == kMaxItems + 1)
            faults.add(s.line, shown(s.name), tr("描画項目は %1 個までです").arg(kMaxItems));
        if (!isTextSection(s.name) && s.name != u"4sp") continue;
        if (auto [at, fresh] = first.emplace(s.name, s.line); !fresh)
            faults.add(s.line, shown(s.name),
                       tr("この節は一つだけにしてください（%1行目にもあります）").arg(at->second));
    }
}

}  // namespace

QString faultText(const Fault& f) {
    QString where;
    if (f.line > 0) where = tr("%1行目").arg(f.line);
    if (!f.key.isEmpty()) where = where.isEmpty() ? f.key + u':' : tr("%1 %2:").arg(where, f.key);
    return where.isEmpty() ? f.text : tr("%1 %2").arg(where, f.text);
}

std::optional<Plugin> parse(const QByteArray& raw, std::vector<Fault>* faultsOut, const QString& folder) {
    Faults faults;
    // Each exit goes through here. The caller's list is overwritten even on success, when it
    // becomes empty, and one fault is enough to drop the plug-in.
    auto finish = [&](std::optional<Plugin> p) -> std::optional<Plugin> {
        if (faultsOut) *faultsOut = faults.sorted();
        if (!faults.empty()) return {};
        return p;
    };
    const std::optional<QString> text = decode(raw, faults);
    if (!text) return finish({});
    const std::vector<Section> sections = splitSections(*text, faults);
    checkSectionCounts(sections, faults);

    Plugin p;
    // The companies are read ahead of the items wherever they stand in the file, because their
    // number is the upper limit of an item's company key.
    for (const Section& s : sections) {
        if (s.name == u"remarks" && p.remarks.isEmpty())
            p.remarks = parseRemarks(s);
        else if (s.name == u"companies" && p.companies.isEmpty())
            p.companies = parseCompanies(s, faults);
    }
    p.info.companyCount = int(p.companies.size());

    std::map<QString, QImage> pictures;
    qint64 pixels = 0;
    ItemContext context{faults, folder, pictures, pixels, {}, 0};
    Uses uses;
    int barcodes = 0;
    for (const Section& s : sections) {
        if (s.name == u"4sp" || isTextSection(s.name)) continue;
        context.nextItem = p.items.size();
        Item it = parseItem(s, p.info.companyCount, context);
        if (it.kind == Item::Kind::Text || it.kind == Item::Kind::Barcode) uses.add(it.content);
        barcodes += it.kind == Item::Kind::Barcode;
        p.items.push_back(std::move(it));
    }
    // Read after the items so that they can supply its fallbacks. Where another section comes
    // first the header is skipped, and checkSectionCounts has already reported that.
    if (!sections.empty() && sections.front().name == u"4sp") {
        // parseHeader returns a whole new PlgInfo, so the company count has to be carried across
        // the assignment.
        const int companies = p.info.companyCount;
        p.info = parseHeader(sections.front(), barcodes, uses, faults);
        p.info.companyCount = companies;
    }
    checkBarcodes(context, p, faults);
    return finish(std::move(p));
}

std::optional<Plugin> load(const QString& path, std::vector<Fault>* faults) {
    auto fail = [&](const QString& text) -> std::optional<Plugin> {
        if (faults) *faults = {Fault{0, {}, text}};
        return {};
    };
    // Regular files only: a device or a pipe could block or never end.
    const platform::ReadResult read = platform::readFile(path, kMaxFileBytes + 1, platform::Oversize::Head);
    // TooLarge goes on to parse: the read asked for one byte over the limit, so decode sees the
    // excess and reports it.
    switch (read.fault) {
        case platform::ReadFault::None:
        case platform::ReadFault::TooLarge: break;
        case platform::ReadFault::NotFound: return fail(tr("ファイルがありません"));
        case platform::ReadFault::NotRegular: return fail(tr("普通のファイルではありません"));
        default: return fail(tr("ファイルを開けません"));
    }
    return parse(read.bytes, faults, QFileInfo(path).absolutePath());
}

QString firstFault(const QString& path) {
    // Does a full load, pictures included. The front of the sorted list is a fault of the whole
    // file if there is one, else the one on the lowest line.
    std::vector<Fault> faults;
    if (load(path, &faults) || faults.empty()) return {};
    return faultText(faults.front());
}

}  // namespace reslib::plugin
