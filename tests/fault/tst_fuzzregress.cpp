// Every input a fuzzer ever crashed on, and every seed, through the same checks the
// harnesses run; plus the code page cases the fuzzers found.
#include <QDir>
#include <QTest>

#include <functional>
#include <map>

#include "check_dia.h"
#include "check_farecsv.h"
#include "check_farefile.h"
#include "check_gtfs.h"
#include "check_http.h"
#include "check_panel.h"
#include "check_plugin.h"
#include "check_route.h"
#include "check_settings.h"
#include "check_reading.h"
#include "check_remote.h"
#include "check_tape.h"
#include "check_yomilist.h"
#include "platform/cp932.h"
#include "platform/fonts.h"
#include "testutil.h"

// Feeds stored byte files to the fuzz harnesses' check functions, then pins how cp932 treats three
// control codes in both directions. replay_data turns each file below DOR4_FUZZ_DIR into a row of
// harness name and path, and replay uses the name as the key to pick the check, so a harness must
// stand in both lists. A check passes by returning and fails by throwing. The control code rows
// hold bytes and text that must convert into each other.
class TstFuzzRegress : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first row, so the faces are there whichever check comes first.
    void initTestCase() { fonts::registerFaces(); }

    void replay_data() {
        QTest::addColumn<QString>("harness");
        QTest::addColumn<QString>("file");
        const QDir top(QStringLiteral(DOR4_FUZZ_DIR));
        for (const char* h : {"farefile", "tape", "plugin", "farecsv", "gtfs", "settings", "route", "panel", "yomilist",
                              "reading", "dia", "remote", "http"}) {
            for (const char* kind : {"regressions", "corpus"}) {
                // A folder that does not exist lists no files, so a harness without stored inputs
                // adds no rows and fails nothing.
                const QDir d(top.filePath(QStringLiteral("%1/%2").arg(QLatin1String(kind), QLatin1String(h))));
                for (const QString& f : d.entryList(QDir::Files))
                    QTest::addRow("%s/%s/%s", kind, h, qPrintable(f)) << QString::fromLatin1(h) << d.filePath(f);
            }
        }
    }
    void replay() {
        QFETCH(QString, harness);
        QFETCH(QString, file);
        static const std::map<QString, std::function<void(const QByteArray&)>> checks{
            {QStringLiteral("farefile"), fuzzcheck::farefile}, {QStringLiteral("tape"), fuzzcheck::tape},
            {QStringLiteral("plugin"), fuzzcheck::plugin},     {QStringLiteral("farecsv"), fuzzcheck::farecsv},
            {QStringLiteral("settings"), fuzzcheck::settings}, {QStringLiteral("route"), fuzzcheck::route},
            {QStringLiteral("panel"), fuzzcheck::panel},       {QStringLiteral("gtfs"), fuzzcheck::gtfs},
            {QStringLiteral("yomilist"), fuzzcheck::yomilist}, {QStringLiteral("reading"), fuzzcheck::reading},
            {QStringLiteral("dia"), fuzzcheck::dia},           {QStringLiteral("remote"), fuzzcheck::remote},
            {QStringLiteral("http"), fuzzcheck::http},
        };
        const QByteArray bytes = testutil::readFile(file);
        try {
            // at() throws std::out_of_range for a name the map lacks, so a harness listed in
            // replay_data alone fails its rows here instead of being skipped.
            checks.at(harness)(bytes);
        } catch (const std::exception& e) { QFAIL(e.what()); }
    }

    // ICU's table swaps three control codes around; Windows and the files keep them.
    void controlCodesMapToThemselves_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The literals are split after the escape because a hex escape takes in all the hex digits
        // that follow: "\x1Ab" would be one character, 0x1AB.
        QTest::newRow("SUB") << QByteArray(
                                    "a\x1A"
                                    "b")
                             << QStringLiteral(
                                    "a\x1A"
                                    "b");
        QTest::newRow("FS") << QByteArray(
                                   "a\x1C"
                                   "b")
                            << QStringLiteral(
                                   "a\x1C"
                                   "b");
        QTest::newRow("DEL") << QByteArray(
                                    "a\x7F"
                                    "b")
                             << QStringLiteral(
                                    "a\x7F"
                                    "b");
        // 93 FA is the pair for 日. The 7F after it must come out as a character of its own, not
        // disturb the pair.
        QTest::newRow("all, next to a pair") << QByteArray("\x1A\x1C\x7F\x93\xFA\x7F")
                                             << QStringLiteral(
                                                    "\x1A\x1C\x7F"
                                                    "日"
                                                    "\x7F");
    }
    void controlCodesMapToThemselves() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(cp932::decode(bytes), text);
        // Comparing with a filled optional also fails the row when the encoder refuses the text.
        QCOMPARE(cp932::tryEncode(text), std::optional<QByteArray>(bytes));
    }
};

QTEST_MAIN(TstFuzzRegress)
#include "tst_fuzzregress.moc"
