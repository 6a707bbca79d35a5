/*
 * Holds a table from written forms to readings and finds the longest form that starts at a given
 * place in a text. All characters lie in one shared buffer, and the rows only point into it. Rows
 * are added first and then sealed, which sorts them and drops duplicates; match() searches by
 * halving and depends on that order.
 */
#include "reading/readingtable.h"

#include <algorithm>

#include "reading/fold.h"

namespace speech {

void ReadingTable::add(QStringView written, QStringView reading) {
    const QString w = foldForReading(written.toString());
    // Forms are stored folded, and match() compares unit by unit without folding, so its text must
    // be folded the same way.
    if (w.isEmpty() || reading.isEmpty() || w.size() > yomi::kMaxWrittenChars ||
        reading.size() > yomi::kMaxReadingChars)
        return;
    // The offset is taken before the appends; the reading lies directly behind its form. Lengths
    // were checked above, before narrowing to 16 bits.
    const Row r{quint32(chars_.size()), quint16(w.size()), quint16(reading.size())};
    chars_.append(reinterpret_cast<const char16_t*>(w.utf16()), size_t(w.size()));
    chars_.append(reinterpret_cast<const char16_t*>(reading.utf16()), size_t(reading.size()));
    rows_.push_back(r);
}

void ReadingTable::seal() {
    // Sorted by written form, then by order added; the first four characters in one number
    // settle most comparisons without reading the forms.
    struct Key {
        quint64 head;
        quint32 row;
    };
    std::vector<Key> keys(rows_.size());
    for (size_t k = 0; k < keys.size(); ++k) {
        const std::u16string_view w = written(rows_[k]);
        quint64 head = 0;
        // Missing characters count as 0, so 東 sorts before 東京.
        for (size_t c = 0; c < 4; ++c) head = head << 16 | (c < w.size() ? w[c] : 0);
        keys[k] = {head, quint32(k)};
    }
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (a.head != b.head) return a.head < b.head;
        const auto wa = written(rows_[a.row]), wb = written(rows_[b.row]);
        return wa != wb ? wa < wb : a.row < b.row;
    });
    // Of equal forms the first added survives. Dropped rows leave their characters in chars_, so
    // the offsets of the others stay valid.
    std::vector<Row> sorted;
    sorted.reserve(keys.size());
    for (size_t k = 0; k < keys.size(); ++k)
        if (k == 0 || keys[k].head != keys[k - 1].head ||
            written(rows_[keys[k].row]) != written(rows_[keys[k - 1].row]))
            sorted.push_back(rows_[keys[k].row]);
    rows_ = std::move(sorted);
    chars_.shrink_to_fit();
}

// With 東, 東京 and 東京都 in the table, 東京駅 matches 東, then 東京, then no row continues with 駅, so 2 is
// returned. No match returns 0 and leaves *reading alone. The view points into the table's buffer.
qsizetype ReadingTable::match(QStringView text, qsizetype i, QStringView* reading) const {
    // Rows [lo, hi) start with text[i, i + d); sorted, the one that is exactly that comes first.
    auto lo = rows_.begin(), hi = rows_.end();
    qsizetype best = 0;
    const Row* found = nullptr;
    for (qsizetype d = 0; lo != hi; ++d) {
        if (lo->writtenLen == d) {
            best = d;
            found = &*lo;
            // Steps past the row that ends here, since the searches below read the character at d,
            // which it lacks. Unique forms make one step enough.
            if (++lo == hi) break;
        }
        if (i + d >= text.size()) break;
        const char16_t c = text[i + d].unicode();
        lo = std::lower_bound(lo, hi, c, [&](const Row& r, char16_t v) { return written(r)[size_t(d)] < v; });
        hi = std::upper_bound(lo, hi, c, [&](char16_t v, const Row& r) { return v < written(r)[size_t(d)]; });
    }
    if (found && reading) {
        const std::u16string_view r = this->reading(*found);
        *reading = QStringView(r.data(), qsizetype(r.size()));
    }
    return best;
}

QVector<yomi::Entry> ReadingTable::entries() const {
    QVector<yomi::Entry> out;
    out.reserve(size());
    for (const Row& r : rows_) {
        const std::u16string_view w = written(r), k = reading(r);
        out.append(
            {QString::fromUtf16(w.data(), qsizetype(w.size())), QString::fromUtf16(k.data(), qsizetype(k.size()))});
    }
    return out;
}

ReadingTable ReadingTable::fromEntries(const QVector<yomi::Entry>& entries) {
    ReadingTable t;
    for (const yomi::Entry& e : entries) t.add(e.written, e.reading);
    t.seal();
    return t;
}

// The table is not emptied first, so rows it already holds win over the list's.
void readReadingTable(const QByteArray& bytes, ReadingTable* table, yomi::List* list) {
    *list =
        yomi::parseList(bytes, [&](QStringView written, QStringView reading, int) { table->add(written, reading); });
    table->seal();
}

// A failed read still seals the table, so rows added earlier can be searched.
bool readReadingTable(const QString& path, ReadingTable* table, yomi::List* list, QString* error) {
    QByteArray bytes;
    const bool ok = yomi::readListBytes(path, &bytes, error);
    if (ok)
        readReadingTable(bytes, table, list);
    else
        table->seal();
    return ok;
}

}  // namespace speech
