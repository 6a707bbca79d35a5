/*
 * Reads the tables of a feed row by row, from a folder, a zip archive or files in memory.
 * GtfsFeed::scan fetches a table and pushes it to a TableReader, whose CsvSplitter cuts it into
 * records; the first record goes to the header callback and the rest to the row callback. The
 * pushes have to end with finish, which delivers what still waits in the buffer. A callback that
 * returns false stops the scan, and it is the callback that sets the message.
 */
#include "gtfs/Feed.h"

#include "gtfs/Msg.h"
#include "platform/readstream.h"
#include "gtfs/FileReason.h"
#include "gtfs/Utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "gtfs/ziplib.h"

namespace gtfs {

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

}  // namespace

CsvSplitter::CsvSplitter(QString file, Record record) : file_(std::move(file)), record_(std::move(record)) {
    options_.blanks = " \t";
    options_.trimUnquoted = true;
    options_.afterQuote = csv::AfterQuote::Append;  // "ab"c reads abc, as feeds have been read
    options_.limits = {kMaxGtfsRowBytes, kMaxGtfsFields};
}

bool CsvSplitter::push(QByteArrayView bytes, GtfsError* error) {
    buf_ += bytes;
    if (!started_) {
        // The byte-order mark is told once three bytes are there, however small the pieces.
        if (buf_.size() < 3) return true;
        started_ = true;
        if (buf_.startsWith(kBom)) buf_.remove(0, 3);
    }
    return drain(false, error);
}

// A file of fewer than three bytes is still untouched in the buffer and is split only here.
bool CsvSplitter::finish(GtfsError* error) {
    if (!started_ && buf_.startsWith(kBom)) buf_.remove(0, 3);
    started_ = true;
    return drain(true, error);
}

// Splits the records the buffer holds whole; one that runs to the end of the buffer may
// go on in the next piece and waits for it, unless this is the end.
bool CsvSplitter::drain(bool atEnd, GtfsError* error) {
    // The view and the cursor refer to buf_, so it must not change until the loop is over; the
    // records used up are removed in one go at the end.
    const QByteArrayView all(buf_);
    csv::Cursor at{0, line_};
    while (at.offset < all.size()) {
        const csv::Cursor next = csv::readRecord(all, at, &rec_, options_);
        const int line = int(rec_.line);
        // The two limits are tested before the wait for more data, so an endless row fails once it
        // passes the limit and does not go on filling the buffer.
        if (rec_.problem == csv::Problem::RecordTooLong) {
            error->message =
                Msg::tr("%1: line %2: the row is longer than %3 bytes").arg(file_).arg(line).arg(kMaxGtfsRowBytes);
            return false;
        }
        if (rec_.problem == csv::Problem::TooManyFields) {
            error->message =
                Msg::tr("%1: line %2: the row has more than %3 fields").arg(file_).arg(line).arg(kMaxGtfsFields);
            return false;
        }
        // A record that ends exactly with the buffer waits too and is read again with the next
        // piece. This has to come before the test for an open quote, since the closing quote may
        // be in that piece.
        if (!atEnd && next.offset >= all.size()) break;
        if (rec_.problem == csv::Problem::UnclosedQuote) {
            error->message = Msg::tr("%1: line %2: a quoted field is not closed").arg(file_).arg(rec_.problemLine);
            return false;
        }
        at = next;
        // A row with one empty field looks the same as a blank line here, so it is skipped in a
        // table of one column as well.
        if (rec_.fields.size() == 1 && rec_.fields[0].text.isEmpty()) continue;  // a blank line
        fields_.clear();
        int breaks = 0;
        for (const auto& f : rec_.fields) {
            if (const qsizetype bad = firstBadUtf8(f.text); bad >= 0) {
                error->message = Msg::tr("%1: line %2: not valid UTF-8 text (byte 0x%3)")
                                     .arg(file_)
                                     .arg(line + breaks + int(QByteArrayView(f.text).first(bad).count('\n')))
                                     .arg(quint8(f.text[bad]), 2, 16, QLatin1Char('0'));
                return false;
            }
            if (f.quoted) breaks += int(f.text.count('\n'));
            fields_.push_back({f.text, f.quoted});
        }
        // fields_ is filled again for the next record, so the callee must not keep the span. A
        // failure leaves buf_ and line_ as they were, and a further push would hand out the same
        // records again; a failed read cannot be continued.
        if (!record_(fields_, line, error)) return false;
    }
    buf_.remove(0, at.offset);
    line_ = at.line;
    return true;
}

// Stops at the first missing column, with its index at -1; the indexes after it are not written.
bool GtfsHeader::require(std::initializer_list<std::pair<const char*, int*>> wanted, GtfsError* error) const {
    for (auto [name, index] : wanted) {
        *index = column(QString::fromLatin1(name));
        if (*index < 0) {
            error->message = Msg::tr("%1: the header has no column %2").arg(file, QString::fromLatin1(name));
            return false;
        }
    }
    return true;
}

// A column of -1 and a row too short for the column both give an empty text, so an optional column
// needs no test by the caller. Blanks around a value are kept only if it was quoted.
QString GtfsRow::text(int column) const {
    if (column < 0 || size_t(column) >= fields.size()) return {};
    const CsvSplitter::Field& f = fields[size_t(column)];
    const QString s = QString::fromUtf8(f.bytes);
    return f.quoted ? s : s.trimmed();
}

QString GtfsRow::where() const { return Msg::tr("%1: line %2").arg(header->file).arg(line); }

namespace {

// Feeds a splitter whose first record is the header and the rest rows.
struct TableReader {
    GtfsHeader header;
    bool haveHeader = false;
    const GtfsFeed::HeaderFn* onHeader;
    const GtfsFeed::RowFn* onRow;
    CsvSplitter splitter;

    // The lambda holds this, so a reader must stay where it was built; copying or moving it would
    // leave the splitter calling the old one.
    TableReader(const QString& file, const GtfsFeed::HeaderFn* h, const GtfsFeed::RowFn* r)
        : onHeader(h),
          onRow(r),
          splitter(file, [this](std::span<const CsvSplitter::Field> fields, int line, GtfsError* e) {
              return record(fields, line, e);
          }) {
        header.file = file;
    }
    bool record(std::span<const CsvSplitter::Field> fields, int line, GtfsError* e) {
        if (!haveHeader) {
            haveHeader = true;
            for (const auto& f : fields) header.columns << QString::fromUtf8(f.bytes).trimmed();
            return !*onHeader || (*onHeader)(header, e);
        }
        // Fields beyond the header's last column are dropped; a shorter row stays short.
        if (fields.size() > size_t(header.columns.size())) fields = fields.first(size_t(header.columns.size()));
        return !*onRow || (*onRow)(GtfsRow{&header, fields, line}, e);
    }
    bool finish(GtfsError* e) {
        // The splitter goes first: in a file with only a header line, that one record is still in
        // the buffer until then.
        if (!splitter.finish(e)) return false;
        if (!haveHeader) {
            e->message = Msg::tr("%1: the file is empty; a header row is needed").arg(header.file);
            return false;
        }
        return true;
    }
};

}  // namespace

std::optional<GtfsTable> parseGtfsTable(const QString& file, QByteArrayView bytes, GtfsError* error) {
    GtfsTable t;
    t.file = file;
    const GtfsFeed::HeaderFn header = [&](const GtfsHeader& h, GtfsError*) {
        t.header = h.columns;
        return true;
    };
    // Each row is as long as its own record, so it may have fewer cells than the header; its line
    // number is at the same index in lines.
    const GtfsFeed::RowFn row = [&](const GtfsRow& r, GtfsError*) {
        QStringList cells;
        for (int c = 0; c < int(r.fields.size()); ++c) cells << r.text(c);
        t.rows.push_back(std::move(cells));
        t.lines.push_back(r.line);
        return true;
    };
    TableReader reader(file, &header, &row);
    if (!reader.splitter.push(bytes, error) || !reader.finish(error)) return std::nullopt;
    return t;
}

struct GtfsFeed::Impl {
    QString folder;                   // a folder feed
    QMap<QString, QByteArray> files;  // a feed given in memory
    bool inMemory = false;
    QByteArray zipBytes;  // a zip held in memory; must outlive the archive
    zip_t* archive = nullptr;
    QString prefix;  // the one folder inside the archive that holds the tables
    GtfsFeed::ReadWatch watch;

    // Discards without writing anything back. The body runs before the members are destroyed, so
    // zipBytes is still there while the archive closes.
    ~Impl() {
        if (archive) zipLib().discard(archive);
    }
};

GtfsFeed::GtfsFeed(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
GtfsFeed::~GtfsFeed() = default;
GtfsFeed::GtfsFeed(GtfsFeed&&) noexcept = default;
GtfsFeed& GtfsFeed::operator=(GtfsFeed&&) noexcept = default;

namespace {

// libzip's own texts are English; the common cases are said in the user's language.
QString zipMessage(zip_error_t* e) {
    switch (zipLib().errorCodeZip(e)) {
        case ZIP_ER_NOZIP: return Msg::tr("not a zip archive");
        case ZIP_ER_INCONS: return Msg::tr("the archive is damaged (inconsistent)");
        case ZIP_ER_CRC: return Msg::tr("the archive is damaged (CRC error)");
        case ZIP_ER_EOF: return Msg::tr("the archive ends too early");
        case ZIP_ER_COMPNOTSUPP: return Msg::tr("compression method not supported");
        case ZIP_ER_ENCRNOTSUPP:
        case ZIP_ER_NOPASSWD: return Msg::tr("the archive is encrypted");
        case ZIP_ER_MEMORY: return Msg::tr("out of memory");
        case ZIP_ER_OPEN:
        case ZIP_ER_READ: return Msg::tr("cannot read the file");
        default: break;
    }
    return japaneseLocale() ? Msg::tr("libzip error %1").arg(zipLib().errorCodeZip(e))
                            : QString::fromLocal8Bit(zipLib().errorStrerror(e));
}

// Archives made by zipping the feed's folder keep the tables one folder down.
QString tablePrefix(zip_t* za) {
    if (zipLib().nameLocate(za, "stops.txt", 0) >= 0) return {};
    QString found;
    const zip_int64_t n = zipLib().numEntries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* raw = zipLib().name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw) continue;
        const QString name = QString::fromUtf8(raw);
        // Exactly one slash: "feed/stops.txt" gives "feed/", while "a/feed/stops.txt" is passed
        // over.
        if (!name.endsWith(u"/stops.txt") || name.count(u'/') != 1) continue;
        if (!found.isEmpty()) return {};  // more than one feed: use none of them
        found = name.chopped(int(qstrlen("stops.txt")));
    }
    return found;
}

}  // namespace

std::optional<GtfsFeed> GtfsFeed::openZip(const QByteArray& bytes, GtfsError* error) {
    auto impl = std::make_unique<Impl>();
    impl->zipBytes = bytes;
    zip_error_t ze;
    zipLib().errorInit(&ze);
    // The 0 leaves the memory with us: libzip neither copies nor frees it. The source reads from
    // impl->zipBytes, whose bytes stay in place when the unique_ptr is moved.
    zip_source_t* src =
        zipLib().sourceBufferCreate(impl->zipBytes.constData(), zip_uint64_t(impl->zipBytes.size()), 0, &ze);
    zip_t* za = src ? zipLib().openFromSource(src, ZIP_RDONLY, &ze) : nullptr;
    if (!za) {
        error->message = Msg::tr("not a readable zip archive: %1").arg(zipMessage(&ze));
        // Opening takes over the source only when it succeeds, so after a failure it is still ours
        // to free.
        if (src) zipLib().sourceFree(src);
        zipLib().errorFini(&ze);
        return std::nullopt;
    }
    zipLib().errorFini(&ze);
    impl->archive = za;
    impl->prefix = tablePrefix(za);
    return GtfsFeed(std::move(impl));
}

std::optional<GtfsFeed> GtfsFeed::open(const QString& path, GtfsError* error) {
    const QFileInfo info(path);
    // A folder is accepted without a look inside; a table it lacks shows only when it is scanned.
    if (info.isDir()) {
        auto impl = std::make_unique<Impl>();
        impl->folder = path;
        return GtfsFeed(std::move(impl));
    }
    if (!info.exists()) {
        error->message = Msg::tr("%1: no such folder or file").arg(path);
        return std::nullopt;
    }
    int code = 0;
    zip_t* za = zipLib().open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!za) {
        // Opening by path gives only a code, while zipMessage wants a zip_error_t, so one is built
        // around it.
        zip_error_t ze;
        zipLib().errorInitWithCode(&ze, code);
        error->message = Msg::tr("%1: not a feed folder nor a readable zip archive: %2").arg(path, zipMessage(&ze));
        zipLib().errorFini(&ze);
        return std::nullopt;
    }
    auto impl = std::make_unique<Impl>();
    impl->archive = za;
    impl->prefix = tablePrefix(za);
    return GtfsFeed(std::move(impl));
}

namespace {

// What an archive says an entry expands to, for the progress only; 0 when it does not say.
qint64 statedSize(zip_t* archive, zip_int64_t index) {
    zip_stat_t st;
    return zipLib().statIndex(archive, zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) ? qint64(st.size)
                                                                                                   : 0;
}

bool keepReading(const GtfsFeed::ReadWatch& watch, const QString& name, qint64 done, qint64 size, GtfsError* error) {
    if (!watch || watch(name, done, size)) return true;
    error->message = Msg::tr("%1: reading stopped").arg(name);
    return false;
}

}  // namespace

void GtfsFeed::setReadWatch(ReadWatch watch) { d->watch = std::move(watch); }

GtfsFeed GtfsFeed::fromFiles(QMap<QString, QByteArray> files) {
    auto impl = std::make_unique<Impl>();
    impl->files = std::move(files);
    impl->inMemory = true;
    return GtfsFeed(std::move(impl));
}

GtfsScan GtfsFeed::scan(const QString& name, bool required, GtfsError* error, const HeaderFn& header,
                        const RowFn& row) const {
    // Clears what an earlier scan left, so after an absent optional table the message is empty.
    error->message.clear();
    TableReader reader(name, &header, &row);
    auto absent = [&] {
        if (required) error->message = Msg::tr("the feed has no %1").arg(name);
        return required ? GtfsScan::Failed : GtfsScan::Absent;
    };
    auto tooBig = [&] {
        error->message = Msg::tr("%1: the file is larger than %2 bytes").arg(name).arg(kMaxGtfsTableBytes);
        return GtfsScan::Failed;
    };
    auto done = [&] { return reader.finish(error) ? GtfsScan::Read : GtfsScan::Failed; };

    if (d->inMemory) {
        auto it = d->files.constFind(name);
        if (it == d->files.constEnd()) return absent();
        // The whole table goes in as one piece, and the read watch is not called.
        return reader.splitter.push(*it, error) ? done() : GtfsScan::Failed;
    }

    // Pieces of 256 KB: large enough that the splitter's own work dominates.
    constexpr qint64 kPiece = 256 * 1024;
    QByteArray buf(kPiece, Qt::Uninitialized);
    qint64 total = 0;
    if (!d->archive) {
        const QString path = QDir(d->folder).filePath(name);
        platform::ReadResult fault;
        auto in = platform::ReadStream::open(path, &fault);
        if (!in) {
            // Only a file that is not found counts as absent; another fault in opening it fails
            // the scan even if the table is optional.
            if (fault.fault == platform::ReadFault::NotFound) return absent();
            error->message = Msg::tr("%1: cannot read: %2").arg(path, readReason(path, fault));
            return GtfsScan::Failed;
        }
        if (in->size() > kMaxGtfsTableBytes) return tooBig();
        for (;;) {
            QString reason;
            const qint64 got = in->read(buf.data(), kPiece, &reason);
            if (got < 0) {
                error->message = Msg::tr("%1: cannot read: %2").arg(path, reason);
                return GtfsScan::Failed;
            }
            if (got == 0) break;
            // A file growing while read is held to the cap too.
            if ((total += got) > kMaxGtfsTableBytes) return tooBig();
            // The complete rows of a piece are handed out before the watch is asked, so a stop
            // takes effect after them.
            if (!reader.splitter.push(QByteArrayView(buf.constData(), got), error) ||
                !keepReading(d->watch, name, total, in->size(), error))
                return GtfsScan::Failed;
        }
        return done();
    }

    const QByteArray entry = (d->prefix + name).toUtf8();
    const zip_int64_t index = zipLib().nameLocate(d->archive, entry.constData(), 0);
    if (index < 0) return absent();
    zip_file_t* zf = zipLib().fopenIndex(d->archive, zip_uint64_t(index), 0);
    if (!zf) {
        error->message = Msg::tr("%1 in the archive: cannot read: %2").arg(name, zipMessage(zipLib().error(d->archive)));
        return GtfsScan::Failed;
    }
    const qint64 size = statedSize(d->archive, index);
    // Closes the entry on every way out from here; the error text below is made from zf before
    // that happens.
    struct Closer {
        zip_file_t* f;
        ~Closer() { zipLib().fclose(f); }
    } closer{zf};
    // The sizes an archive states are not trusted: what it expands to is counted.
    for (;;) {
        const zip_int64_t got = zipLib().fread(zf, buf.data(), zip_uint64_t(kPiece));
        if (got < 0) {
            error->message =
                Msg::tr("%1 in the archive: cannot read: %2").arg(name, zipMessage(zipLib().fileError(zf)));
            return GtfsScan::Failed;
        }
        if (got == 0) break;
        if ((total += got) > kMaxGtfsTableBytes) return tooBig();
        if (!reader.splitter.push(QByteArrayView(buf.constData(), qsizetype(got)), error) ||
            !keepReading(d->watch, name, total, size, error))
            return GtfsScan::Failed;
    }
    return done();
}

}  // namespace gtfs
