#pragma once
// Comma-separated records, one at a time, from bytes or from text. Every reader of a
// table (announcements, the reading list, fare tables, GTFS feeds) splits with this and
// keeps its own rules on top: trimming, what a bad record means, header names.
//
// A field in double quotes may hold commas, line ends (when the options allow) and ""
// for a quote; a quote anywhere else is an ordinary character. A record ends at a line
// end outside quotes: CR LF, LF or a lone CR, or only LF where the options say so.
// Code page 932 never uses comma, quote, CR or LF as the second byte of a character, so
// its bytes split as safely as UTF-8's.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <string_view>

namespace csv {

enum class LineEnds {
    Any,     // CR LF, LF or a lone CR
    LfOnly,  // LF, with a CR just before it dropped; any other CR is part of the field
};

// What follows a closing quote before the next comma or line end.
enum class AfterQuote {
    Reject,  // only blanks; anything else is a TextAfterQuote problem (and is dropped)
    Drop,    // ignored
    Append,  // added to the field as it stands, quotes and all
};

// Bounds a caller sets to keep a hostile file small in memory; 0 is no bound.
struct Limits {
    qsizetype longestRecord = 0;  // bytes or characters of one record, without its line end
    qsizetype mostFields = 0;
};

struct Options {
    LineEnds lineEnds = LineEnds::Any;
    bool quotedLineEnds = true;    // false: a line end inside quotes closes the record anyway
    std::string_view blanks = {};  // characters allowed before an opening quote and after
                                   // a closing one
    bool trimUnquoted = false;     // an unquoted field loses the blanks around it
    AfterQuote afterQuote = AfterQuote::Reject;
    Limits limits;
};

enum class Problem {
    None,
    UnclosedQuote,  // the field holds what followed the quote up to the record's end
    TextAfterQuote,
    RecordTooLong,  // the record is cut at the bound; its fields are incomplete
    TooManyFields,  // the fields past the bound are not kept
};

// Where a record starts: an offset into the buffer and its line (1 for the first).
struct Cursor {
    qsizetype offset = 0;
    qsizetype line = 1;
};

template <typename Text>
struct Field {
    Text text;
    bool quoted = false;
};

template <typename Text>
struct Record {
    QList<Field<Text>> fields;  // at least one, empty for a blank line
    qsizetype line = 1;         // where the record starts
    qsizetype begin = 0;        // the record's own characters, without its line end
    qsizetype end = 0;
    Problem problem = Problem::None;  // the first one met
    qsizetype problemLine = 0;        // where it was met (an unclosed quote: where it opened)
    qsizetype problemField = 0;       // in which field, 1 for the first
};

using ByteRecord = Record<QByteArray>;
using TextRecord = Record<QString>;

// Reads the record that starts at `from` into *out and returns where the next one
// starts. At the end of the buffer there is no record left: callers loop while
// from.offset < size.
Cursor readRecord(QByteArrayView bytes, Cursor from, ByteRecord* out, const Options& options = {});
Cursor readRecord(QStringView text, Cursor from, TextRecord* out, const Options& options = {});

// The buffer without a leading UTF-8 byte-order mark.
QByteArrayView withoutBom(QByteArrayView bytes);

// A file people write by hand in any editor: UTF-8 (with or without a byte-order mark)
// when it is valid UTF-8, else code page 932.
QString decodeUtf8OrCp932(const QByteArray& bytes);

// One record a line, as the reading list and the timetable are written: a quote never
// runs on to the next line, and only blanks may follow a closing quote.
inline constexpr Options kOneLinePerRecord{.lineEnds = LineEnds::Any,
                                           .quotedLineEnds = false,
                                           .blanks = " \t",
                                           .trimUnquoted = true,
                                           .afterQuote = AfterQuote::Reject,
                                           .limits = {}};

}  // namespace csv
