/*
 * Holds the fare table in memory and refills it from a route's .hy3 file. ReadFareFile has parse
 * read and judge the file first, and only a good result goes on to clear the table and store the
 * records through SetTableItem. Any other outcome is turned into a message for the user, with the
 * table and its counters left as they were. These are namespace-level variables, so a successful
 * load replaces the route for every user of them.
 */
#include "formats/DataIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <limits>

#include "formats/hy3file.h"
#include "platform/paths.h"
#include "platform/readfile.h"

namespace DataIo {

// Rows count from 1, so the array has one extra element and SetTableItem refuses index 0.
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

// Expects a column already checked by inTable and not 1, the name column, which both SetTableItem
// overloads handle themselves. Column 3 lands in Cells[1].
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
    // The range is tested before the cast, which would otherwise change the number silently: 32768
    // gives Overflow and the old cell stays.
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
    // Blanks around the number and a sign are accepted, so " +12 " stores 12, while "12.5" and an
    // empty text give TypeMismatch.
    static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    if (!whole.match(value).hasMatch()) return TableResult::TypeMismatch;
    bool ok = false;
    const long long v = value.trimmed().toLongLong(&ok);
    if (!ok) return TableResult::Overflow;  // digits only, so too long for any integer
    // The numeric overload applies the 16-bit limit, so "40000" parses here and still comes back
    // as Overflow.
    return SetTableItem(row, column, v);
}

void ClearTable() {
    for (StopRecord& r : FareTable) r = StopRecord{};
}

namespace msg {
QString zeroRecords() { return QStringLiteral("指定した系統はデータの数が0(未登録)の可能性があります..."); }
QString sectionTooLarge() {
    return QStringLiteral("指定した区間はデータの数よりも多いです...\r\n  解決法：正しい区間を入力して下さい.");
}
QString notFound() { return QStringLiteral("指定した系統のデータがありません..."); }
QString fileLine(const QString& path) {
    // Starts with a line break because it is appended to one of the messages above or below.
    return QStringLiteral("\r\n") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}
QString lookedFor(const QString& route, const QString& path) {
    // Both texts go into a single arg call, so a "%2" inside the route text is not taken for a
    // placeholder.
    return QStringLiteral("\r\n系統 %1 のファイル：%2")
        .arg(route, QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}
QString tooManyRecords() {
    return QStringLiteral(
        "指定した系統はデータの数が301を超えています...\r\n  解決法：データの数を301以下にして下さい.");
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
    enum class Kind { Ok, NotFound, CannotRead, Zero, Section, TooMany, Truncated } kind = Kind::Ok;
    hy3::FareStops records;
};

// The order of the checks decides which message a file with several problems gets; the requested
// section is compared before the record limit and before the check for missing data.
Parsed parse(const QString& path, int startSection) {
    using K = Parsed::Kind;
    using F = hy3::Hy3Fault;
    // Bytes after the most a file's records can take are not ours to judge.
    platform::ReadResult read = platform::readFile(path, hy3::kMaxRecordBytes, platform::Oversize::Head);
    switch (read.fault) {
        case platform::ReadFault::None:
        case platform::ReadFault::TooLarge: break;
        case platform::ReadFault::NotFound:
        case platform::ReadFault::NotRegular: return {K::NotFound, {}};
        default: return {K::CannotRead, {}};
    }
    const QByteArray bytes = std::move(read.bytes);

    if (bytes.isEmpty()) return {K::Zero, {}};  // an empty file holds no records
    hy3::Hy3Read r = hy3::readHy3(bytes);
    if (r.fault == F::TooShort) return {K::Truncated, {}};
    const int n = r.count;
    if (n == 0) return {K::Zero, {}};
    // The last record cannot be a start: a file of 5 records accepts start sections up to 4, and a
    // file of 1 record refuses section 1.
    if (n - 1 < startSection) return {K::Section, {}};
    if (n > kRows) return {K::TooMany, {}};
    if (!r.ok) return {K::Truncated, {}};
    return {K::Ok, std::move(r.stops)};
}

}  // namespace

FareFileRead ReadFareFile(const QString& folder, const QString& routeNumberText, int16_t startSection) {
    using K = Parsed::Kind;
    const QString path = paths::resolveNoCase(paths::join(folder, routeNumberText + QStringLiteral(".hy3")));
    Parsed p = parse(path, startSection);
    switch (p.kind) {
        case K::Ok: break;
        case K::NotFound: return {false, msg::notFound() + msg::lookedFor(routeNumberText, path)};
        case K::CannotRead: return {false, msg::cannotRead() + msg::fileLine(path)};
        case K::Zero: return {false, msg::zeroRecords() + msg::fileLine(path)};
        case K::Section: return {false, msg::sectionTooLarge() + msg::fileLine(path)};
        case K::TooMany: return {false, msg::tooManyRecords() + msg::fileLine(path)};
        case K::Truncated: return {false, msg::truncated() + msg::fileLine(path)};
    }

    // The file was whole and fits: clear first, so rows above N never keep an older route.
    ClearTable();
    int row = 0;
    for (const hy3::FareStop& r : p.records) {
        ++row;
        SetTableItem(row, 1, r.name);
        SetTableItem(row, 2, r.ticket);
        for (int c = 3; c <= kColumns; ++c) SetTableItem(row, c, r.cells[size_t(c - 3)]);
    }
    StopCount = static_cast<int16_t>(p.records.size());
    // CurStop is one below the start section, so section 1 gives 0. StartSection and RouteText are
    // not changed by a load.
    CurStop = static_cast<int16_t>(startSection - 1);
    return {true, {}};
}

}  // namespace DataIo
