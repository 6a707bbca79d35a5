// tickettool: its check output in both languages, and its drawing against the console's
// own preview, pixel for pixel.
#include <QComboBox>
#include <QDateTime>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QCheckBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "board/forms.h"
#include "formats/DataIo.h"
#include "console/PictureBox.h"
#include "console/frmCtl.h"
#include "options/frmOption.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "platform/wait.h"
#include "testutil.h"

namespace {

using testutil::Run;

// Runs tickettool as a separate process and checks its exit status, its messages under an English
// and a Japanese locale, and the picture it draws. Faulty plug-ins are made by editing the bytes
// of a bundled sample and are written to a temporary folder that the tests share. The drawing test
// also drives the console forms inside this process, so initTestCase registers the fonts before
// any test runs. Status 0 means success, 1 a plug-in that is faulty or cannot serve the request,
// and 2 a wrong command line.
Run tickettool(const QStringList& args, const QByteArray& lang = "C.UTF-8") {
    return testutil::runProgram(QStringLiteral(TICKETTOOL_EXE), args, {.lang = QString::fromLatin1(lang)});
}

// True as soon as one character is kana, a common ideograph or a full- or half-width form. Mixed
// text therefore counts as Japanese, which is what lets wrongUsage detect a single stray word
// under the English locale.
bool hasJapanese(const QString& s) {
    static const QRegularExpression kana(QStringLiteral("[\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    return kana.match(s).hasMatch();
}

QString sample(const char* name) { return QStringLiteral(SAMPLE_DIR "/plugins/%1").arg(QLatin1String(name)); }

// The three faults of the designer's first try, in a copy of the plain sample.
QByteArray mistakes() {
    // replace() changes every occurrence and does nothing when the text is absent, so these edits
    // depend on the exact wording of plain.4SP. None of them adds or removes a line, which keeps
    // the line numbers expected by checkListsEveryFault valid.
    QByteArray b = testutil::readFile(sample("plain.4SP"));
    b.replace("size = 30\n", "size = 60px\n");
    // The text line is part of the pattern so that only the date item's alignment is spoiled, not
    // that of other right-aligned items.
    b.replace("align = right\ntext = {date}", "align = centre\ntext = {date}");
    b.replace("text = {ticket}", "text = {ticket:02}");
    return b;
}

}  // namespace

class TstTickettool : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;

    QString write(const QString& name, const QByteArray& bytes) { return testutil::writeTemp(tmp, name, bytes); }

private slots:
    void initTestCase() {
        // When initTestCase fails, Qt Test runs none of the test functions, so they can rely on
        // the folder.
        QVERIFY(tmp.isValid());
        fonts::registerFaces();
    }

    // Every fault, in line order, with the line and key, and in one language only.
    void checkListsEveryFault_data() {
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("Japanese")
            << QByteArray("ja_JP.UTF-8")
            << QStringList{
                   u"mistakes.4SP: 40行目 size: 4 から 400 までの整数を書いてください"_qs,
                   u"mistakes.4SP: 42行目 text: {ticket:02}: 桁数は 1 から 9 までの数字一つで書いてください（例: {ticket:3}）"_qs,
                   u"mistakes.4SP: 50行目 align: left, center, right のどれかを書いてください"_qs};
        QTest::newRow("English")
            << QByteArray("C.UTF-8")
            << QStringList{
                   u"mistakes.4SP: line 40 size: write a whole number from 4 to 400"_qs,
                   u"mistakes.4SP: line 42 text: {ticket:02}: write the number of digits as one digit from 1 to 9 (e.g. {ticket:3})"_qs,
                   u"mistakes.4SP: line 50 align: write one of left, center, right"_qs};
    }

    void checkListsEveryFault() {
        QFETCH(QByteArray, lang);
        QFETCH(QStringList, lines);
        const Run r = tickettool({u"check"_qs, write(u"mistakes.4SP"_qs, mistakes())}, lang);
        QCOMPARE(r.code, 1);
        // The whole list is compared, so an extra, missing or reordered message fails. The
        // expected order is by line (40, 42, 50), not the order of the edits in mistakes().
        // Skipping empty parts only drops what follows the final newline.
        QCOMPARE(r.out.split(u'\n', Qt::SkipEmptyParts), lines);
    }

    // Bar-code data no ticket could ever draw is refused like any other fault: its line,
    // and why, in the locale's language. The first case is a comment written after the
    // value, which becomes part of the data.
    void barcodeThatCannotBeDrawn_data() {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QString>("expected");
        const QByteArray nw7 = "data = A{route:3}{index:3}A\n";
        QTest::newRow("comment after the data, English")
            << nw7 << QByteArray("data = A{route:3}{index:3}A ; route and stop\n") << QByteArray("C.UTF-8")
            << u"bad.4SP: line 153 data: nw7 must begin and end with A, B, C or D (for example "
               "A{route:3}{index:3}A) (a ; inside a line does not start a comment; put comments on a line of their own)"_qs;
        QTest::newRow("comment after the data, Japanese")
            << nw7 << QByteArray("data = A{route:3}{index:3}A ; route and stop\n") << QByteArray("ja_JP.UTF-8")
            << u"bad.4SP: 153行目 data: nw7 は A, B, C, D のどれかで始め、どれかで終えてください（例: "
               u"A{route:3}{index:3}A）"
               "（行の途中の ; は注釈になりません。注釈は行を分けて書いてください）"_qs;
        // Both ends are valid letters here, so the message names the inner B. In the rows above
        // the data ends in the word "stop", so the complaint is about the ends.
        QTest::newRow("stop letter inside, English")
            << nw7 << QByteArray("data = A{route:3}B{index:3}A\n") << QByteArray("C.UTF-8")
            << u"bad.4SP: line 153 data: \"B\" cannot be used in nw7 (it takes digits and - $ : / . +, with A, B, C or D at both ends)"_qs;
    }

    void barcodeThatCannotBeDrawn() {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QByteArray, lang);
        QFETCH(QString, expected);
        QFile full(sample("full.4SP"));
        QVERIFY(full.open(QIODevice::ReadOnly));
        QByteArray bytes = full.readAll();
        // Without this check a reworded sample would pass through replace() unchanged, and the
        // test would fail for a misleading reason.
        QVERIFY(bytes.contains(from));
        const Run r = tickettool({u"check"_qs, write(u"bad.4SP"_qs, bytes.replace(from, to))}, lang);
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out.split(u'\n', Qt::SkipEmptyParts), QStringList{expected});
    }

    // A valid plug-in: its summary; a ticket larger than the preview area is warned of.
    void checkSummary_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QStringList>("expected");
        // The bracketed counts add up to the item total: 10 + 2 + 1 + 2 + 1 + 0 = 16. At exactly
        // 220 x 118 the ticket still fits the preview area, so no warning is expected.
        QTest::newRow("third sample, English")
            << sample("wareki.4SP") << QByteArray("C.UTF-8")
            << QStringList{u"wareki.4SP: a valid plug-in"_qs,
                           u"  size: 220 x 118 pixels"_qs,
                           u"  items: 16 (text 10, line 2, rect 1, ellipse 2, image 1, bar code 0)"_qs,
                           u"  companies: 2"_qs,
                           u"    1 七星交通"_qs,
                           u"    2 みなと市営バス"_qs,
                           u"  bar codes: 0, not printed"_qs};
        QTest::newRow("full sample, Japanese")
            << sample("full.4SP") << QByteArray("ja_JP.UTF-8")
            << QStringList{u"full.4SP: 正しいプラグインです"_qs,
                           u"  大きさ: 220 × 112 ピクセル"_qs,
                           u"  描画項目: 17（文字 12、線 2、四角 1、円 0、画像 0、バーコード 2）"_qs,
                           u"  社名: 3"_qs,
                           u"    1 東西交通バス"_qs,
                           u"    2 みなと市営バス"_qs,
                           u"    3 山なみ観光バス"_qs,
                           u"  バーコード: 2 本、印字する"_qs};
        // The width of 160 is within 220 but the height of 200 exceeds 118: one side over the
        // limit is enough for the warning. The plug-in stays valid, so checkSummary still expects
        // status 0.
        const QByteArray tall =
            "[4SP]\nversion = 1\nwidth = 160\nheight = 200\n[rect]\nx = 0\ny = 0\n"
            "width = 160\nheight = 200\n";
        QTest::newRow("taller than the preview area")
            << write(u"tall.4SP"_qs, tall) << QByteArray("C.UTF-8")
            << QStringList{u"tall.4SP: a valid plug-in"_qs,
                           u"  size: 160 x 200 pixels"_qs,
                           u"  items: 1 (text 0, line 0, rect 1, ellipse 0, image 0, bar code 0)"_qs,
                           u"  companies: 0"_qs,
                           u"  bar codes: 0, not printed"_qs,
                           u"warning: the ticket is larger than 220 x 118 pixels, the console's preview area; "
                           "the console shows only its top-left 220 x 118 pixels"_qs};
    }

    void checkSummary() {
        QFETCH(QString, file);
        QFETCH(QByteArray, lang);
        QFETCH(QStringList, expected);
        const Run r = tickettool({u"check"_qs, file}, lang);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.split(u'\n', Qt::SkipEmptyParts), expected);
    }

    void wrongUsage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        const QString plain = sample("plain.4SP");
        QTest::newRow("no command") << QStringList{} << 2;
        QTest::newRow("unknown command") << QStringList{u"draw"_qs, plain} << 2;
        QTest::newRow("check without a file") << QStringList{u"check"_qs} << 2;
        QTest::newRow("render without the picture") << QStringList{u"render"_qs, plain} << 2;
        // The two accepted spellings, as the drawing test passes them, are 2026/12/05 and
        // 12-20-2026. This one has the order of the first and the separators of the second.
        QTest::newRow("a date in neither form")
            << QStringList{u"render"_qs, plain, u"x.png"_qs, u"--date"_qs, u"2026-12-20"_qs} << 2;
        // The form is right but February has no 30th, so the value must be checked as a calendar
        // date too. The row also covers an option joined to its value by an equals sign.
        QTest::newRow("no such day") << QStringList{u"render"_qs, plain, u"x.png"_qs, u"--date=2026/02/30"_qs} << 2;
        QTest::newRow("a time past midnight")
            << QStringList{u"render"_qs, plain, u"x.png"_qs, u"--time"_qs, u"24:00:00"_qs} << 2;
        QTest::newRow("route too high") << QStringList{u"render"_qs, plain, u"x.png"_qs, u"--route"_qs, u"100000"_qs}
                                        << 2;
        // The number itself is acceptable, and only the plug-in's own company list can rule it
        // out. That makes it status 1 rather than a usage error.
        QTest::newRow("a company the plug-in lacks")
            << QStringList{u"render"_qs, plain, u"x.png"_qs, u"--company"_qs, u"1"_qs} << 1;
        QTest::newRow("missing plug-in") << QStringList{u"render"_qs, u"/nonexistent/a.4SP"_qs, u"x.png"_qs} << 1;
    }

    void wrongUsage() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        // The rows use the bare name x.png as a marker. It is swapped for a path in the temporary
        // folder, so a run that wrongly succeeds writes there and the existence check below finds
        // it.
        for (QString& a : args)
            if (a == u"x.png") a = tmp.filePath(a);
        for (const QByteArray& lang : {QByteArray("C.UTF-8"), QByteArray("ja_JP.UTF-8")}) {
            const Run r = tickettool(args, lang);
            QCOMPARE(r.code, status);
            QVERIFY(!QFileInfo::exists(tmp.filePath(u"x.png"_qs)));
            // Both streams are joined because the test asks only that the reason is given, not
            // where it is printed.
            const QString said = r.out + r.err;
            QVERIFY2(!said.isEmpty(), "says why");
            // One language a message: no Japanese under an English locale (paths aside).
            if (lang.startsWith("C"))
                QVERIFY2(!hasJapanese(said), qPrintable(said));
            else
                QVERIFY2(hasJapanese(said), qPrintable(said));
        }
    }

    // What a wrong command line is told, word for word, and which fault is named first.
    void usageMessages_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("said");
        const QString plain = sample("plain.4SP");
        QTest::newRow("check takes no options, named as given")
            << QStringList{u"check"_qs, u"--stop=x"_qs, plain} << u"tickettool: unknown option '--stop=x'"_qs;
        // For render the message stops at the equals sign and names only the option, while check,
        // in the row above, quotes the whole argument.
        QTest::newRow("unknown option of render, without its value")
            << QStringList{u"render"_qs, u"--bogus=1"_qs, plain, u"x.png"_qs}
            << u"tickettool: unknown option '--bogus'"_qs;
        QTest::newRow("value missing at the end") << QStringList{u"render"_qs, plain, u"x.png"_qs, u"--ticket"_qs}
                                                  << u"tickettool: option '--ticket' needs a value"_qs;
        // Both values are invalid. The one further left on the command line must be reported.
        QTest::newRow("the first bad value is named")
            << QStringList{u"render"_qs, u"--index=0"_qs, u"--route=x"_qs, plain, u"x.png"_qs}
            << u"tickettool: invalid value '0' for --index"_qs;
        // Arguments are judged from left to right: here the bad route comes first and wins, while
        // helpAfterTheCommand puts --help first and gets the help with status 0.
        QTest::newRow("a bad value before --help is named")
            << QStringList{u"render"_qs, u"--route"_qs, u"x"_qs, u"--help"_qs}
            << u"tickettool: invalid value 'x' for --route"_qs;
        QTest::newRow("too many files") << QStringList{u"check"_qs, plain, plain}
                                        << u"tickettool: too many file names"_qs;
    }

    void usageMessages() {
        QFETCH(QStringList, args);
        QFETCH(QString, said);
        for (QString& a : args)
            if (a == u"x.png") a = tmp.filePath(a);
        const Run r = tickettool(args);
        QCOMPARE(r.code, 2);
        // Qt may warn first (no XDG_RUNTIME_DIR); the tool's own words end the output.
        const QString expected = said + u"\nTry 'tickettool --help' for more information.\n"_qs;
        // The newline in front of the expected text makes the tool's message start on a line of
        // its own, so anything printed directly before it on that line fails.
        QVERIFY2(r.err == expected || r.err.endsWith(u'\n' + expected), qPrintable(r.err));
    }

    // --help anywhere after the command, before any fault, prints the help.
    void helpAfterTheCommand() {
        const Run r = tickettool({u"render"_qs, u"--help"_qs, u"--route"_qs, u"x"_qs});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.startsWith(u"Usage: tickettool check FILE.4SP"_qs));
    }

    void helpInBothLanguages() {
        const Run en = tickettool({u"--help"_qs});
        QCOMPARE(en.code, 0);
        QVERIFY(en.out.startsWith(u"Usage: tickettool check FILE.4SP"_qs));
        QVERIFY(!hasJapanese(en.out));
        const Run ja = tickettool({u"--help"_qs}, "ja_JP.UTF-8");
        QCOMPARE(ja.code, 0);
        QVERIFY(ja.out.startsWith(u"使い方: tickettool check FILE.4SP"_qs));
    }

    // The tool's picture is the console's preview after DispData, pixel for pixel, with the
    // date as each date mode passes it.
    void renderIsTheConsolePreview_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("dateMode");
        QTest::addColumn<int>("company");  // 1-based, 0 none
        QTest::addColumn<QString>("dateArg");
        // Mode 2 uses the fixed date put in Label10 and mode 0 the date of the replaced clock. The
        // two are spelled differently, so dateArg hands the tool the same text that the console
        // draws.
        QTest::newRow("third sample, fixed date, first company") << u"wareki.4SP"_qs << 2 << 1 << u"2026/12/05"_qs;
        QTest::newRow("third sample, system date, no company") << u"wareki.4SP"_qs << 0 << 0 << u"12-20-2026"_qs;
        QTest::newRow("full sample, system date, second company") << u"full.4SP"_qs << 0 << 2 << u"12-20-2026"_qs;
        QTest::newRow("plain sample, fixed date") << u"plain.4SP"_qs << 2 << 0 << u"2026/12/05"_qs;
    }

    void renderIsTheConsolePreview() {
        QFETCH(QString, file);
        QFETCH(int, dateMode);
        QFETCH(int, company);
        QFETCH(QString, dateArg);
        const QString path = sample(file.toLatin1().constData());
        // Waits do nothing during this test, and the clock below stands still at 08:05:30 on 20
        // December 2026, the same time that is passed with --time.
        platform::ScopedSleep noWaits([](int) {});
        platform::ScopedMsgBox boxes;
        frmCtl::ScopedNow clock([] { return QDateTime(QDate(2026, 12, 20), QTime(8, 5, 30)); });
        frmOption& o = forms::options();
        frmCtl& c = forms::console();
        // Emptied before the plug-in is set, so that entries left by an earlier row cannot shift
        // the company numbers.
        c.Combo1->clear();
        QVERIFY(o.SetPlgin(path));
        o.txtSeiriPlgDir->setText(path);
        o.chkUseSeiriPrev->setChecked(true);
        o.Option4[dateMode]->setChecked(true);
        o.Label10->setText(u"2026/12/05"_qs);
        // The combo box counts from 0, so company 1 becomes index 0. Company 0 becomes -1, which
        // in a QComboBox means nothing is selected.
        c.Combo1->setCurrentIndex(company - 1);
        // Entry 5 of the table is the stop that DispData(5) shows. Its name, ticket 7 and index 5
        // are repeated in the command line below and must be changed together.
        DataIo::FareTable[5].StopName = u"七星駅前"_qs;
        DataIo::FareTable[5].TicketNo = 7;
        // The console holds the route padded to five digits while the tool is given plain 12; both
        // must lead to the same picture.
        DataIo::RouteText = u"00012"_qs;
        DataIo::StartSection = 1;
        c.DispData(5);
        // Preview and PNG are brought to one pixel format, so differences in storage do not count
        // as differences in drawing.
        const QImage preview = c.picSeirikenPrev->image().convertToFormat(QImage::Format_RGB32);

        const QString out = tmp.filePath(u"ticket.png"_qs);
        const Run r = tickettool({u"render"_qs, path, out, u"--stop"_qs, u"七星駅前"_qs, u"--date"_qs, dateArg,
                                  u"--time"_qs, u"08:05:30"_qs, u"--route"_qs, u"12"_qs, u"--ticket"_qs, u"7"_qs,
                                  u"--index"_qs, u"5"_qs, u"--company"_qs, QString::number(company)});
        QCOMPARE(r.code, 0);
        const QImage drawn = QImage(out).convertToFormat(QImage::Format_RGB32);
        // This must pass before the loop, which takes its bounds from one picture and reads the
        // same coordinates in the other.
        QCOMPARE(drawn.size(), preview.size());
        int differing = 0, dark = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                // Each comparison adds 0 or 1. Counting them all, rather than stopping at the
                // first, lets a failure show how far the pictures differ.
                differing += drawn.pixel(x, y) != preview.pixel(x, y);
                dark += qGray(drawn.pixel(x, y)) < 128;
            }
        QCOMPARE(differing, 0);
        QVERIFY(dark > 300);  // a ticket was drawn, not two blank pictures
        // Removed so that the next row cannot pass on this row's picture if the tool writes none.
        QFile::remove(out);
    }
};

// The console and option forms are widgets, which need a full QApplication; the guiless main of
// the other tests would not do.
QTEST_MAIN(TstTickettool)
#include "tst_tickettool.moc"
