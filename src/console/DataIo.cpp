/*
 * Holds the fare table of the current route and fills it from a binary route file. ReadFareFile
 * builds the path, lets parse read the whole file into a separate list of records, then copies
 * that list through SetTableItem into FareTable and sets StopCount and CurStop. A failed read
 * shows one message and leaves these globals as they were. The file is a 16-bit record count, then
 * for each record a name length, the cp932 name, a ticket number and kCells cells.
 */
#include "console/DataIo.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <limits>
#include <vector>

#include "platform/cp932.h"
#include "platform/msgbox.h"
#include "platform/paths.h"

namespace DataIo {

// Rows run from 1 to kRows and serve directly as the index, hence the extra element; SetTableItem
// refuses row 0.
std::array<StopRecord, kRows + 1> FareTable;
int16_t StopCount = 0;
int16_t CurStop = 0;
int16_t StartSection = 1;
QString RouteText;

QString describe(TableResult r) {
    switch (r) {
    case TableResult::Ok: return {};
    case TableResult::OutOfRange: return QStringLiteral("運賃テーブルの範囲外に書き込もうとしました。");
    case TableResult::Overflow: return QStringLiteral("運賃テーブルに格納できない大きさの値です。");
    case TableResult::TypeMismatch: return QStringLiteral("運賃テーブルに格納できない形式の値です。");
    }
    return {};
}

namespace {

bool inTable(int row, int column) { return row >= 1 && row <= kRows && column >= 1 && column <= kColumns; }

// Column 2 is the ticket number and later columns go to Cells from index 1, so column 5 lands in
// Cells[3]. Column 1, the name, must be handled before calling this.
void storeNumber(StopRecord& r, int column, int16_t v) {
    if (column == 2)
        r.TicketNo = v;
    else
        r.Cells[column - 2] = v;
}

}  // namespace

TableResult SetTableItem(int row, int column, long long value) {
    if (!inTable(row, column)) return TableResult::OutOfRange;
    StopRecord& r = FareTable[row];
    if (column == 1) {
        r.StopName = QString::number(value);
        return TableResult::Ok;
    }
    // Checked before the cast, which would turn 40000 into -25536.
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        return TableResult::Overflow;
    storeNumber(r, column, static_cast<int16_t>(value));
    return TableResult::Ok;
}

TableResult SetTableItem(int row, int column, const QString& value) {
    if (!inTable(row, column)) return TableResult::OutOfRange;
    if (column == 1) {
        FareTable[row].StopName = value;
        return TableResult::Ok;
    }
    // Takes a whole decimal number with an optional sign and white space around it: " +7 " is
    // stored as 7, while "1.5" or blank text is a TypeMismatch. "40000" passes here and comes back
    // as Overflow from the numeric overload.
    static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    if (!whole.match(value).hasMatch()) return TableResult::TypeMismatch;
    bool ok = false;
    const long long v = value.trimmed().toLongLong(&ok);
    if (!ok) return TableResult::Overflow;  // digits only, so too long for any integer
    return SetTableItem(row, column, v);
}

void ClearTable() {
    for (StopRecord& r : FareTable) r = StopRecord{};
}

QString RouteNumberText(const QString& routeText) {
    // The route is entered as digits only; its value is the digit run without leading zeros.
    QString digits;
    for (QChar c : routeText) {
        // Only ASCII digits count, so "12-3" gives "12" and a full-width digit ends the run too.
        if (c < u'0' || c > u'9') break;
        if (digits.isEmpty() && c == u'0') continue;
        digits += c;
    }
    // "000" and text without a leading digit both leave nothing collected and give "0".
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

namespace msg {
QString zeroRecords() { return QStringLiteral("指定した系統はデータの数が0(未登録)の可能性があります..."); }
QString sectionTooLarge() {
    return QStringLiteral("指定した区間はデータの数よりも多いです...\r\n  解決法：正しい区間を入力して下さい.");
}
QString notFound() { return QStringLiteral("指定した系統のデータがありません..."); }
QString tooManyRecords() {
    return QStringLiteral("指定した系統はデータの数が301を超えています...\r\n  解決法：データの数を301以下にして下さい.");
}
QString truncated() {
    return QStringLiteral(
        "指定した系統のデータは途中で切れています(ファイルが壊れている可能性があります)...\r\n"
        "  解決法：正しいデータファイルを用意して下さい.");
}
QString cannotRead() {
    return QStringLiteral(
        "指定した系統のデータを読み込めませんでした...\r\n  解決法：ファイルの場所と読み取りの権限を確認して下さい.");
}
}  // namespace msg

namespace {

// What reading the file came to; the file is closed by the time it is returned.
struct Parsed {
    // Records are filled only for Ok; each failure returns an empty list, even when some records
    // had already been read.
    enum class Kind { Ok, NotFound, CannotRead, Zero, Section, TooMany, Truncated } kind = Kind::Ok;
    std::vector<StopRecord> records;
};

// Little-endian and signed: bytes 2C 01 give 300, FF FF give -1. The step through uint8_t keeps a
// byte of 80 or above from being sign-extended into the high half.
int16_t le16(const char* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(p[0])) |
                                static_cast<uint16_t>(static_cast<uint8_t>(p[1])) << 8);
}

Parsed parse(const QString& path, int startSection) {
    using K = Parsed::Kind;
    Parsed out;
    if (!QFileInfo(path).isFile()) return {K::NotFound, {}};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {K::CannotRead, {}};

    // Reads exactly n bytes or reports why not: a short read at the end is a cut-off file.
    auto take = [&f](qint64 n, QByteArray& into) -> K {
        if (f.bytesAvailable() < n) return K::Truncated;
        into = f.read(n);
        // A short read without a device error means the file ended early; with one, the file could
        // not be read.
        if (into.size() != n) return f.error() == QFileDevice::NoError ? K::Truncated : K::CannotRead;
        return K::Ok;
    };

    const qint64 size = f.size();
    if (size == 0) return {K::Zero, {}};  // an empty file holds no records
    QByteArray head;
    if (K k = take(2, head); k != K::Ok) return {k, {}};
    const int n = le16(head.constData());
    if (n == 0) return {K::Zero, {}};
    // The section must lie below the last record: with 10 records, 9 is accepted and 10 refused.
    // For a section of 1 or more this also stops a negative count before it reaches reserve.
    if (n - 1 < startSection) return {K::Section, {}};
    if (n > kRows) return {K::TooMany, {}};

    out.records.reserve(static_cast<size_t>(n));
    for (int k = 1; k <= n; ++k) {
        QByteArray bytes;
        if (K e = take(2, bytes); e != K::Ok) return {e, {}};
        // Back to unsigned, so a length of 32768 or more does not turn negative.
        const qint64 nameLen = static_cast<uint16_t>(le16(bytes.constData()));
        // Check the whole record against what is left before allocating for it.
        if (f.bytesAvailable() < nameLen + 2 + 2 * kCells) return {K::Truncated, {}};
        StopRecord r;
        if (K e = take(nameLen, bytes); e != K::Ok) return {e, {}};
        r.StopName = cp932::decode(bytes);
        if (K e = take(2 + 2 * kCells, bytes); e != K::Ok) return {e, {}};
        r.TicketNo = le16(bytes.constData());
        // Cell c sits at byte 2 * c, because the ticket number takes bytes 0 and 1.
        for (int c = 1; c <= kCells; ++c) r.Cells[c] = le16(bytes.constData() + 2 * c);
        out.records.push_back(std::move(r));
    }
    return out;  // bytes after the last record are not ours to judge
}

}  // namespace

bool ReadFareFile(const QString& folder, const QString& routeNumberText, int16_t startSection) {
    using K = Parsed::Kind;
    const QString path = paths::resolveNoCase(paths::join(folder, routeNumberText + QStringLiteral(".hy3")));
    Parsed p = parse(path, startSection);
    switch (p.kind) {
    case K::Ok: break;
    case K::NotFound: platform::msgBox(msg::notFound()); return false;
    case K::CannotRead: platform::msgBox(msg::cannotRead()); return false;
    case K::Zero: platform::msgBox(msg::zeroRecords()); return false;
    case K::Section: platform::msgBox(msg::sectionTooLarge()); return false;
    case K::TooMany: platform::msgBox(msg::tooManyRecords()); return false;
    case K::Truncated: platform::msgBox(msg::truncated()); return false;
    }

    // The file was whole and fits: clear first, so rows above N never keep an older route.
    ClearTable();
    int row = 0;
    for (const StopRecord& r : p.records) {
        ++row;
        // The results need no check here: parse has limited the rows to kRows, and the numbers are
        // already 16-bit.
        SetTableItem(row, 1, r.StopName);
        SetTableItem(row, 2, r.TicketNo);
        for (int c = 3; c <= kColumns; ++c) SetTableItem(row, c, r.Cells[c - 2]);
    }
    StopCount = static_cast<int16_t>(p.records.size());
    // CurStop counts from 0 while sections and rows count from 1, so section 1 gives 0.
    CurStop = static_cast<int16_t>(startSection - 1);
    return true;
}

}  // namespace DataIo
