/*
 * Reads a feed's tables from a folder, a zip archive or a map held in memory, and splits their CSV
 * bytes into rows. A factory picks the source and fills an Impl, which read() consults to fetch
 * one file's bytes; table() passes those bytes to parseGtfsTable with the caller's row filter. A
 * missing file comes back as no value with the error left untouched, so table() clears the message
 * first and takes an empty one afterwards to mean absence. The size cap holds for folder and
 * archive sources, not for in-memory files.
 */
#include "gtfsfeed.h"

#include "msg.h"
#include "syserror.h"
#include "utf8check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace hy3 {

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

}  // namespace

int GtfsTable::column(const QString& name) const { return int(header.indexOf(name)); }

// One pass over the bytes collects a field, closes it at a comma and closes the row at a line
// break. The first row that is not blank becomes the header, and the filter sees the later ones
// with that header in place. A header without rows still gives a table.
std::optional<GtfsTable> parseGtfsTable(const QString& file, const QByteArray& input, GtfsError* error,
                                        const GtfsRowFilter& keep) {
    QByteArrayView bytes(input);
    if (bytes.startsWith(kBom)) bytes = bytes.sliced(kBom.size());
    if (const qsizetype bad = firstBadUtf8(bytes); bad >= 0) {
        error->message = Msg::tr("%1: line %2: not valid UTF-8 text (byte 0x%3)")
                             .arg(file)
                             .arg(int(bytes.first(bad).count('\n')) + 1)
                             .arg(quint8(bytes[bad]), 2, 16, QLatin1Char('0'));
        return std::nullopt;
    }

    // The separators are ASCII, so the UTF-8 bytes are split as they are and only the
    // fields become text; rows the filter does not want are dropped at once, which keeps
    // a large stop_times.txt small in memory.
    GtfsTable t;
    t.file = file;
    QStringList fields;
    QByteArray field;
    bool inQuotes = false, quotedField = false;
    int line = 1, rowLine = 1, quoteLine = 0;
    bool haveHeader = false;
    auto endField = [&] {
        // Blanks around a plain field are dropped, while those inside quotes are data and stay.
        fields << (quotedField ? QString::fromUtf8(field) : QString::fromUtf8(field).trimmed());
        field.clear();
        quotedField = false;
    };
    auto endRow = [&] {
        endField();
        // An empty line gives one empty field and is skipped, before the header as well as after
        // it. A line of commas gives several fields and stays a row.
        const bool blank = fields.size() == 1 && fields[0].isEmpty();
        if (!blank) {
            if (!haveHeader) {
                for (QString& f : fields) f = f.trimmed();
                t.header = std::move(fields);
                haveHeader = true;
            } else if (!keep || keep(t, fields)) {
                // Cells past the header have no column, so a four-cell row under three names loses
                // its last cell; the filter has already seen all four. rows and lines grow
                // together, which keeps lines[i] the start of rows[i].
                if (fields.size() > t.header.size()) fields.resize(t.header.size());
                t.rows.push_back(std::move(fields));
                t.lines.push_back(rowLine);
            }
        }
        fields = QStringList();
    };
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (inQuotes) {
            if (c == '"') {
                if (i + 1 < n && bytes[i + 1] == '"') { field += '"'; ++i; }
                else inQuotes = false;
            } else {
                // A break inside quotes is field text but still counts as a line, so later row
                // starts keep the physical numbering.
                if (c == '\n') ++line;
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field just when nothing but blanks came before it; these are then
        // dropped. In 5"x the quote is an ordinary character.
        if (c == '"' && field.trimmed().isEmpty() && !quotedField) {
            inQuotes = quotedField = true;
            quoteLine = line;
            field.clear();
        } else if (c == ',') {
            endField();
        } else if (c == '\r' || c == '\n') {
            // CR LF is taken as one break; otherwise the LF would end a second, empty row and move
            // the line count on twice.
            if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') ++i;
            endRow();
            rowLine = ++line;
        } else {
            field += c;
        }
    }
    if (inQuotes) {
        error->message = Msg::tr("%1: line %2: a quoted field is not closed").arg(file).arg(quoteLine);
        return std::nullopt;
    }
    // Input without a final line break still has a row to close. A trailing comma leaves the last
    // field empty but fields filled, and a closing "" leaves quotedField to show that a field was
    // there.
    if (!field.isEmpty() || quotedField || !fields.isEmpty()) endRow();
    if (!haveHeader) {
        error->message = Msg::tr("%1: the file is empty; a header row is needed").arg(file);
        return std::nullopt;
    }
    return t;
}

struct GtfsFeed::Impl {
    QString folder;                 // a folder feed
    QMap<QString, QByteArray> files;  // a feed given in memory
    bool inMemory = false;
    QByteArray zipBytes;            // a zip held in memory; must outlive the archive
    zip_t* archive = nullptr;
    QString prefix;                 // the one folder inside the archive that holds the tables

    ~Impl() {
        // This body runs before the members are destroyed, so zipBytes is still there while libzip
        // closes the archive. Discarding closes without writing anything back.
        if (archive) zip_discard(archive);
    }
};

GtfsFeed::GtfsFeed(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
// Destructor and moves are defined here because unique_ptr needs the complete Impl to delete it,
// and the header just declares that type.
GtfsFeed::~GtfsFeed() = default;
GtfsFeed::GtfsFeed(GtfsFeed&&) noexcept = default;
GtfsFeed& GtfsFeed::operator=(GtfsFeed&&) noexcept = default;

namespace {

// libzip's own texts are English; the common cases are said in the user's language.
QString zipMessage(zip_error_t* e) {
    switch (zip_error_code_zip(e)) {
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
    return japaneseLocale() ? Msg::tr("libzip error %1").arg(zip_error_code_zip(e))
                            : QString::fromLocal8Bit(zip_error_strerror(e));
}


// Archives made by zipping the feed's folder keep the tables one folder down.
QString tablePrefix(zip_t* za) {
    if (zip_name_locate(za, "stops.txt", 0) >= 0) return {};
    QString found;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* raw = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw) continue;
        const QString name = QString::fromUtf8(raw);
        // Exactly one slash means one folder down: feed/stops.txt gives the prefix feed/, while
        // a/b/stops.txt is passed over.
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
    zip_error_init(&ze);
    // The 0 tells libzip not to free the buffer, which it reads in place; zipBytes therefore stays
    // owned by impl. Moving the feed moves just the pointer to Impl, so the address holds.
    zip_source_t* src = zip_source_buffer_create(impl->zipBytes.constData(), zip_uint64_t(impl->zipBytes.size()), 0, &ze);
    zip_t* za = src ? zip_open_from_source(src, ZIP_RDONLY, &ze) : nullptr;
    if (!za) {
        error->message = Msg::tr("not a readable zip archive: %1").arg(zipMessage(&ze));
        // A failed open leaves the source with the caller; a successful one hands it to the
        // archive, which is why the path below does not free it.
        if (src) zip_source_free(src);
        zip_error_fini(&ze);
        return std::nullopt;
    }
    zip_error_fini(&ze);
    impl->archive = za;
    impl->prefix = tablePrefix(za);
    return GtfsFeed(std::move(impl));
}

std::optional<GtfsFeed> GtfsFeed::open(const QString& path, GtfsError* error) {
    const QFileInfo info(path);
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
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        error->message = Msg::tr("%1: not a feed folder nor a readable zip archive: %2").arg(path, zipMessage(&ze));
        zip_error_fini(&ze);
        return std::nullopt;
    }
    auto impl = std::make_unique<Impl>();
    impl->archive = za;
    impl->prefix = tablePrefix(za);
    return GtfsFeed(std::move(impl));
}

GtfsFeed GtfsFeed::fromFiles(QMap<QString, QByteArray> files) {
    auto impl = std::make_unique<Impl>();
    impl->files = std::move(files);
    impl->inMemory = true;
    return GtfsFeed(std::move(impl));
}

std::optional<QByteArray> GtfsFeed::read(const QString& name, GtfsError* error) const {
    auto tooBig = [&] {
        error->message = Msg::tr("%1: the file is larger than %2 bytes").arg(name).arg(maxFileBytes);
        return std::nullopt;
    };
    if (d->inMemory) {
        auto it = d->files.constFind(name);
        if (it == d->files.constEnd()) return std::nullopt;
        return *it;
    }
    if (!d->archive) {
        QFile f(QDir(d->folder).filePath(name));
        if (!f.exists()) return std::nullopt;
        if (!f.open(QIODevice::ReadOnly)) {
            error->message = Msg::tr("%1: cannot read: %2").arg(f.fileName(), fileReason(f));
            return std::nullopt;
        }
        if (f.size() > maxFileBytes) return tooBig();
        // Read one byte past the cap: a pipe or a growing file has no size to trust.
        QByteArray data = f.read(maxFileBytes + 1);
        if (data.size() > maxFileBytes) return tooBig();
        if (f.error() != QFileDevice::NoError) {
            error->message = Msg::tr("%1: cannot read: %2").arg(f.fileName(), fileReason(f));
            return std::nullopt;
        }
        return data;
    }

    const QByteArray entry = (d->prefix + name).toUtf8();
    const zip_int64_t index = zip_name_locate(d->archive, entry.constData(), 0);
    if (index < 0) return std::nullopt;
    zip_file_t* zf = zip_fopen_index(d->archive, zip_uint64_t(index), 0);
    if (!zf) {
        error->message = Msg::tr("%1 in the archive: cannot read: %2").arg(name, zipMessage(zip_get_error(d->archive)));
        return std::nullopt;
    }
    // The sizes an archive states are not trusted: read in pieces up to the limit.
    QByteArray data;
    char buf[64 * 1024];
    for (;;) {
        const zip_int64_t got = zip_fread(zf, buf, sizeof buf);
        if (got < 0) {
            // The reason lives in the open entry, so it is fetched before zip_fclose.
            error->message = Msg::tr("%1 in the archive: cannot read: %2").arg(name, zipMessage(zip_file_get_error(zf)));
            zip_fclose(zf);
            return std::nullopt;
        }
        if (got == 0) break;
        // Testing before the append keeps data within the cap: with 10 bytes of room a 64 KiB
        // piece is refused, not stored.
        if (data.size() + got > maxFileBytes) {
            zip_fclose(zf);
            return tooBig();
        }
        data.append(buf, qsizetype(got));
    }
    zip_fclose(zf);
    return data;
}

std::optional<GtfsTable> GtfsFeed::table(const QString& name, bool required, GtfsError* error,
                                         const GtfsRowFilter& keep) const {
    error->message.clear();
    auto bytes = read(name, error);
    if (!bytes) {
        if (error->message.isEmpty() && required) error->message = Msg::tr("the feed has no %1").arg(name);
        return std::nullopt;
    }
    return parseGtfsTable(name, *bytes, error, keep);
}

}  // namespace hy3
