#pragma once
// Reading a GTFS (GTFS-JP) feed: a folder or a zip archive of comma-separated tables
// with a header row, UTF-8 with or without a byte-order mark. Tables are read as a
// stream of rows, so a reader keeps only what it needs, whatever the size of the feed.
#include "formats/CsvTokenizer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace gtfs {

struct GtfsError {
    QString message;  // says which file and line
};

// What one row of a table may hold; a row past either is refused with its line.
inline constexpr int kMaxGtfsFields = 500;
inline constexpr qsizetype kMaxGtfsRowBytes = 1024 * 1024;
// The most bytes read from one table (a zip entry is counted as it expands).
inline constexpr qint64 kMaxGtfsTableBytes = 4LL * 1024 * 1024 * 1024;

// Splits comma-separated text with the formats' tokenizer (RFC 4180: "" inside quotes,
// line breaks allowed inside quotes), fed a piece at a time, so that only the record
// being read is held. Blanks around an unquoted field are dropped. Each record goes to
// the callback with its fields as bytes (valid during the call) and the line it starts
// on; a callback returning false stops the split.
class CsvSplitter {
public:
    struct Field {
        QByteArrayView bytes;
        bool quoted = false;
    };
    using Record = std::function<bool(std::span<const Field> fields, int line, GtfsError* error)>;

    CsvSplitter(QString file, Record record);
    bool push(QByteArrayView bytes, GtfsError* error);  // false: stopped, error says why
    bool finish(GtfsError* error);

private:
    bool drain(bool atEnd, GtfsError* error);

    QString file_;
    Record record_;
    csv::Options options_;
    csv::ByteRecord rec_;
    std::vector<Field> fields_;
    QByteArray buf_;  // from the start of the record not yet read
    qsizetype line_ = 1;
    bool started_ = false;
};

// The header of a table being read: column names matched after trimming blanks.
struct GtfsHeader {
    QString file;  // e.g. "stops.txt", for messages
    QStringList columns;
    int column(const QString& name) const { return int(columns.indexOf(name)); }
    // Looks up each name; false, and the error naming the first missing, when one is absent.
    bool require(std::initializer_list<std::pair<const char*, int*>> wanted, GtfsError* error) const;
};

// One row while it is read. Cells of absent columns and of short rows are empty.
struct GtfsRow {
    const GtfsHeader* header = nullptr;
    std::span<const CsvSplitter::Field> fields;
    int line = 0;

    QByteArrayView bytes(int column) const {
        return column >= 0 && size_t(column) < fields.size() ? fields[size_t(column)].bytes : QByteArrayView();
    }
    QString text(int column) const;
    QString where() const;  // "stops.txt: line 12"
};

// A whole table in memory, for small files (reading lists, templates).
struct GtfsTable {
    QString file;
    QStringList header;
    std::vector<QStringList> rows;
    std::vector<int> lines;  // physical line each row starts on

    int column(const QString& name) const { return int(header.indexOf(name)); }
    QString cell(size_t row, int column) const {
        if (column < 0) return {};
        const QStringList& r = rows[row];
        return column < r.size() ? r[column] : QString();
    }
};

// Parses one table's bytes. Refuses text that is not UTF-8 (naming the line), a quote
// left open at the end, a row past the limits above, and an empty file.
std::optional<GtfsTable> parseGtfsTable(const QString& file, QByteArrayView bytes, GtfsError* error);

enum class GtfsScan { Read, Absent, Failed };

// Where a feed's files come from.
class GtfsFeed {
public:
    ~GtfsFeed();
    GtfsFeed(GtfsFeed&&) noexcept;
    GtfsFeed& operator=(GtfsFeed&&) noexcept;

    // A folder, or a file that is a zip archive (told by its content, not its name).
    static std::optional<GtfsFeed> open(const QString& path, GtfsError* error);
    // A zip archive held in memory (the bytes are kept by the feed).
    static std::optional<GtfsFeed> openZip(const QByteArray& bytes, GtfsError* error);
    // Files given directly (tests).
    static GtfsFeed fromFiles(QMap<QString, QByteArray> files);

    using HeaderFn = std::function<bool(const GtfsHeader&, GtfsError*)>;
    using RowFn = std::function<bool(const GtfsRow&, GtfsError*)>;
    // Reads one table row by row: the header first, then each row that is not blank.
    // A callback returning false stops the read with its error. An absent table is an
    // error when required, else GtfsScan::Absent with no error. A table in a folder
    // must be a regular file; none is read past kMaxGtfsTableBytes.
    GtfsScan scan(const QString& name, bool required, GtfsError* error, const HeaderFn& header, const RowFn& row) const;

    // Told after each piece of a table read from a folder or an archive: the table, the
    // bytes read of it and its size (0 when unknown). Returning false stops the read, and
    // with it the import, as a fault whose text says so.
    using ReadWatch = std::function<bool(const QString& table, qint64 done, qint64 size)>;
    void setReadWatch(ReadWatch watch);

private:
    struct Impl;
    explicit GtfsFeed(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

}  // namespace gtfs
