#pragma once
// Reading a GTFS (GTFS-JP) feed: a folder or a zip archive of comma-separated tables
// with a header row, UTF-8 with or without a byte-order mark.
#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace hy3 {

// One table of a feed. Fields are quoted as in RFC 4180 ("" inside quotes, line breaks
// allowed inside quotes); column names are matched after trimming blanks.
struct GtfsTable {
    QString file;                     // e.g. "stops.txt", for messages
    QStringList header;
    std::vector<QStringList> rows;    // rows shorter than the header read as empty cells
    std::vector<int> lines;           // physical line each row starts on

    int column(const QString& name) const;  // -1 when absent
    // The cell, or an empty text when the column is absent or the row is short.
    QString cell(size_t row, int column) const {
        if (column < 0) return {};
        const QStringList& r = rows[row];
        return column < r.size() ? r[column] : QString();
    }
};

struct GtfsError {
    QString message;  // says which file and line
};

// Which rows of a table to keep, given the table's header and the row's cells.
using GtfsRowFilter = std::function<bool(const GtfsTable& header, const QStringList& row)>;

// Parses one table's bytes. Refuses text that is not UTF-8 (naming the line), a quote
// left open at the end, and an empty file.
std::optional<GtfsTable> parseGtfsTable(const QString& file, const QByteArray& bytes, GtfsError* error,
                                        const GtfsRowFilter& keep = {});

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

    // The bytes of one file of the feed. Nothing and no error when the file is absent;
    // nothing and an error when it cannot be read or is larger than maxFileBytes.
    std::optional<QByteArray> read(const QString& name, GtfsError* error) const;
    // read() and parseGtfsTable(); an absent file is an error when required.
    std::optional<GtfsTable> table(const QString& name, bool required, GtfsError* error,
                                   const GtfsRowFilter& keep = {}) const;

    static constexpr qint64 maxFileBytes = 512LL * 1024 * 1024;

private:
    struct Impl;
    explicit GtfsFeed(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

}  // namespace hy3
