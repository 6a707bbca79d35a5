#include "formats/CsvTokenizer.h"

#include <QStringDecoder>

#include "platform/cp932.h"

namespace csv {

namespace {

char16_t unit(QByteArrayView v, qsizetype i) { return char16_t(uchar(v[i])); }
char16_t unit(QStringView v, qsizetype i) { return v[i].unicode(); }

void append(QByteArray& to, QByteArrayView v, qsizetype from, qsizetype to_) { to.append(v.sliced(from, to_ - from)); }
void append(QString& to, QStringView v, qsizetype from, qsizetype to_) { to.append(v.sliced(from, to_ - from)); }

template <typename View, typename Text>
class Tokenizer {
public:
    Tokenizer(View in, Cursor from, Record<Text>* out, const Options& o)
        : in_(in), n_(in.size()), i_(from.offset), line_(from.line), out_(out), o_(o) {}

    Cursor run() {
        // The fields of the last record are reused, so that a long file costs no
        // allocation per field once the first records have been read.
        reused_ = out_->fields.size();
        out_->line = line_;
        out_->begin = i_;
        out_->problem = Problem::None;
        out_->problemLine = 0;
        out_->problemField = 0;
        for (;;) {
            readField();
            if (i_ < n_ && unit(in_, i_) == u',') {
                ++i_;
                continue;
            }
            break;  // a line end or the end of the buffer
        }
        out_->fields.resize(count_);
        out_->end = i_;
        const qsizetype le = i_ < n_ ? lineEndAt(i_) : 0;
        return {i_ + le, line_ + (le ? 1 : 0)};
    }

private:
    // Length of the line end at i, 0 where there is none.
    qsizetype lineEndAt(qsizetype i) const {
        const char16_t c = unit(in_, i);
        if (c == u'\n') return 1;
        if (c != u'\r') return 0;
        if (i + 1 < n_ && unit(in_, i + 1) == u'\n') return 2;
        return o_.lineEnds == LineEnds::Any ? 1 : 0;
    }
    bool isBlank(char16_t c) const { return c < 0x80 && o_.blanks.find(char(c)) != std::string_view::npos; }
    // The end of the unquoted run from i: the next comma, line end or the buffer's end.
    qsizetype runEnd(qsizetype i) const {
        while (i < n_ && unit(in_, i) != u',' && !lineEndAt(i)) ++i;
        return i;
    }

    void flag(Problem p, qsizetype line) {
        if (out_->problem != Problem::None) return;
        out_->problem = p;
        out_->problemLine = line;
        out_->problemField = count_ + 1;
    }
    // Adds in[from, to) to the field unless a bound has been passed.
    void add(Text& t, qsizetype from, qsizetype to) {
        if (!keep_) return;
        if (o_.limits.longestRecord > 0 && to - out_->begin > o_.limits.longestRecord) {
            flag(Problem::RecordTooLong, line_);
            keep_ = false;
            return;
        }
        append(t, in_, from, to);
    }

    void readField() {
        if (o_.limits.mostFields > 0 && count_ >= o_.limits.mostFields) {
            flag(Problem::TooManyFields, line_);
            keep_ = false;
        }
        Field<Text> spare;
        Field<Text>& f = keep_ && count_ < reused_ ? out_->fields[count_] : spare;
        f.text.resize(0);  // keeps its capacity
        f.quoted = false;
        qsizetype j = i_;
        while (j < n_ && isBlank(unit(in_, j))) ++j;
        if (j < n_ && unit(in_, j) == u'"') {
            f.quoted = true;
            i_ = j + 1;
            if (readQuoted(f.text)) readAfterQuote(f.text);
        } else {
            qsizetype from = i_, to = runEnd(i_);
            i_ = to;
            if (o_.trimUnquoted) {
                from = j;
                while (to > from && isBlank(unit(in_, to - 1))) --to;
            }
            add(f.text, from, to);
        }
        if (!keep_) return;
        if (count_ >= reused_) out_->fields.append(std::move(f));
        ++count_;
    }

    // The inside of a quoted field; false when it is never closed.
    bool readQuoted(Text& t) {
        const qsizetype openLine = line_;
        for (;;) {
            qsizetype run = i_;
            while (run < n_ && unit(in_, run) != u'"' && unit(in_, run) != u'\r' && unit(in_, run) != u'\n') ++run;
            add(t, i_, run);
            i_ = run;
            if (i_ >= n_) break;
            if (unit(in_, i_) == u'"') {
                if (i_ + 1 < n_ && unit(in_, i_ + 1) == u'"') {
                    add(t, i_, i_ + 1);
                    i_ += 2;
                    continue;
                }
                ++i_;
                return true;
            }
            const qsizetype le = lineEndAt(i_);
            if (le == 0) {  // a CR that does not end a line here
                add(t, i_, i_ + 1);
                ++i_;
                continue;
            }
            if (!o_.quotedLineEnds) break;  // the record ends at the line end, the field with it
            add(t, i_, i_ + le);
            i_ += le;
            ++line_;
        }
        flag(Problem::UnclosedQuote, openLine);
        return false;
    }

    void readAfterQuote(Text& t) {
        const qsizetype end = runEnd(i_);
        switch (o_.afterQuote) {
            case AfterQuote::Append: add(t, i_, end); break;
            case AfterQuote::Drop: break;
            case AfterQuote::Reject:
                for (qsizetype k = i_; k < end; ++k)
                    if (!isBlank(unit(in_, k))) {
                        flag(Problem::TextAfterQuote, line_);
                        break;
                    }
                break;
        }
        i_ = end;
    }

    const View in_;
    const qsizetype n_;
    qsizetype i_;
    qsizetype line_;
    Record<Text>* const out_;
    const Options& o_;
    bool keep_ = true;      // false once a bound is passed: the rest is read, not kept
    qsizetype reused_ = 0;  // fields left from the last record
    qsizetype count_ = 0;   // fields of this record so far
};

}  // namespace

Cursor readRecord(QByteArrayView bytes, Cursor from, ByteRecord* out, const Options& options) {
    return Tokenizer<QByteArrayView, QByteArray>(bytes, from, out, options).run();
}

Cursor readRecord(QStringView text, Cursor from, TextRecord* out, const Options& options) {
    return Tokenizer<QStringView, QString>(text, from, out, options).run();
}

QByteArrayView withoutBom(QByteArrayView bytes) {
    constexpr QByteArrayView bom("\xEF\xBB\xBF");
    return bytes.startsWith(bom) ? bytes.sliced(bom.size()) : bytes;
}

QString decodeUtf8OrCp932(const QByteArray& bytes) {
    const QByteArrayView b = withoutBom(bytes);
    if (!b.isValidUtf8()) return cp932::decode(bytes);  // checked first: never decoded twice
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return utf8.decode(b);
}

}  // namespace csv
