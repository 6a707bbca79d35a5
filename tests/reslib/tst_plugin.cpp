// The .4SP reader, the bridge functions and the ticket drawing.
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "reslib/plugin.h"
#include "reslib/plugin_format.h"
#include "testutil.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <zint.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <array>
#include <limits>
#include <memory>

using reslib::PlgInfo;

namespace {

// A small valid plug-in; each malformed case changes one thing in it.
const QByteArray kBase =
    "[4SP]\n"
    "version = 1\n"
    "width = 100\n"
    "height = 50\n"
    "prints_date = yes\n"
    "prints_time = no\n"
    "prints_route = no\n"
    "prints_stop = yes\n"
    "prints_barcodes = yes\n"
    "barcode_count = 1\n"
    "barcode_scheme = sequential\n"
    "[companies]\n"
    "A社\n"
    "[text]\n"
    "x = 0\ny = 0\nwidth = 100\nheight = 20\n"
    "text = {stop}\n"
    "company = 1\n"
    "[barcode]\n"
    "x = 0\ny = 20\nwidth = 100\nheight = 30\n"
    "symbology = codabar\n"
    "data = A{route:3}A\n";

QByteArray with(const QByteArray& from, const QByteArray& to) {
    QByteArray b = kBase;
    Q_ASSERT(b.contains(from));
    return b.replace(from, to);
}

// The mask drops the alpha byte, which QImage::pixel() returns as 0xff for an RGB32 image.
bool isWhite(QRgb c) { return (c & 0xffffff) == 0xffffff; }
// Judges brightness only, so strong colours count as dark too: pure red has qGray 255 * 11 / 32 =
// 87. Tests that must tell red from black need a further check on the channels.
bool isDark(QRgb c) { return qGray(c) < 128; }

// A QImage made from a size holds undefined pixels until it is filled, and the tests below take
// any pixel that is not white for ink.
QImage blank(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Bar pattern of one data string as libzint's own raster output draws it: one bool a module.
std::vector<bool> zintModules(int symbology, const QByteArray& data) {
    // The deleter frees the symbol and the bitmap it owns on both ways out, including the early
    // return on an encoding error.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> s(ZBarcode_Create(), ZBarcode_Delete);
    s->symbology = symbology;
    // Without the readable text the bitmap holds bars alone, so its middle row is sure to cross
    // them.
    s->show_hrt = 0;
    // With no quiet zones, column 0 of the bitmap is the first module of the symbol, which the
    // index arithmetic below relies on.
    s->output_options = BARCODE_NO_QUIET_ZONES;
    s->scale = 0.5f;
    // libzint numbers its warnings below ZINT_ERROR, so a symbol drawn with a warning is still
    // used. A real error gives an empty vector, which the caller must check before it reads
    // front() or back().
    if (ZBarcode_Encode_and_Buffer(s.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()),
                                   0) >= ZINT_ERROR)
        return {};
    // s->width counts modules and bitmap_width counts pixels, so the quotient is the pixels in one
    // module, whatever the scale above comes to.
    const int perModule = s->bitmap_width / s->width;
    const int row = s->bitmap_height / 2;
    std::vector<bool> bars;
    for (int m = 0; m < s->width; ++m) {
        // The bitmap is packed RGB, three bytes a pixel with no padding between rows. Half a
        // module is added to sample the middle of each one: at 2 pixels a module, module 3 is read
        // at pixel 3 * 2 + 1 = 7.
        const unsigned char* px = s->bitmap + 3 * (row * s->bitmap_width + m * perModule + perModule / 2);
        // The output is black on white, so the red byte alone tells a bar from a space.
        bars.push_back(px[0] < 128);
    }
    return bars;
}

}  // namespace

// Qt Test runs initTestCase() first, then each slot once for every row its _data() partner adds.
// The slots share the two sample paths and one temporary folder; otherwise each builds its own
// plug-in bytes, file and image. Most go through the RQ4_ functions by path, or call parse(),
// load(), expand() and render() directly when they need the faults, the items or chosen ticket
// data.
class tst_plugin : public QObject {
    Q_OBJECT

    QString plainPath_, fullPath_;
    // Lives as long as the test object, so files written by one row are still there for the next.
    // Slots that write the same name again count on the old content being replaced.
    QTemporaryDir tmp_;

    QString writeTemp(const QString& name, const QByteArray& bytes) { return testutil::writeTemp(tmp_, name, bytes); }

    // Draws one fixed ticket: route 12, ticket 7, stop index 5. The bar-code tests expect exactly
    // these numbers, as A012005A and B007B, so they must change together. The image has the full
    // sample's own size, 220 x 112, and an empty path means that sample. The return value is not
    // looked at, so a failed drawing shows up only in the pixels.
    QImage drawFull(int company, const QString& path = {}) {
        QImage img = blank(220, 112);
        reslib::RQ4_DrawSeiriken(path.isEmpty() ? fullPath_ : path, img, u"市役所前"_qs, u"12-20-2026"_qs,
                                 u"08:15:30"_qs, 12, 7, 5, int16_t(company));
        return img;
    }

private slots:
    // A failed check here makes Qt Test skip all the other slots, so they may take the sample
    // paths and the temporary folder as given.
    void initTestCase() {
        // Must come before any text is drawn: the long-name test compares the plug-in's text pixel
        // by pixel with text set in fonts::kGothic.
        fonts::registerFaces();
        // QFINDTESTDATA gives an empty string when the file is not found, which the check below
        // turns into a failure.
        plainPath_ = QFINDTESTDATA("../../sample/plugins/plain.4SP");
        fullPath_ = QFINDTESTDATA("../../sample/plugins/full.4SP");
        QVERIFY(!plainPath_.isEmpty() && !fullPath_.isEmpty());
        QVERIFY(tmp_.isValid());
    }

    // Every refusal names the first fault: its line (0 for the file as a whole), the key or
    // section, and the start of what was expected there.
    void malformedFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        const QString none;
        QTest::newRow("valid base (control)") << kBase << 1 << 0 << none << none;
        QTest::newRow("with BOM and CRLF (control)")
            << QByteArray("\xEF\xBB\xBF" + QByteArray(kBase).replace("\n", "\r\n")) << 1 << 0 << none << none;
        QTest::newRow("bar-code scheme left out: sequential (control)")
            << with("barcode_scheme = sequential\n", "") << 1 << 0 << none << none;
        QTest::newRow("empty") << QByteArray() << 0 << 1 << u"[4SP]"_qs << u"最初の節は [4SP] にしてください"_qs;
        // The length is given because the bytes contain NULs, at which the constructor would
        // otherwise stop. The literal is split after \x7f because the E of ELF is a hex digit and
        // would be read as part of the escape.
        QTest::newRow("binary") << QByteArray(
                                       "\x7f"
                                       "ELF\x02\x01\x01\x00\x00\x00",
                                       10)
                                << 0 << 1 << none << u"NUL バイトがあります"_qs;
        QTest::newRow("NUL inside") << QByteArray(kBase + QByteArray(1, '\0')) << 0 << 28 << none
                                    << u"NUL バイトがあります"_qs;
        // 0x8e can only continue a UTF-8 character, never start one, so the bytes after the A
        // cannot be decoded. The fault carries the line of the bad bytes, 13, and no key.
        QTest::newRow("not UTF-8 (cp932)")
            << with("A社", "A\x8e\xd0") << 0 << 13 << none << u"UTF-8 で書いてください（Shift_JIS"_qs;
        QTest::newRow("text before the first section")
            << QByteArray("hello\n" + kBase) << 0 << 1 << none << u"最初の節の前には注釈と空行しか書けません"_qs;
        // [remarks] is a known section, so only its place is wrong. The fault sits on its line but
        // names [4SP], the section that should have been there.
        QTest::newRow("header not first")
            << QByteArray("[remarks]\nx\n" + kBase) << 0 << 1 << u"[4SP]"_qs << u"最初の節は [4SP] にしてください"_qs;
        QTest::newRow("two headers") << QByteArray(kBase + "[4SP]\nversion = 1\n") << 0 << 28 << u"[4SP]"_qs
                                     << u"この節は一つだけにしてください（1行目にもあります）"_qs;
        QTest::newRow("unknown section") << QByteArray(kBase + "[script]\nrun = rm\n") << 0 << 28 << u"[script]"_qs
                                         << u"この節はありません（使えるのは [4SP] [remarks]"_qs;
        QTest::newRow("unknown key") << with("version = 1\n", "version = 1\ncolour_depth = 8\n") << 0 << 3
                                     << u"colour_depth"_qs
                                     << u"[4SP] にこのキーはありません（使えるのは version, width,"_qs;
        QTest::newRow("duplicate key") << with("width = 100\n", "width = 100\nwidth = 100\n") << 0 << 4 << u"width"_qs
                                       << u"同じキーが 3行目にもあります"_qs;
        QTest::newRow("line without =") << with("version = 1\n", "version = 1\nwidth\n") << 0 << 3 << none
                                        << u"「キー = 値」の形で書いてください"_qs;
        QTest::newRow("version 2") << with("version = 1", "version = 2") << 0 << 2 << u"version"_qs
                                   << u"1 を書いてください"_qs;
        QTest::newRow("width missing") << with("width = 100\n", "") << 0 << 1 << u"width"_qs
                                       << u"[4SP] にはこのキーが必要です"_qs;
        // Width and height have the same range, so the height row below uses this text too.
        const QString width = u"1 から 2000 までの整数を書いてください"_qs;
        QTest::newRow("width 0") << with("width = 100", "width = 0") << 0 << 3 << u"width"_qs << width;
        QTest::newRow("width negative") << with("width = 100", "width = -5") << 0 << 3 << u"width"_qs << width;
        // One past the upper limit of 2000; with the rows for 0 and -5 this pins both ends of the
        // range.
        QTest::newRow("width 2001") << with("width = 100", "width = 2001") << 0 << 3 << u"width"_qs << width;
        QTest::newRow("height 2001") << with("height = 50", "height = 2001") << 0 << 4 << u"height"_qs << width;
        // The value is a one followed by two capital letters O, a slip that is hard to see in many
        // fonts.
        QTest::newRow("width not a number") << with("width = 100", "width = 1OO") << 0 << 3 << u"width"_qs << width;
        // Too many digits for a 64-bit integer. It has to end in the ordinary range message, not
        // wrap round to some number that happens to fit.
        QTest::newRow("width overflowing")
            << with("width = 100", "width = 99999999999999999999999") << 0 << 3 << u"width"_qs << width;
        QTest::newRow("yes/no other word") << with("prints_date = yes", "prints_date = maybe") << 0 << 5
                                           << u"prints_date"_qs << u"yes か no を書いてください"_qs;
        // The count is optional, but when given it must equal the number of [barcode] sections,
        // which is one in kBase.
        QTest::newRow("bar-code count too high")
            << with("barcode_count = 1", "barcode_count = 2") << 0 << 10 << u"barcode_count"_qs
            << u"[barcode] の数（1）と同じにしてください"_qs;
        QTest::newRow("bar-code count too low") << with("barcode_count = 1", "barcode_count = 0") << 0 << 10
                                                << u"barcode_count"_qs << u"[barcode] の数（1）と同じにしてください"_qs;
        // The value is held against the fixed range of 0 to 16 before it is compared with the
        // sections, so the text differs from the two rows above.
        QTest::newRow("bar-code count huge") << with("barcode_count = 1", "barcode_count = 2147483647") << 0 << 10
                                             << u"barcode_count"_qs << u"0 から 16 までの整数を書いてください"_qs;
        QTest::newRow("bar codes printed but none there")
            << with("barcode_count = 1\n", "")
                   .replace(QByteArray("[barcode]\n"), QByteArray("[rect]\n"))
                   .replace(QByteArray("symbology = codabar\ndata = A{route:3}A\n"), QByteArray())
            << 0 << 9 << u"prints_barcodes"_qs << u"yes なら [barcode] が一つ以上必要です"_qs;
        QTest::newRow("unknown symbology") << with("codabar", "pdf999") << 0 << 26 << u"symbology"_qs
                                           << u"nw7, codabar, code39, code128, itf, ean13, qr, datamatrix のどれか"_qs;
        // The two added lines are 3 and 4. The later key gets the blame, and the text quotes the
        // value it must not fall below.
        QTest::newRow("last stop before first") << with("version = 1\n", "version = 1\nfirst_stop = 9\nlast_stop = 3\n")
                                                << 0 << 4 << u"last_stop"_qs << u"first_stop（9）以上にしてください"_qs;
        QTest::newRow("first stop without a last stop") << with("version = 1\n", "version = 1\nfirst_stop = 1\n") << 0
                                                        << 3 << u"first_stop"_qs << u"last_stop も書いてください"_qs;
        QTest::newRow("unknown placeholder") << with("{stop}", "{fare}") << 0 << 19 << u"text"_qs
                                             << u"{fare}: この差し込みはありません（使えるのは {stop} {date}"_qs;
        QTest::newRow("unclosed placeholder")
            << with("{stop}", "{stop") << 0 << 19 << u"text"_qs << u"{stop: } で閉じてください"_qs;
        QTest::newRow("stray brace") << with("{stop}", "stop}") << 0 << 19 << u"text"_qs
                                     << u"}: 対になる { がありません"_qs;
        // A width after the colon is for numbers, as in {ticket:3}; a text such as the stop name
        // has no use for leading zeros.
        QTest::newRow("padding on a text")
            << with("{stop}", "{stop:3}") << 0 << 19 << u"text"_qs << u"{stop:3}: {stop} には桁数を付けられません"_qs;
        // The upper limit is the length of the [companies] list, one name here. Zero is allowed,
        // so a file's company numbers start at 1 for real names.
        QTest::newRow("company beyond the list") << with("company = 1", "company = 2") << 0 << 20 << u"company"_qs
                                                 << u"0 から 1 までの整数を書いてください"_qs;
        // As with the missing width, the fault takes the heading's line, 14 for [text].
        QTest::newRow("item without x") << with("[text]\nx = 0\n", "[text]\n") << 0 << 14 << u"x"_qs
                                        << u"[text] にはこのキーが必要です"_qs;
        QTest::newRow("bad colour") << with("company = 1\n", "company = 1\ncolor = red\n") << 0 << 21 << u"color"_qs
                                    << u"#RRGGBB の形で書いてください"_qs;
        QTest::newRow("too long") << QByteArray(kBase + "[remarks]\n" + QByteArray(300 * 1024, 'x')) << 0 << 0 << none
                                  << u"ファイルが大きすぎます（256 KiB まで）"_qs;
        QByteArray many = kBase;
        for (int i = 0; i < 300; ++i) many += "[line]\nx1 = 0\ny1 = 0\nx2 = 1\ny2 = 1\n";
        // Items 1 and 2 are the text and the bar code; the 255th line item is the 257th.
        QTest::newRow("too many items") << many << 0 << 28 + 254 * 5 << u"[line]"_qs << u"描画項目は 256 個までです"_qs;
        // The mistakes a designer makes first.
        QTest::newRow("align centre") << with("company = 1\n", "company = 1\nalign = centre\n") << 0 << 21
                                      << u"align"_qs << u"left, center, right のどれかを書いてください"_qs;
        QTest::newRow("size in px") << with("company = 1\n", "company = 1\nsize = 60px\n") << 0 << 21 << u"size"_qs
                                    << u"4 から 400 までの整数を書いてください"_qs;
        // The width must be one digit from 1 to 9, so the printf habit of writing 02 is refused.
        QTest::newRow("padding with a leading zero")
            << with("{stop}", "{ticket:02}") << 0 << 19 << u"text"_qs
            << u"{ticket:02}: 桁数は 1 から 9 までの数字一つで書いてください"_qs;
        // A semicolon later in a line belongs to the value, so "1 ; 1本" is no number. The text
        // adds a hint about this to the usual range message.
        QTest::newRow("comment after a value")
            << with("barcode_count = 1", "barcode_count = 1 ; 1本") << 0 << 10 << u"barcode_count"_qs
            << u"0 から 16 までの整数を書いてください（行の途中の ; は注釈になりません"_qs;
        // Bar-code data that no ticket could draw: the data line, and why.
        const QByteArray nw7 = "symbology = codabar\ndata = A{route:3}A\n";
        auto barcode = [&](const char* symbology, const QByteArray& data) {
            return with(nw7, "symbology = " + QByteArray(symbology) + "\ndata = " + data + "\n");
        };
        // The trailing remark becomes part of the data, which then no longer ends in a stop
        // letter. The same hint about the semicolon follows the symbology's own message.
        QTest::newRow("bar code: comment after the data")
            << with("data = A{route:3}A", "data = A{route:3}{index:3}A ; route and stop") << 0 << 27 << u"data"_qs
            << u"codabar は A, B, C, D のどれかで始め、どれかで終えてください（例: A{route:3}{index:3}A）"
               "（行の途中の ; は注釈になりません"_qs;
        QTest::newRow("bar code: NW-7 ending in a number")
            << barcode("nw7", "A{route:3}") << 0 << 27 << u"data"_qs << u"nw7 は A, B, C, D のどれかで始め"_qs;
        // The letters A to D are start and stop marks, so they are accepted at the two ends and
        // refused between them.
        QTest::newRow("bar code: NW-7 stop letter inside")
            << barcode("nw7", "A{route}B{index}A") << 0 << 27 << u"data"_qs << u"「B」 は nw7 に使えない文字です"_qs;
        QTest::newRow("bar code: NW-7 in lower case") << barcode("nw7", "a{route:3}d") << 1 << 0 << none << none;
        // What a placeholder can produce is judged when the file is read, before any date is
        // known. A date holds hyphens and ITF takes digits only, so no ticket could draw this.
        QTest::newRow("bar code: date in ITF") << barcode("itf", "{date}") << 0 << 27 << u"data"_qs
                                               << u"{date} には 「-」 が入り、itf に使えません（使えるのは 数字）"_qs;
        QTest::newRow("bar code: space in Code 39 is fine")
            << barcode("code39", "R {route} S {index}") << 1 << 0 << none << none;
        QTest::newRow("bar code: stop name") << barcode("qr", "{stop}") << 0 << 27 << u"data"_qs
                                             << u"{stop} は漢字・かなになるため、バーコードには入れられません"_qs;
        QTest::newRow("bar code: era name") << barcode("qr", "{era}{ticket}") << 0 << 27 << u"data"_qs
                                            << u"{era} は漢字・かなになるため、バーコードには入れられません"_qs;
        // {date} alone would do for Code 128, so the fault has to name the second placeholder and
        // not the whole line.
        QTest::newRow("bar code: weekday after the date")
            << barcode("code128", "{date}{weekday}") << 0 << 27 << u"data"_qs
            << u"{weekday} は漢字・かなになるため、バーコードには入れられません"_qs;
        QTest::newRow("bar code: kanji written in")
            << barcode("qr", "整理券{ticket}") << 0 << 27 << u"data"_qs << u"「整」 は qr に使えない文字です"_qs;
        // {company} is checked against the names in the file itself. The A of "A社" can be encoded,
        // and 社 is the first character that cannot.
        QTest::newRow("bar code: a company name of kanji")
            << barcode("code128", "{company}") << 0 << 27 << u"data"_qs
            << u"{company} に入る社名の 「社」 は code128 に使えません"_qs;
        QTest::newRow("bar code: empty data")
            << barcode("code128", "") << 0 << 27 << u"data"_qs << u"バーコードに入れるデータを書いてください"_qs;
        // Ten numbers padded to nine digits make 90 characters, over the 85 allowed here for Code
        // 39.
        QTest::newRow("bar code: too long for Code 39")
            << barcode("code39", QByteArray("{route:9}").repeated(10)) << 0 << 27 << u"data"_qs
            << u"長すぎます: 最長で 90 文字になり、code39 は 85 文字までです"_qs;
        // Fifty-four digits written in: 61 characters with a five-digit route, 57 up to route 9.
        const QByteArray longNw7 = "A" + QByteArray(54, '1') + "{route}A";
        // With no max_route in the file, the longest route counts, five digits: 1 + 54 + 5 + 1 =
        // 61 characters against a limit of 60.
        QTest::newRow("bar code: too long for high routes")
            << barcode("nw7", longNw7) << 0 << 27 << u"data"_qs
            << u"長すぎます: 最長で 61 文字になり、nw7 は 60 文字まで"_qs;
        QTest::newRow("bar code: long, but max_route keeps it short")
            << barcode("nw7", longNw7).replace("version = 1\n", "version = 1\nmax_route = 9\n") << 1 << 0 << none
            << none;
        // For 123456789012 the weighted sum is 26 + 3 * 22 = 92, so the check digit would be 8;
        // the data ends in 3. The length and the characters are right, so only a check of the
        // digit itself can refuse it.
        QTest::newRow("bar code: EAN-13 with a wrong check digit")
            << barcode("ean13", "1234567890123") << 0 << 27 << u"data"_qs << u"ean13 では描けません: "_qs;
        QTest::newRow("Shift_JIS copy") << with("A社", "A\x8e\xd0").replace("{stop}", "\x92\xe2{stop}") << 0 << 13
                                        << none << u"UTF-8 で書いてください"_qs;
    }

    // Reads each case twice, from a file through RQ4_GetPlgInfo() and from memory through parse(),
    // and both must agree on whether it is valid. The first fault from parse() is then compared
    // with the row and with what firstFault() says for the file.
    void malformedFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, expected);
        QFETCH(int, line);
        QFETCH(QString, key);
        QFETCH(QString, text);
        const QString path = writeTemp(u"case.4SP"_qs, bytes);
        PlgInfo info;
        QCOMPARE(reslib::RQ4_GetPlgInfo(path, info), expected);
        std::vector<reslib::plugin::Fault> faults;
        QCOMPARE(bool(reslib::plugin::parse(bytes, &faults, tmp_.path())), expected == 1);
        // The control rows end here. A width of 100 shows that the record was really filled, and
        // an accepted file must leave no faults behind.
        if (expected == 1) {
            QCOMPARE(info.width, 100);
            QVERIFY(faults.empty());
            return;
        }
        // A refused file leaves the record at its defaults; values read before the fault must not
        // leak out.
        QCOMPARE(info, PlgInfo{});
        QVERIFY(!faults.empty());
        const reslib::plugin::Fault& f = faults.front();
        QCOMPARE(f.line, line);
        QCOMPARE(f.key, key);
        // Compares only the beginning because some messages go on, for instance with the full list
        // of known sections. On a failure the whole text is printed.
        QVERIFY2(f.text.startsWith(text), qPrintable(f.text));
        // The options page shows the same first fault.
        QCOMPARE(reslib::plugin::firstFault(path), reslib::plugin::faultText(f));
    }

    // How a fault reads where the options page and the checker show it.
    void faultTexts_data() {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("line and key") << 12 << u"align"_qs
                                      << u"12行目 align: left, center, right のどれかを書いてください"_qs;
        QTest::newRow("line only") << 12 << QString() << u"12行目 left, center, right のどれかを書いてください"_qs;
        QTest::newRow("whole file") << 0 << QString() << u"left, center, right のどれかを書いてください"_qs;
    }

    void faultTexts() {
        QFETCH(int, line);
        QFETCH(QString, key);
        QFETCH(QString, shown);
        QCOMPARE(reslib::plugin::faultText({line, key, u"left, center, right のどれかを書いてください"_qs}), shown);
    }

    // A checker needs every fault, not only the first, each on its own line.
    void everyFaultIsListed() {
        QByteArray bytes = with("company = 1\n", "company = 1\nalign = centre\nsize = 60px\ncolor = red\n");
        // The second value ends in the letter O. Searching for both lines together hits the header
        // alone, and since no line is added the numbers 21 to 23 still hold.
        bytes.replace("width = 100\nheight = 50", "width = 100\nheight = 5O");
        std::vector<reslib::plugin::Fault> faults;
        QVERIFY(!reslib::plugin::parse(bytes, &faults));
        QStringList got;
        for (const auto& f : faults) got << u"%1 %2"_qs.arg(f.line).arg(f.key);
        // The faults come in the order of the file, and exactly these four: one bad value must not
        // set off further faults elsewhere.
        QCOMPARE(got, (QStringList{u"4 height"_qs, u"21 align"_qs, u"22 size"_qs, u"23 color"_qs}));

        // A file of nothing but faults: the first hundred in order, then a note.
        QByteArray junk = kBase;
        for (int i = 0; i < 150; ++i) junk += "no equals sign\n";
        // The vector still holds the four faults from above. The exact size and the first line
        // checked below also show that parse() starts the list afresh.
        QVERIFY(!reslib::plugin::parse(junk, &faults));
        QCOMPARE(faults.size(), std::size_t(101));
        QCOMPARE(faults.front().line, 28);
        QCOMPARE(faults[99].line, 127);
        QCOMPARE(faults.back().line, 0);
        QVERIFY(faults.back().text.startsWith(u"誤りが多すぎる"_qs));
    }

    void missingOrUnreadable_data() {
        // The rows use tmp_, which initTestCase() has already checked by the time Qt Test calls
        // this.
        QTest::addColumn<QString>("path");
        QTest::newRow("missing file") << tmp_.filePath(u"nothing.4SP"_qs);
        QTest::newRow("a folder") << tmp_.path();
        QTest::newRow("empty path") << QString();
        // Reading this device never reaches an end, so a reader that takes in everything before
        // looking at the size would not come back.
        QTest::newRow("a device") << u"/dev/zero"_qs;
        // Opening a pipe with no writer would wait for ever.
        const QString fifo = tmp_.filePath(u"pipe.4SP"_qs);
        // A pipe already there from an earlier call is used as it is. Where none can be made, the
        // row is left out instead of failing the test.
        if (QFileInfo::exists(fifo) || ::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0)
            QTest::newRow("a pipe") << fifo;
    }

    // The result must be a plain 0 and an untouched record. A reader that opened or read these
    // paths without looking at their kind would show up as a hang, not as a wrong value.
    void missingOrUnreadable() {
        QFETCH(QString, path);
        PlgInfo info;
        QCOMPARE(reslib::RQ4_GetPlgInfo(path, info), 0);
        QCOMPARE(info, PlgInfo{});
    }

    // Mangled copies of the full sample: the reader must survive all of them, and what it
    // accepts must stay within the format's ranges.
    void mangledFilesNeverCrash() {
        const QByteArray original = testutil::readFile(fullPath_);
        // The seed is fixed, so a round that fails comes up again in the next run of the same
        // build.
        QRandomGenerator rng(4711);
        int accepted = 0;
        for (int round = 0; round < 3000; ++round) {
            QByteArray b = original;
            const int edits = 1 + int(rng.bounded(4));
            // A truncation at 0 or a large removal can empty the buffer, and then there is no byte
            // left to pick, so the remaining edits are dropped.
            for (int e = 0; e < edits && !b.isEmpty(); ++e) {
                const qsizetype at = rng.bounded(qsizetype(b.size()));
                switch (rng.bounded(5)) {
                    case 0: b[at] = char(rng.bounded(256)); break;
                    case 4:  // numbers stay numbers, so more files reach the drawing
                        if (b[at] >= '0' && b[at] <= '9') b[at] = char('0' + rng.bounded(10));
                        break;
                    // Takes out up to 39 bytes; QByteArray::remove() stops at the end of the data
                    // when fewer are left.
                    case 1: b.remove(at, rng.bounded(40)); break;
                    // Copies up to 59 bytes from one place of the file to another, which makes
                    // repeated keys, split lines and sections out of place. mid() returns a copy,
                    // so inserting into the same array does not disturb it.
                    case 2: b.insert(at, b.mid(rng.bounded(qsizetype(b.size())), rng.bounded(60))); break;
                    case 3: b.truncate(at); break;
                }
            }
            // Refusal is a fine outcome for a mangled file. Only the accepted ones have promises
            // to keep, and those are checked and then drawn.
            if (const auto p = reslib::plugin::parse(b)) {
                QVERIFY(p->info.width >= 1 && p->info.width <= 2000);
                QVERIFY(p->info.height >= 1 && p->info.height <= 2000);
                // The count in the record and the list of names are two views of one thing, and
                // damage to the file must not make them differ.
                QCOMPARE(p->info.companyCount, int(p->companies.size()));
                QImage img = blank(64, 64);
                QPainter painter(&img);
                // Draws with extreme numbers, an empty date and an empty time, on an image much
                // smaller than a ticket may be, so items also run over its edges.
                reslib::plugin::render(*p, painter, {u"停"_qs, {}, {}, -99999, -32768, 32767, 0, u"社"_qs});
                ++accepted;
            }
        }
        // Some survivors must reach the drawing, or the loop proves little.
        QVERIFY2(accepted > 50, qPrintable(QString::number(accepted)));
    }

    void sampleRecords_data() {
        // The fields stand in the order of PlgInfo::field(). Items 1 and 2 are the width and the
        // height, 3 to 8 and 10 are those named in headerDefaults_data(), and the last agrees with
        // the number of companies.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<int>>("fields");
        QTest::addColumn<QStringList>("companies");
        QTest::addColumn<QString>("remarksStart");
        QTest::newRow("plain") << u"plain"_qs << QList<int>{0, 220, 93, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0}
                               << QStringList{} << u"標準の整理券プラグインです。\n"_qs;
        QTest::newRow("full") << u"full"_qs << QList<int>{0, 220, 112, 1, 1, 1, 1, 1, 2, 999, 1, 1, 80, 3}
                              << QStringList{u"東西交通バス"_qs, u"みなと市営バス"_qs, u"山なみ観光バス"_qs}
                              << u"バーコード付きの整理券プラグインです。\n"_qs;
    }

    void sampleRecords() {
        QFETCH(QString, file);
        QFETCH(QList<int>, fields);
        QFETCH(QStringList, companies);
        QFETCH(QString, remarksStart);
        const QString path = file == u"plain" ? plainPath_ : fullPath_;
        PlgInfo info;
        QCOMPARE(reslib::RQ4_GetPlgInfo(path, info), 1);
        QList<int> got;
        // Walks over all kFields entries, so a field added to the record makes the two lists
        // differ in length and this test fail until the rows are extended.
        for (int i = 0; i < PlgInfo::kFields; ++i) got << info.field(i);
        QCOMPARE(got, fields);

        QPlainTextEdit box;
        // The text put in first must be gone afterwards; remarks added behind it would not pass
        // the startsWith() below.
        box.setPlainText(u"old"_qs);
        QCOMPARE(reslib::RQ4_SetPlgComment(path, &box), 1);
        QVERIFY2(box.toPlainText().startsWith(remarksStart), qPrintable(box.toPlainText()));
        QVERIFY(!box.toPlainText().endsWith(u'\n'));

        // Names are added after what the list already holds.
        QComboBox list;
        list.addItem(u"前から"_qs);
        // The return value is the number of names added, not the length of the list, which already
        // holds one entry.
        QCOMPARE(reslib::RQ4_SetCorpAddList(path, &list), int(companies.size()));
        QStringList names;
        for (int i = 1; i < list.count(); ++i) names << list.itemText(i);
        QCOMPARE(names, companies);
        // The entry added first is the current one, and adding names must not move the selection.
        QCOMPARE(list.currentIndex(), 0);
        QComboBox empty;
        reslib::RQ4_SetCorpAddList(path, &empty);
        QCOMPARE(empty.count(), int(companies.size()));
        // A QComboBox normally selects the first item added to an empty list, so -1 shows that the
        // function leaves the choice to the user even then.
        QCOMPARE(empty.currentIndex(), -1);
    }

    // The complete example of the format's documentation is itself a valid plug-in.
    void documentedExampleIsValid() {
        const QString doc = QString::fromUtf8(testutil::readFile(QFINDTESTDATA("../../docs/4SP.md")));
        // Looks for the code block from the heading on. If the heading is gone, the inner search
        // gives -1, the outer one then starts at the last character and finds nothing, and the
        // check below fails.
        const qsizetype start = doc.indexOf(u"```ini\n"_qs, doc.indexOf(u"## A complete example"_qs));
        QVERIFY(start >= 0);
        const qsizetype end = doc.indexOf(u"```"_qs, start + 7);
        QVERIFY(end > start);
        // The fence "```ini" and its line break are 7 characters, so the example starts at start +
        // 7, and its length is end - start - 7.
        const QString path = writeTemp(u"doc.4SP"_qs, doc.mid(start + 7, end - start - 7).toUtf8());
        PlgInfo info;
        QCOMPARE(reslib::RQ4_GetPlgInfo(path, info), 1);
        QCOMPARE(info.companyCount, 2);
        QCOMPARE(info.barcodeCount, 1);
        QImage img = blank(info.width, info.height);
        QCOMPARE(reslib::RQ4_DrawSeiriken(path, img, u"市役所前"_qs, {}, {}, 12, 7, 5, 1), 1);
    }

    void templates_data() {
        QTest::addColumn<QString>("tmpl");
        QTest::addColumn<int>("route");
        QTest::addColumn<int>("ticket");
        QTest::addColumn<QString>("expected");
        // With route 12 and the stop index fixed at 5 in templates(), the parts are A, 012, 005
        // and A.
        QTest::newRow("padded") << u"A{route:3}{index:3}A"_qs << 12 << 7 << u"A012005A"_qs;
        // The padding is a least width. A five-digit route is printed in full, never cut to three.
        QTest::newRow("wider than padding") << u"{route:3}"_qs << 12345 << 7 << u"12345"_qs;
        // The sign does not count towards the width: -4 at width 3 becomes -004, not -04.
        QTest::newRow("negative") << u"{ticket:3}"_qs << 0 << -4 << u"-004"_qs;
        // Doubled braces stand for one literal brace, so "{{{stop}}}" is read as {, the stop name
        // and }.
        QTest::newRow("texts and braces")
            << u"{{{stop}}} {date} {time} {company}"_qs << 0 << 0 << u"{市役所前} 03-05-2010 08:15:30 東西交通バス"_qs;
    }

    void templates() {
        QFETCH(QString, tmpl);
        QFETCH(int, route);
        QFETCH(int, ticket);
        QFETCH(QString, expected);
        // Swaps the content of the [text] section, which is the first item of the file; that is
        // why expand() is given items.front() below.
        const QByteArray file = with("text = {stop}", "text = " + tmpl.toUtf8());
        const auto p = reslib::plugin::parse(file);
        QVERIFY(p);
        const reslib::plugin::TicketData d{u"市役所前"_qs,    u"03-05-2010"_qs, u"08:15:30"_qs, route, ticket, 5, 0,
                                           u"東西交通バス"_qs};
        QCOMPARE(reslib::plugin::expand(p->items.front().content, d), expected);
    }

    // The date parts read either date form the console passes, pad as the numbers do, and
    // follow the era change; {date} stays as it is given.
    void dateParts_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("tmpl");
        QTest::addColumn<QString>("expected");
        const QString jp = u"{era}{era_year}年{month}月{day}日({weekday}) {hour}:{minute:2}"_qs;
        // Month, day, year, as the hyphens tell. 2026 is year 2026 - 2018 = 8 of Reiwa, and an
        // hour without a width loses its leading zero: 08 becomes 8.
        QTest::newRow("system date form") << u"12-20-2026"_qs << u"08:05:30"_qs << jp << u"令和8年12月20日(日) 8:05"_qs;
        // With slashes the year comes first, so 12/05 is 5 December. The day has no width and is
        // printed as 5.
        QTest::newRow("fixed date form") << u"2026/12/05"_qs << u"23:59:59"_qs << jp << u"令和8年12月5日(土) 23:59"_qs;
        QTest::newRow("last day of Heisei")
            << u"2019/04/30"_qs << u"00:00:00"_qs << jp << u"平成31年4月30日(火) 0:00"_qs;
        // One day after the row above the era changes, and its first year is written 元 instead of
        // 1.
        QTest::newRow("first day of Reiwa")
            << u"05-01-2019"_qs << u"00:00:00"_qs << jp << u"令和元年5月1日(水) 0:00"_qs;
        QTest::newRow("first year is never padded")
            << u"2019/12/31"_qs << u"10:00:00"_qs << u"{era}{era_year:2}"_qs << u"令和元"_qs;
        // 1989 - 1925 = 64. Heisei began on 8 January 1989, so the day before still belongs to
        // Showa.
        QTest::newRow("Showa to Heisei") << u"1989/01/07"_qs << u"10:00:00"_qs << u"{era}{era_year:2} {year}"_qs
                                         << u"昭和64 1989"_qs;
        QTest::newRow("padded parts") << u"2026/03/05"_qs << u"07:08:09"_qs
                                      << u"{year}/{month:2}/{day:2} {hour:2}{minute:2}{second:2} R{era_year:2}"_qs
                                      << u"2026/03/05 070809 R08"_qs;
        QTest::newRow("date as given") << u"12-20-2026"_qs << u"08:05:30"_qs << u"{date} {time}"_qs
                                       << u"12-20-2026 08:05:30"_qs;
        // No part of a date in an unknown form is guessed; each of them prints as nothing. The
        // time lacks only its seconds, so hour and minute are used and the second counts as 0.
        QTest::newRow("unreadable date prints nothing")
            << u"R08.12.20"_qs << u"12:34"_qs << u"[{year}{era}{weekday}] {hour}:{minute}:{second}"_qs
            << u"[] 12:34:0"_qs;
        // Both values have the right form but do not exist, 30 February and hour 25, so they are
        // treated like unreadable ones.
        QTest::newRow("no such day") << u"02-30-2026"_qs << u"25:00:00"_qs << u"[{month}{day}{hour}]"_qs << u"[]"_qs;
    }

    void dateParts() {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, tmpl);
        QFETCH(QString, expected);
        const auto p = reslib::plugin::parse(with("text = {stop}", "text = " + tmpl.toUtf8()));
        QVERIFY(p);
        const reslib::plugin::TicketData d{u"市役所前"_qs, date, time, 12, 7, 5, -1, {}};
        QCOMPARE(reslib::plugin::expand(p->items.front().content, d), expected);
    }

    // Left out of [4SP], the counts and the descriptive fields follow what the file shows;
    // given, they are what they say.
    void headerDefaults_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<int>>("fields");  // 3..8 and 10: date, time, route, stop, bar codes, count, scheme
        const QByteArray head = "[4SP]\nversion = 1\nwidth = 100\nheight = 50\n";
        const QByteArray bar =
            "[barcode]\nx = 0\ny = 0\nwidth = 100\nheight = 30\nsymbology = nw7\ndata = A{route:3}A\n";
        const QByteArray text =
            "[text]\nx = 0\ny = 0\nwidth = 100\nheight = 20\ntext = {era}{era_year}年 {minute} {stop}\n";
        QTest::newRow("nothing but the size") << QByteArray(head) << QList<int>{0, 0, 0, 0, 0, 0, 0};
        // {era} and {era_year} stand for the date, {minute} for the time and {stop} for the stop,
        // so those three fields turn on without any prints_ key.
        QTest::newRow("date parts, time parts and stop") << QByteArray(head + text) << QList<int>{1, 1, 0, 1, 0, 0, 0};
        // The route is found inside the bar-code data, the count is the number of sections, and
        // the scheme is 1 as soon as there are bar codes.
        QTest::newRow("two bar codes counted") << QByteArray(head + bar + bar) << QList<int>{0, 0, 1, 0, 1, 2, 1};
        // The two keys saying no win over the {stop} and the [barcode] that are there. Time and
        // route are not given and still follow the content, and the count stays 1 although no bar
        // code is printed, while the scheme falls to 0.
        QTest::newRow("given values win")
            << QByteArray(head + "prints_date = yes\nprints_stop = no\nprints_barcodes = no\n" + text + bar)
            << QList<int>{1, 1, 1, 0, 0, 1, 0};
        // The other scheme, route_direction, is 2 in the record. No text is printed here, so the
        // route again comes from the bar-code data.
        QTest::newRow("count given and matching")
            << QByteArray(head + "barcode_count = 1\nbarcode_scheme = route_direction\n" + bar)
            << QList<int>{0, 0, 1, 0, 1, 1, 2};
    }

    void headerDefaults() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<int>, fields);
        std::vector<reslib::plugin::Fault> faults;
        const auto p = reslib::plugin::parse(bytes, &faults);
        // A refused file would fail here without a reason, so its first fault is shown as the
        // message.
        QVERIFY2(p, faults.empty() ? "" : qPrintable(reslib::plugin::faultText(faults.front())));
        const PlgInfo& i = p->info;
        QCOMPARE((QList<int>{i.printsDate, i.printsTime, i.printsRoute, i.printsStop, i.printsBarcode, i.barcodeCount,
                             i.barcodeScheme}),
                 fields);
    }

    // A circle's outline lies inside its box and leaves the middle white; filled, the middle
    // is the colour too. Corners of the box stay white either way.
    void ellipses_data() {
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<bool>("middleColoured");
        QTest::newRow("outline") << QByteArray("thickness = 3\n") << false;
        QTest::newRow("filled") << QByteArray("fill = yes\n") << true;
        // The box is 40 pixels wide, so its radius is 20, and an outline that thick leaves no hole
        // in the middle.
        QTest::newRow("outline as thick as the radius fills") << QByteArray("thickness = 20\n") << true;
    }

    void ellipses() {
        QFETCH(QByteArray, keys);
        QFETCH(bool, middleColoured);
        const QByteArray file =
            "[4SP]\nversion = 1\nwidth = 60\nheight = 60\n[ellipse]\nx = 10\ny = 10\n"
            "width = 40\nheight = 40\ncolor = #0000FF\n" +
            keys;
        const auto p = reslib::plugin::parse(file);
        QVERIFY(p);
        QImage img = blank(60, 60);
        QPainter painter(&img);
        // The file has no text and no bar code, so empty ticket data is enough.
        reslib::plugin::render(*p, painter, {});
        painter.end();
        // Loose limits instead of pure blue, because the rim may be blended with the white paper.
        auto blue = [&](int x, int y) { return qBlue(img.pixel(x, y)) > 200 && qRed(img.pixel(x, y)) < 60; };
        QVERIFY(blue(30, 11) && blue(11, 30) && blue(48, 30) && blue(30, 48));  // the rim, inside the box
        QCOMPARE(blue(30, 30), middleColoured);
        // These points are one pixel inside the box's corners, about 26 pixels from the centre
        // against a radius of 20. A rectangle drawn in place of a circle would colour them.
        for (QPoint corner : {QPoint(11, 11), QPoint(48, 11), QPoint(11, 48), QPoint(48, 48)})
            QVERIFY(isWhite(img.pixel(corner)));
        for (int i = 0; i < 60; ++i)  // nothing outside the box
            QVERIFY(isWhite(img.pixel(i, 9)) && isWhite(img.pixel(9, i)) && isWhite(img.pixel(i, 50)));
    }

    // A picture from the plug-in's folder, scaled into its box with its shape kept (or
    // stretched), in every format the format allows.
    void pictures_data() {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<QRect>("covered");  // where the picture's red lands in the 80 x 40 box at (10, 5)
        // The square picture grows until it meets the box's height of 40. The 80 - 40 = 40 pixels
        // left over are shared between the sides, so it starts at x = 10 + 20 = 30.
        QTest::newRow("PNG, shape kept and centred") << QByteArray("PNG") << QByteArray() << QRect(30, 5, 40, 40);
        QTest::newRow("BMP") << QByteArray("BMP") << QByteArray() << QRect(30, 5, 40, 40);
        QTest::newRow("GIF") << QByteArray("GIF") << QByteArray() << QRect(30, 5, 40, 40);
        QTest::newRow("JPEG") << QByteArray("JPEG") << QByteArray() << QRect(30, 5, 40, 40);
        QTest::newRow("stretched") << QByteArray("PNG") << QByteArray("stretch = yes\n") << QRect(10, 5, 80, 40);
    }

    void pictures() {
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, keys);
        QFETCH(QRect, covered);
        QTemporaryDir dir;
        // The extension says nothing about the format, so the reader has to tell it from the
        // content.
        const QString picture = dir.filePath(u"mark.bin"_qs);
        // The length of the GIF bytes is given by hand because they contain NULs. One pixel is as
        // square as the 20 x 20 picture below, so it covers the same area once scaled.
        if (format == "GIF") {
            // Qt reads GIF but cannot write it: one red pixel, by hand.
            QVERIFY(
                testutil::writeFile(picture, QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                                                        ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                                                        35)));
        } else {
            QImage red(20, 20, QImage::Format_RGB32);
            red.fill(Qt::red);
            // Qt would take the format from the file name, and .bin names none, so it is passed
            // explicitly.
            QVERIFY(red.save(picture, format.constData()));
        }
        const QByteArray file =
            "[4SP]\nversion = 1\nwidth = 100\nheight = 50\n[image]\nx = 10\ny = 5\nwidth = 80\n"
            "height = 40\nimage = mark.bin\n" +
            keys;
        QVERIFY(testutil::writeFile(dir.filePath(u"p.4SP"_qs), file));
        QImage img = blank(100, 50);
        // Goes by path, not through parse(), so that the picture's name is looked up in the folder
        // of the plug-in file.
        QCOMPARE(reslib::RQ4_DrawSeiriken(dir.filePath(u"p.4SP"_qs), img, {}, {}, {}, 0, 0, 0, -1), 1);
        // Limits instead of an exact red, since JPEG is lossy and scaling can blend colours.
        auto reddish = [&](int x, int y) { return qRed(img.pixel(x, y)) > 200 && qGreen(img.pixel(x, y)) < 60; };
        // Two pixels inside each edge must be red and two pixels outside must be white. The strip
        // between is not tested, because scaling may soften the edge there.
        const QRect inner = covered.adjusted(2, 2, -2, -2);
        for (QPoint pt : {inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight(), inner.center()})
            QVERIFY2(reddish(pt.x(), pt.y()), qPrintable(u"%1,%2"_qs.arg(pt.x()).arg(pt.y())));
        const QRect outer = covered.adjusted(-2, -2, 2, 2);
        for (QPoint pt : {outer.topLeft(), outer.topRight(), outer.bottomLeft(), outer.bottomRight()})
            QVERIFY(isWhite(img.pixel(pt)));
    }

    // A missing or bad picture is a fault of the line that names it, never a crash.
    void pictureFaults_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");  // empty: no such file
        QTest::addColumn<QString>("text");
        QTest::newRow("missing") << u"none.png"_qs << QByteArray() << u"画像ファイル none.png が見つかりません"_qs;
        QTest::newRow("not a picture") << u"notes.png"_qs << QByteArray("just text\n")
                                       << u"PNG, BMP, GIF, JPEG のどれかの画像にしてください"_qs;
        QByteArray png;
        {
            QBuffer b(&png);
            b.open(QIODevice::WriteOnly);
            QImage img(8, 8, QImage::Format_RGB32);
            img.fill(Qt::blue);
            img.save(&b, "PNG");
        }
        // The name ends in .png and the bytes begin as a PNG should, so this is told apart from a
        // file that is no picture at all: the message says damaged, not wrong kind.
        QTest::newRow("cut short") << u"cut.png"_qs << png.left(png.size() / 2)
                                   << u"画像ファイル cut.png が壊れているか、読めない形式です"_qs;
        // Twenty bytes are the 8-byte signature, 8 bytes of chunk length and type, and the width;
        // the height is missing. The size cannot be read, which must end in the same message as
        // damaged pixels.
        QTest::newRow("cut before its size")
            << u"head.png"_qs << png.left(20) << u"画像ファイル head.png が壊れているか、読めない形式です"_qs;
        // The file begins with a whole, valid PNG, so only its length can get it refused.
        QTest::newRow("over 1 MB") << u"big.png"_qs << QByteArray(png + QByteArray(1024 * 1024, 'x'))
                                   << u"画像ファイルは 1 MB までにしてください"_qs;
        // No file is written for this row or the next. They expect the message about the folder
        // and not "見つかりません", so the name must be judged before the file is looked for.
        QTest::newRow("outside the plug-in's folder")
            << u"../x.png"_qs << QByteArray()
            << u"プラグインと同じフォルダ（またはその下）の画像ファイル名を書いてください"_qs;
        QTest::newRow("absolute path")
            << u"/etc/passwd"_qs << QByteArray()
            << u"プラグインと同じフォルダ（またはその下）の画像ファイル名を書いてください"_qs;
        // A dot is the plug-in's own folder. It exists but is no file, so it is reported as not
        // found.
        QTest::newRow("a folder") << u"."_qs << QByteArray() << u"画像ファイル . が見つかりません"_qs;
    }

    void pictureFaults() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        QTemporaryDir dir;
        if (!content.isEmpty()) QVERIFY(testutil::writeFile(dir.filePath(name), content));
        // The image key is the tenth line of this text, which is the line expected for every row.
        const QByteArray file =
            "[4SP]\nversion = 1\nwidth = 100\nheight = 50\n[image]\nx = 0\ny = 0\nwidth = 10\n"
            "height = 10\nimage = " +
            name.toUtf8() + "\n";
        const QString path = dir.filePath(u"p.4SP"_qs);
        QVERIFY(testutil::writeFile(path, file));
        std::vector<reslib::plugin::Fault> faults;
        QVERIFY(!reslib::plugin::load(path, &faults));
        // Exactly one fault: a picture that cannot be used must not also be reported as a missing
        // key or an incomplete item.
        QCOMPARE(faults.size(), std::size_t(1));
        QCOMPARE(faults[0], (reslib::plugin::Fault{10, u"image"_qs, text}));
        QImage img = blank(100, 50);
        // A plug-in with a bad picture is refused as a whole when drawing too; it does not print a
        // ticket with a gap.
        QCOMPARE(reslib::RQ4_DrawSeiriken(path, img, {}, {}, {}, 0, 0, 0, -1), 0);
    }

    // The third sample uses a picture from its own folder, circles and date parts.
    void thirdSample() {
        const QString path = QFINDTESTDATA("../../sample/plugins/wareki.4SP");
        std::vector<reslib::plugin::Fault> faults;
        const auto p = reslib::plugin::load(path, &faults);
        QVERIFY(p);
        QCOMPARE(p->info.width, reslib::plugin::kUsableWidth);
        QCOMPARE(p->info.height, reslib::plugin::kUsableHeight);
        int pictures = 0, ellipses = 0, dateParts = 0;
        for (const auto& it : p->items) {
            // Counts only pictures that hold pixels, so the file beside the plug-in must have been
            // read during load().
            pictures += it.kind == reslib::plugin::Item::Kind::Picture && !it.picture.isNull();
            ellipses += it.kind == reslib::plugin::Item::Kind::Ellipse;
            // Looks into the parsed pieces of each template, where {era_year} is a field of its
            // own and no longer text.
            for (const auto& piece : it.content.pieces)
                dateParts += piece.field == reslib::plugin::Template::Field::EraYear;
        }
        QCOMPARE(pictures, 1);
        QVERIFY(ellipses >= 1);
        QVERIFY(dateParts >= 1);
        QCOMPARE(p->info.printsDate, 1);
    }

    // Every text of the full sample lands in its box, nothing is drawn outside the items,
    // and the company line follows the chosen company.
    // A stop name of 32767 characters draws as the whole text would, on every alignment,
    // and costs about what a short name costs: only what can show is laid out.
    void longStopNameClipped_data() {
        QTest::addColumn<QByteArray>("align");
        QTest::newRow("left") << QByteArray("left");
        QTest::newRow("center") << QByteArray("center");
        QTest::newRow("right") << QByteArray("right");
    }
    // Two checks on one very long name: a single item must match Qt's own layout of the whole text
    // pixel by pixel, and 256 items must take about as long as with a short name.
    void longStopNameClipped() {
        QFETCH(QByteArray, align);
        const QByteArray head =
            "[4SP]\nversion = 1\nwidth = 200\nheight = 60\nprints_date = no\nprints_time = no\n"
            "prints_route = no\nprints_stop = yes\nprints_barcodes = no\n";
        const QByteArray item =
            "[text]\nx = 10\ny = 10\nwidth = 150\nheight = 30\nsize = 16\ntext = {stop}\nalign = " + align + "\n";
        const auto one = reslib::plugin::parse(head + item);
        // 256 is the most items a file may have, so this is the dearest ticket the format allows,
        // and any cost per character shows clearly.
        const auto many = reslib::plugin::parse(head + item.repeated(256));
        QVERIFY(one && many);
        QCOMPARE(int(many->items.size()), 256);
        QString name;
        // Runs through 80 different characters in turn. Some nine of them fit in the 150-pixel box
        // at size 16, so a text cut at a slightly wrong place shows other characters and fails the
        // comparison.
        for (int i = 0; name.size() < 32767; ++i) name += QChar(u'\u3042' + i % 80);
        name.truncate(32767);

        // The clock covers render() alone, not the making of the image. The time goes out through
        // ms so that the image can be returned.
        auto draw = [&](const reslib::plugin::Plugin& p, const QString& stop, qint64* ms) {
            QImage img = blank(200, 60);
            QPainter painter(&img);
            QElapsedTimer t;
            t.start();
            reslib::plugin::render(p, painter, {stop, {}, {}, 0, 0, 0, -1, {}});
            *ms = t.elapsed();
            return img;
        };
        // The reference: the whole text laid out by Qt and clipped by it.
        const reslib::plugin::Item& it = one->items.front();
        QImage whole = blank(200, 60);
        {
            QPainter painter(&whole);
            // Font, pixel size and flags have to match what render() uses for a [text] with size =
            // 16; a change there needs the same change here.
            QFont font(fonts::kGothic);
            font.setPixelSize(16);
            painter.setFont(font);
            painter.setPen(it.color);
            painter.drawText(it.box, int(it.align | Qt::AlignVCenter | Qt::TextSingleLine), name);
        }
        qint64 longMs = 0, shortMs = 0;
        QCOMPARE(draw(*one, name, &longMs), whole);
        // Timed against the same drawing with a name that just fills the box, on this machine.
        draw(*many, name, &longMs);
        // Keeps the fastest of three runs, so that one interruption by the system does not loosen
        // the limit below.
        qint64 best = std::numeric_limits<qint64>::max();
        for (int k = 0; k < 3; ++k) {
            // Twenty characters at 16 pixels are about 320 pixels, enough to fill the 150-pixel
            // box, so both drawings put the same amount of ink on the paper.
            draw(*many, name.left(20), &shortMs);
            best = std::min(best, shortMs);
        }
        qInfo("256 items: %lld ms with 32767 characters, %lld ms with 20", longMs, best);
        // The flat 200 ms keep very small times from failing on noise. With a best of 5 ms the
        // limit is 20 * 5 + 200 = 300 ms.
        QVERIFY2(longMs <= 20 * best + 200, qPrintable(QStringLiteral("%1 ms against %2 ms").arg(longMs).arg(best)));
    }

    // Builds the area where ink is allowed from the parsed items, then checks every pixel of the
    // drawing against it, so an item that strays is found without a stored picture. The same
    // drawing is compared afterwards with those of other companies.
    void fullSampleDrawsTextsInTheirBoxes() {
        const auto p = reslib::plugin::load(fullPath_);
        QVERIFY(p);
        const QImage img = drawFull(0);

        QRegion allowed;
        QRect companyLine;
        for (const auto& it : p->items) {
            using K = reslib::plugin::Item::Kind;
            if (it.kind == K::Line) {
                // The ends of a line may be given in either order, so the rectangle is normalized
                // first, then widened by a pixel on each side for the pen.
                allowed += QRect(it.from, it.to).normalized().adjusted(-1, -1, 1, 1);
                continue;
            }
            allowed += it.box;
            // Text without a company has -1 here and is drawn on every ticket. Company 0 in
            // drawFull() is number 1 in the file, so lines for other numbers are skipped: they
            // stay undrawn and would have no ink to count.
            if (it.kind != K::Text || (it.company >= 0 && it.company != 1)) continue;
            if (it.company == 1) companyLine = it.box;
            int dark = 0;
            for (int y = it.box.top(); y <= it.box.bottom(); ++y)
                for (int x = it.box.left(); x <= it.box.right(); ++x) dark += isDark(img.pixel(x, y));
            // A few dark pixels could come from a neighbour or a border; more than ten are taken
            // as text.
            QVERIFY2(dark > 10, qPrintable(QStringLiteral("no text in box at %1,%2").arg(it.box.x()).arg(it.box.y())));
        }
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (!isWhite(img.pixel(x, y)) && !allowed.contains(QPoint(x, y)))
                    QFAIL(qPrintable(QStringLiteral("ink outside every item at %1,%2").arg(x).arg(y)));

        // Another company changes that line and nothing else; no company gives the default line.
        QVERIFY(companyLine.isValid());
        // 1 and 2 are the other two companies of the sample, and -1 means that none is chosen.
        for (int company : {1, 2, -1}) {
            const QImage other = drawFull(company);
            bool lineDiffers = false;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const bool differs = img.pixel(x, y) != other.pixel(x, y);
                    // Any difference outside the line's box fails at once, so choosing a company
                    // cannot shift or recolour the rest of the ticket.
                    if (differs && !companyLine.contains(x, y))
                        QFAIL(qPrintable(QStringLiteral("company %1 changed %2,%3").arg(company).arg(x).arg(y)));
                    lineDiffers = lineDiffers || differs;
                }
            // Without this, a company line that ignored the choice would pass, since the images
            // would then be equal.
            QVERIFY(lineDiffers);
        }
    }

    void fullSampleBarcodesMatchZint_data() {
        // The boxes repeat the places of the two bar codes in the full sample, as
        // barcodesOnlyWhenPrinted() does; moving them in the sample means changing both. The data
        // is what the sample's templates give for the numbers in drawFull().
        QTest::addColumn<QRect>("box");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("route and stop") << QRect(6, 66, 170, 20) << QByteArray("A012005A");
        QTest::newRow("ticket number") << QRect(6, 89, 170, 20) << QByteArray("B007B");
    }

    // Reads the bars back from the drawn ticket as one bool a module and compares them with
    // libzint's own output for the same data, so size and position may differ but the pattern may
    // not.
    void fullSampleBarcodesMatchZint() {
        QFETCH(QRect, box);
        QFETCH(QByteArray, data);
        const QImage img = drawFull(0);
        std::vector<bool> expected = zintModules(BARCODE_CODABAR, data);
        // Compare from the first bar to the last; the symbol may end in a space module.
        while (!expected.empty() && !expected.back()) expected.pop_back();
        // The pattern must begin with a bar, because the drawn one is measured from its first dark
        // pixel.
        QVERIFY(!expected.empty() && expected.front());

        // Bars fill the box's height: every row of the box is the same.
        for (int y = box.top() + 1; y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) QCOMPARE(img.pixel(x, y), img.pixel(x, box.top()));
        // All rows of the box have just been shown to be equal, so one row is enough to read the
        // code.
        const int y = box.top();
        int first = -1, last = -1;
        for (int x = box.left(); x <= box.right(); ++x)
            if (isDark(img.pixel(x, y))) {
                first = first < 0 ? x : first;
                last = x;
            }
        QVERIFY(first >= 0);
        const int span = last - first + 1;
        const int modules = int(expected.size());
        QCOMPARE(span % modules, 0);  // whole pixels a module
        // Pixels per module; 80 modules over 160 pixels, for example, would give 2. A remainder
        // above would mean bars of uneven width, which scanners read badly.
        const int m = span / modules;
        QVERIFY(m >= 1);
        std::vector<bool> got;
        // Samples the middle of each module. With m = 2, module 3 is read at first + 7.
        for (int i = 0; i < modules; ++i) got.push_back(isDark(img.pixel(first + i * m + m / 2, y)));
        QCOMPARE(got, expected);
        // Centred in its box, to a module.
        QVERIFY(qAbs((first - box.left()) - (box.right() - last)) <= m + 1);
    }

    // Switches the bar codes off in a copy of the sample whose [barcode] sections stay in place.
    // The file must remain valid and both boxes must stay white.
    void barcodesOnlyWhenPrinted() {
        QByteArray text = testutil::readFile(fullPath_);
        text.replace("prints_barcodes = yes", "prints_barcodes = no");
        const QString path = writeTemp(u"nobars.4SP"_qs, text);
        PlgInfo info;
        QCOMPARE(reslib::RQ4_GetPlgInfo(path, info), 1);
        // Also guards the edit above: had the replaced text not been found, the field would still
        // be 1.
        QCOMPARE(info.printsBarcode, 0);
        const QImage img = drawFull(0, path);
        for (const QRect& box : {QRect(6, 66, 170, 20), QRect(6, 89, 170, 20)})
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) QVERIFY(isWhite(img.pixel(x, y)));
    }

    // A plug-in that cannot be read at drawing time: a red error text, no ticket, no box.
    void unreadableAtDrawingTime_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("deleted after it was chosen") << u"deleted"_qs;
        QTest::newRow("spoilt after it was chosen") << u"spoilt"_qs;
        QTest::newRow("cleared path") << u"empty"_qs;
    }

    void unreadableAtDrawingTime() {
        QFETCH(QString, how);
        // Works on a copy, since the test deletes or overwrites it.
        QString path = writeTemp(u"chosen.4SP"_qs, testutil::readFile(plainPath_));
        PlgInfo info;
        // The file is good when it is chosen, so what follows can come only from the change made
        // afterwards.
        QCOMPARE(reslib::RQ4_GetPlgInfo(path, info), 1);
        if (how == u"deleted")
            QVERIFY(QFile::remove(path));
        else if (how == u"spoilt")
            writeTemp(u"chosen.4SP"_qs, "[4SP]\nwidth = 0\n");
        else
            path.clear();

        // Set up before the drawing, so that a message box raised during it would be recorded in
        // calls().
        platform::ScopedMsgBox boxes;
        QImage img = blank(220, 93);
        QCOMPARE(reslib::RQ4_DrawSeiriken(path, img, u"市役所前"_qs, u"12-20-2026"_qs, u"08:15:30"_qs, 12, 7, 5, -1),
                 0);
        QVERIFY(boxes.calls().empty());
        int red = 0, black = 0;
        QRect inked;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // Wide limits, so that the blended edges of the letters count as red as well.
                if (c.red() > 120 && c.green() < 100 && c.blue() < 100) {
                    ++red;
                    // Grows a rectangle round all the red pixels, from which the place of the text
                    // is checked below.
                    inked |= QRect(x, y, 1, 1);
                }
                // isDark() alone is also true for pure red, whose grey value is 87, so the red
                // channel must be low too before a pixel counts as black.
                black += isDark(c.rgb()) && c.red() < 60;
            }
        QVERIFY(red > 30);
        // Black ink would mean that part of a ticket was drawn beside the error text.
        QCOMPARE(black, 0);
        QVERIFY(inked.top() < 20 && inked.left() < 20);  // starts at the top left, like a message
        QCOMPARE(reslib::plugin::errorText(path).isEmpty(), false);
    }

    // A null or unpaintable surface is refused without a crash.
    void nullSurface() {
        // A default QImage has no pixels, so no painter can be opened on it.
        QImage none;
        QCOMPARE(reslib::RQ4_DrawSeiriken(fullPath_, none, {}, {}, {}, 0, 0, 0, -1), 0);
        // The plug-in itself is valid in all these calls, so the 0 comes from the missing target
        // alone.
        QCOMPARE(reslib::RQ4_SetCorpAddList(fullPath_, nullptr), 0);
        QCOMPARE(reslib::RQ4_SetPlgComment(fullPath_, static_cast<QPlainTextEdit*>(nullptr)), 0);
    }
};

// Creates the application object that the widgets and fonts in these tests need before any slot
// runs. The moc file is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(tst_plugin)
#include "tst_plugin.moc"
