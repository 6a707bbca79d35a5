// The CSV tokenizer every table reader splits with: records one at a time, quoting,
// line ends, and the bounds a caller sets.
#include <QTest>

#include "formats/CsvTokenizer.h"

// Runs csv::readRecord over buffers in memory and compares each record, flattened to one string by
// render, with an expected list. The rows of records_data carry input, options and result, and
// records() sends each through readAll twice, as bytes and as text. readAll hands the cursor
// returned by one call to the next until the buffer is used up. The remaining tests look directly
// at spans, cursors and the removal of a byte order mark. The metatype declaration lets
// csv::Options travel as a test data column.
Q_DECLARE_METATYPE(csv::Options)

namespace {

// Without a default branch, a compiler that warns about unhandled enumerators points here when a
// problem is added. The last return serves values outside the enumeration.
QString problemName(csv::Problem p) {
    switch (p) {
        case csv::Problem::None: return {};
        case csv::Problem::UnclosedQuote: return QStringLiteral("unclosed");
        case csv::Problem::TextAfterQuote: return QStringLiteral("after quote");
        case csv::Problem::RecordTooLong: return QStringLiteral("too long");
        case csv::Problem::TooManyFields: return QStringLiteral("too many");
    }
    return QStringLiteral("?");
}

// "line:field|«quoted field»|... !problem@line:field", one string per record. Bytes are
// shown one character each, so the byte and the text tokenizer can be compared.
template <typename Text>
QString render(const csv::Record<Text>& r) {
    QStringList fields;
    for (const csv::Field<Text>& f : r.fields) {
        QString t;
        // The branch not taken is discarded at compile time, which is needed because fromLatin1
        // does not accept a QString.
        if constexpr (std::is_same_v<Text, QString>)
            t = f.text;
        else
            t = QString::fromLatin1(f.text);
        // The marks keep a quoted empty field, «», apart from an unquoted one, which renders as
        // nothing.
        fields << (f.quoted ? u'«' + t + u'»' : t);
    }
    // A record with no fields and one with a single empty field both render as the bare line
    // number and colon.
    QString s = QString::number(r.line) + u':' + fields.join(u'|');
    if (r.problem != csv::Problem::None)
        s += QStringLiteral(" !%1@%2:%3").arg(problemName(r.problem)).arg(r.problemLine).arg(r.problemField);
    return s;
}

// Text is the type of the fields and View that of the input, so callers name both. An empty input
// gives an empty list without a call to readRecord.
template <typename View, typename Text>
QStringList readAll(View in, const csv::Options& o) {
    QStringList out;
    csv::Record<Text> r;
    for (csv::Cursor at; at.offset < in.size();) {
        const csv::Cursor next = csv::readRecord(in, at, &r, o);
        // A cursor that does not advance would keep this loop going for ever. The extra entry
        // makes the comparison fail and names the offset.
        if (next.offset <= at.offset) {
            out << QStringLiteral("no progress at %1").arg(at.offset);
            break;
        }
        at = next;
        out << render(r);
    }
    return out;
}

// Starts from the default options, so a row states just what it changes.
csv::Options with(auto change) {
    csv::Options o;
    change(o);
    return o;
}

}  // namespace

class TstCsvTokenizer : public QObject {
    Q_OBJECT

private slots:
    void records_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<csv::Options>("options");
        QTest::addColumn<QStringList>("expected");
        using csv::AfterQuote;
        using csv::LineEnds;
        // The defaults that the rows below rely on: line ends are allowed inside quotes, no blanks
        // are skipped, and text after a closing quote is a problem.
        const csv::Options plain;
        const csv::Options oneLine = with([](csv::Options& o) { o.quotedLineEnds = false; });
        const csv::Options blanks = with([](csv::Options& o) { o.blanks = " \t"; });

        // The final line end adds no empty third record, since the cursor already stands at the
        // end of the buffer.
        QTest::newRow("LF, last line ended") << QByteArray("a,b\nc,d\n") << plain << QStringList{"1:a|b", "2:c|d"};
        QTest::newRow("CR LF, LF and a lone CR all end lines")
            << QByteArray("a\r\nb\nc\rd") << plain << QStringList{"1:a", "2:b", "3:c", "4:d"};
        // Just the CR directly before the LF belongs to the line end, so "c\r\r\n" keeps one of
        // its two.
        QTest::newRow("LF only: a lone CR is text, CR LF ends the line")
            << QByteArray("a\rb\r\nc\r\r\n") << with([](csv::Options& o) { o.lineEnds = LineEnds::LfOnly; })
            << QStringList{"1:a\rb", "2:c\r"};
        // Three separators make four fields, the first and the last two of them empty.
        QTest::newRow("empty fields and a trailing separator")
            << QByteArray(",a,,\n") << plain << QStringList{"1:|a||"};
        QTest::newRow("a blank line is one empty field")
            << QByteArray("a\n\n\r\nb") << plain << QStringList{"1:a", "2:", "3:", "4:b"};
        QTest::newRow("comma and doubled quotes inside quotes")
            << QByteArray("\"x, \"\"y\"\"\",\"\"\n") << plain << QStringList{"1:«x, \"y\"»|«»"};
        // A quote opens a quoted field only at the field's start. Here both quotes are text, so
        // the comma between them splits the record.
        QTest::newRow("a quote inside an unquoted field is a character")
            << QByteArray("a\"b,c\"\n") << plain << QStringList{"1:a\"b|c\""};
        QTest::newRow("quoted line ends belong to the field and count lines")
            << QByteArray("\"a\r\nb\nc\",d\ne") << plain << QStringList{"1:«a\r\nb\nc»|d", "4:e"};
        QTest::newRow("quoted line ends refused: the record ends with its line")
            << QByteArray("x,\"a,b\nc\n") << oneLine << QStringList{"1:x|«a,b» !unclosed@1:2", "2:c"};
        QTest::newRow("unterminated quote runs to the end of the buffer")
            << QByteArray("h\nx,\"ab\ncd") << plain << QStringList{"1:h", "2:x|«ab\ncd» !unclosed@2:2"};
        // Both fields have text after their closing quote, but a record holds one problem and the
        // first is the one kept. The stray text is left out of the fields.
        QTest::newRow("text after a closing quote rejected")
            << QByteArray("\"a\"b,\"c\"x\n") << plain << QStringList{"1:«a»|«c» !after quote@1:1"};
        QTest::newRow("blanks around a quoted field allowed")
            << QByteArray(" \t\"a,b\" \t,c\n") << blanks << QStringList{"1:«a,b»|c"};
        QTest::newRow("without blanks a quote after a space is a character")
            << QByteArray(" \"a,b\"\n") << plain << QStringList{"1: \"a|b\""};
        QTest::newRow("text after a closing quote dropped")
            << QByteArray("\"a\"b,c\n") << with([](csv::Options& o) { o.afterQuote = AfterQuote::Drop; })
            << QStringList{"1:«a»|c"};
        // Once the field is closed, what follows up to the comma is taken literally, so the later
        // quote does not open it again.
        QTest::newRow("text after a closing quote appended, quotes and all")
            << QByteArray("\"a\" b\"c,d\n") << with([](csv::Options& o) { o.afterQuote = AfterQuote::Append; })
            << QStringList{"1:«a b\"c»|d"};
        // Trimming stops at the outer blanks: the space inside "a b" stays.
        QTest::newRow("unquoted fields trimmed of blanks, quoted ones kept")
            << QByteArray("  a b  ,\tc\t,\" d \"\n") << with([](csv::Options& o) {
                   o.blanks = " \t";
                   o.trimUnquoted = true;
               })
            << QStringList{"1:a b|c|« d »"};
        // Second bytes of code page 932 start at 0x40, so neither a comma (0x2C) nor a quote
        // (0x22) can be half of a character. That is why bytes can be split before they are
        // decoded.
        QTest::newRow("code page 932 bytes split as they are")
            << QByteArray("\x93\x8C\x8B\x9E,\"\x82\xA0\x81\x60\"\r\n") << plain
            << QStringList{QStringLiteral("1:") + QString::fromLatin1("\x93\x8C\x8B\x9E") + QStringLiteral("|«") +
                           QString::fromLatin1("\x82\xA0\x81\x60") + QStringLiteral("»")};
        // The limit of 5 is passed inside "defgh", so that unfinished field is not kept and the
        // problem names field 2. The rest of the line is skipped.
        QTest::newRow("longest record passed: cut, and the next record read whole")
            << QByteArray("abc,defgh\nok\n") << with([](csv::Options& o) { o.limits.longestRecord = 5; })
            << QStringList{"1:abc !too long@1:2", "2:ok"};
        QTest::newRow("longest record passed inside quotes, on the line it is passed")
            << QByteArray("\"ab\ncdef\",g\nz") << with([](csv::Options& o) { o.limits.longestRecord = 5; })
            << QStringList{"1: !too long@2:1", "3:z"};
        // The line end does not count towards the length: five characters and an LF fit a limit of
        // 5.
        QTest::newRow("longest record met exactly is no problem")
            << QByteArray("abcde\n") << with([](csv::Options& o) { o.limits.longestRecord = 5; })
            << QStringList{"1:abcde"};
        QTest::newRow("most fields passed: the rest not kept")
            << QByteArray("a,b,\"c\nd\",e\nf") << with([](csv::Options& o) { o.limits.mostFields = 2; })
            << QStringList{"1:a|b !too many@1:3", "3:f"};
    }
    // Bytes and text give the same records.
    void records() {
        QFETCH(QByteArray, input);
        QFETCH(csv::Options, options);
        QFETCH(QStringList, expected);
        // The extra parentheses keep the macro from splitting its arguments at the comma between
        // the template arguments.
        QCOMPARE((readAll<QByteArrayView, QByteArray>(input, options)), expected);
        // Latin-1 gives one character per byte, so lengths and limits count alike in both runs,
        // and the strings from render can be compared directly.
        const QString text = QString::fromLatin1(input);
        QCOMPARE((readAll<QStringView, QString>(text, options)), expected);
    }

    // A record's span is its own text, so a reader can quote the line it refuses.
    void spanLeavesOutTheLineEnd() {
        const QByteArray in("ab,\"c\r\nd\"\r\nxyz");
        csv::ByteRecord r;
        const csv::Cursor next = csv::readRecord(in, {}, &r);
        QCOMPARE(in.sliced(r.begin, r.end - r.begin), QByteArray("ab,\"c\r\nd\""));
        // The closing quote is at offset 8 and CR LF at 9 and 10, so the span ends at 9 while the
        // next record starts at 11. The line is 3 because the quoted line end counts too.
        QCOMPARE(next.offset, 11);
        QCOMPARE(next.line, 3);
        // The same record object is passed again, so this also shows that a second read replaces
        // what the first one left.
        const csv::Cursor last = csv::readRecord(in, next, &r);
        QCOMPARE(in.sliced(r.begin, r.end - r.begin), QByteArray("xyz"));
        QCOMPARE(last.offset, in.size());
        QCOMPARE(r.line, 3);
    }

    void byteOrderMark() {
        QCOMPARE(csv::withoutBom("\xEF\xBB\xBF"
                                 "a,b")
                     .toByteArray(),
                 QByteArray("a,b"));
        QCOMPARE(csv::withoutBom("a,b").toByteArray(), QByteArray("a,b"));
        // Two of the mark's three bytes are not a mark and stay in the data.
        QCOMPARE(csv::withoutBom("\xEF\xBB").toByteArray(), QByteArray("\xEF\xBB"));
        const std::string_view sv("\xEF\xBB\xBFx");
        QCOMPARE(csv::withoutBom(sv).toByteArray(), QByteArray("x"));
    }
};

QTEST_GUILESS_MAIN(TstCsvTokenizer)
#include "tst_csvtokenizer.moc"
