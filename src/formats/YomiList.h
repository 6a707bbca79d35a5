#pragma once
// The reading list beside the announcement files ("yomi.csv"): one entry a line,
// written form, reading. UTF-8 (a byte-order mark allowed) or code page 932, told apart
// by whether the bytes are valid UTF-8. Blank lines and lines starting with '#' are
// comments. Bad lines are skipped and reported with their line number.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVector>
#include <functional>

namespace yomi {

inline constexpr char16_t kListFileName[] = u"yomi.csv";

struct Entry {
    QString written;
    QString reading;  // katakana
    bool operator==(const Entry&) const = default;
};

struct BadLine {
    int line = 0;  // 1-based
    QString text;  // the line as read
    QString why;
    bool operator==(const BadLine&) const = default;
};

struct List {
    QVector<Entry> entries;  // in file order
    QVector<BadLine> bad;
};

List parseList(const QByteArray& bytes);

// The longest written form and reading a line may give; a longer one is a bad line. No
// name or phrase of an announcement is longer, and they bound the work of a match.
inline constexpr qsizetype kMaxWrittenChars = 32;
inline constexpr qsizetype kMaxReadingChars = 128;

// The same rules, each good entry handed to take in file order instead of kept: a list of
// hundreds of thousands of lines costs little more than its text. The list returned holds
// the bad lines only.
using EntrySink = std::function<void(QStringView written, QStringView reading, int line)>;
List parseList(const QByteArray& bytes, const EntrySink& take);

// Reads and parses a list file. False with *error set when the file cannot be read;
// a missing file is such an error too, so callers that treat it as optional check first.
bool readListFile(const QString& path, List* list, QString* error);
bool readListFile(const QString& path, const EntrySink& take, List* list, QString* error);
// The bytes of a list file, read as readListFile reads them.
bool readListBytes(const QString& path, QByteArray* bytes, QString* error);

// Hiragana, katakana, half-width katakana and ー as katakana; empty when anything else is
// in the text.
QString readingAsKatakana(const QString& reading);

// "yomi.csv: line 3: ..." lines for the bad lines of a list.
QString describeBadLines(const QString& fileName, const List& list);

}  // namespace yomi
