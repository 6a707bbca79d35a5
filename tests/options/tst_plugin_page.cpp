// The ticket preview page: choosing, listing, refusing and clearing a plug-in, the
// preview switch and the fixed date.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "board/forms.h"
#include "console/frmCtl.h"
#include "options/frmOption.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "reslib/dialogs.h"
#include "reslib/plugin.h"
#include "testutil.h"

namespace {

// The six rows List1 must show for the plain plug-in, compared as a whole, so text, count and
// order all matter. With bar codes refused there are no rows for their number, scheme or ranges.
const QStringList kPlainLines{
    u"日付の印字 ---> 可能"_qs, u"時刻の印字 ---> 可能"_qs,     u"系統番号の印字 ---> 不可"_qs,
    u"停名の印字 ---> 可能"_qs, u"バーコード印字 ---> 不可"_qs, u"社名切り替え:---> 不可"_qs,
};
// With bar codes on, four more rows stand between the bar code row and the company row: number of
// codes, route scheme, route range and stop range. That makes ten.
const QStringList kFullLines{
    u"日付の印字 ---> 可能"_qs,           u"時刻の印字 ---> 可能"_qs,
    u"系統番号の印字 ---> 可能"_qs,       u"停名の印字 ---> 可能"_qs,
    u"バーコード印字 ---> 可能"_qs,       u"バーコード本数 ---> 2"_qs,
    u"バーコード系統方式 ---> 連番式"_qs, u"設定可能な系統範囲 ---> 1 ～ 999"_qs,
    u"停留所認識範囲 ---> 1 ～ 80"_qs,    u"社名切り替え:---> 可能"_qs,
};
const QStringList kFullCompanies{u"東西交通バス"_qs, u"みなと市営バス"_qs, u"山なみ観光バス"_qs};

// One bar code, the other route scheme, odd numbers, no companies.
const QByteArray kDirectional =
    "[4SP]\nversion = 1\nwidth = 300\nheight = 40\n"
    "prints_date = no\nprints_time = yes\nprints_route = yes\nprints_stop = no\n"
    "prints_barcodes = yes\nbarcode_count = 1\nmax_route = 12345\n"
    "barcode_scheme = route_direction\nfirst_stop = 0\nlast_stop = 300\n"
    "[remarks]\n往復フラグ付き\n"
    "[barcode]\nx = 0\ny = 0\nwidth = 300\nheight = 40\nsymbology = code39\n"
    "data = {route:5}1\n";

// Copies the row texts from top to bottom, so that one comparison covers their number, order and
// wording.
QStringList lines(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// The same for a combo box. Only the entries are read; which one is chosen has to be checked
// apart.
QStringList entries(const QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
}

}  // namespace

// Each test drives a new options dialog by calling its click handlers, then reads the outcome from
// two windows: the dialog itself and the shared console, which holds the company list and the
// preview picture.
class TstPluginPage : public QObject {
    Q_OBJECT

    std::unique_ptr<frmOption> dlg;
    // One folder for the whole run, so files written by one row are still there for the next. No
    // test may write gone.4SP or none.4SP into it: the missing-file rows count on their absence.
    QTemporaryDir tmp;
    // Filled once in initTestCase, from the sample folder in the source tree.
    QString plainPath, fullPath;

    // A failed write ends the run through qFatal, because QVERIFY returns without a value and so
    // cannot stand in a function that returns a path.
    QString writeTemp(const QString& name, const QByteArray& bytes) {
        const QString path = tmp.filePath(name);
        if (!testutil::writeFile(path, bytes)) qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Chooses a file as the user would, through the "..." button.
    std::vector<reslib::FileDlgCall> choose(const QString& path) {
        // The hook answers the file dialog only while it lives, so it has to stand before the
        // click. An empty path plays a cancelled dialog. The calls are returned by value and
        // outlast the hook.
        reslib::ScopedFileDlg chooser([path](reslib::FileDlgCall&) { return path; });
        dlg->Command1_Click();
        return chooser.calls();
    }

    // What choosing a plug-in may change in both windows, held as one value so that a test can
    // compare before with after in one step. The chosen company is not part of it; tests that care
    // read currentIndex() themselves.
    struct PageState {
        QString path, remarks;
        QStringList list, companies;
        QSize preview;
        bool operator==(const PageState&) const = default;
    };
    PageState state() const {
        frmCtl& c = forms::console();
        return {dlg->txtSeiriPlgDir->text(), dlg->txtPlginComment->toPlainText(), lines(dlg->List1), entries(c.Combo1),
                c.picSeirikenPrev->size()};
    }

private slots:
    // Runs once, before any dialog is built. A failed check here makes Qt Test skip all the tests,
    // so none runs with an empty sample path or without its folder.
    void initTestCase() {
        fonts::registerFaces();
        QVERIFY(tmp.isValid());
        plainPath = QFINDTESTDATA("../../sample/plugins/plain.4SP");
        fullPath = QFINDTESTDATA("../../sample/plugins/full.4SP");
        QVERIFY(!plainPath.isEmpty() && !fullPath.isEmpty());
    }
    void init() { dlg = std::make_unique<frmOption>(); }
    // Runs after every row, failed ones too. The console is shared, so without its removal the
    // companies and preview size of one test would be there when the next one starts.
    void cleanup() {
        dlg.reset();
        forms::detail::destroyConsole();
    }

    // The file column holds a key, not a path: choosing() maps it to a sample or writes the
    // plug-in to the temporary folder.
    void choosing_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expectedLines");
        QTest::addColumn<QStringList>("expectedCompanies");
        QTest::addColumn<QSize>("previewSize");
        QTest::addColumn<QString>("remarksStart");
        QTest::newRow("no bar codes, no companies: six lines")
            << u"plain"_qs << kPlainLines << QStringList{} << QSize(220, 93) << u"標準の整理券プラグインです。"_qs;
        QTest::newRow("bar codes and three companies: ten lines")
            << u"full"_qs << kFullLines << kFullCompanies << QSize(220, 112) << u"バーコード付き"_qs;
        // The directional plug-in lists its ranges; without max_route and last_stop the
        // same plug-in has no upper bounds, and only those two lines change.
        const auto directional = [](const QString& routes, const QString& stops) {
            // Only the two upper bounds vary. The stop range starts at 0 because kDirectional sets
            // first_stop = 0; the route range starts at 1 although no line in the plug-in gives a
            // lower bound.
            return QStringList{u"日付の印字 ---> 不可"_qs,
                               u"時刻の印字 ---> 可能"_qs,
                               u"系統番号の印字 ---> 可能"_qs,
                               u"停名の印字 ---> 不可"_qs,
                               u"バーコード印字 ---> 可能"_qs,
                               u"バーコード本数 ---> 1"_qs,
                               u"バーコード系統方式 ---> 系統番号＋往復フラグ"_qs,
                               u"設定可能な系統範囲 ---> 1 ～ "_qs + routes,
                               u"停留所認識範囲 ---> 0 ～ "_qs + stops,
                               u"社名切り替え:---> 不可"_qs};
        };
        QTest::newRow("route plus direction flag") << u"directional"_qs << directional(u"12345"_qs, u"300"_qs)
                                                   << QStringList{} << QSize(300, 40) << u"往復フラグ付き"_qs;
        // With no bound to print, the row shows a word for it in place of a number.
        QTest::newRow("max_route and last_stop left out: no upper bounds")
            << u"unbounded"_qs << directional(u"上限なし"_qs, u"上限なし"_qs) << QStringList{} << QSize(300, 40)
            << u"往復フラグ付き"_qs;
    }

    void choosing() {
        QFETCH(QString, file);
        QFETCH(QStringList, expectedLines);
        QFETCH(QStringList, expectedCompanies);
        QFETCH(QSize, previewSize);
        QFETCH(QString, remarksStart);
        // The unbounded plug-in is made from the bytes of the directional one by taking out two
        // whole lines, so nothing else can explain a different list. The replace calls need the
        // exact line text; were max_route changed in kDirectional alone, the line would stay in.
        // The copy is needed because replace() edits in place.
        const QString path =
            file == u"plain"  ? plainPath
            : file == u"full" ? fullPath
            : file == u"directional"
                ? writeTemp(u"directional.4SP"_qs, kDirectional)
                : writeTemp(
                      u"unbounded.4SP"_qs,
                      QByteArray(kDirectional).replace("max_route = 12345\n", "").replace("last_stop = 300\n", ""));
        // Names left from an earlier plug-in go before the new ones come.
        forms::console().Combo1->addItem(u"前の社名"_qs);

        // Catches message boxes from here on; a plug-in that loads must show none.
        platform::ScopedMsgBox boxes;
        const auto calls = choose(path);
        QCOMPARE(calls.size(), std::size_t(1));
        QCOMPARE(calls[0].title, u"プラグインの選択"_qs);
        QCOMPARE(calls[0].filter, (QStringList{u"整理券プラグイン(*.4SP)"_qs, u"*.4SP"_qs}));
        QCOMPARE(calls[0].flags, 0);
        QVERIFY(calls[0].initial.isEmpty());
        QCOMPARE(calls[0].owner, dlg.get());
        QVERIFY(boxes.calls().empty());

        const PageState s = state();
        QCOMPARE(s.path, path);
        QCOMPARE(s.list, expectedLines);
        QCOMPARE(s.companies, expectedCompanies);
        // Also proves that the entry added above left no selection behind.
        QCOMPARE(forms::console().Combo1->currentIndex(), -1);  // no company chosen yet
        QCOMPARE(s.preview, previewSize);
        // Only the opening words are compared, so the remarks may go on after them.
        QVERIFY2(s.remarks.startsWith(remarksStart), qPrintable(s.remarks));
    }

    // A second plug-in that is refused: the first one's path, lines and remarks stay, the
    // company list is left empty, and after the box a line below the remarks says which
    // file was refused and which line of it is wrong (once, however often it is chosen). A
    // path the settings file cannot hold is refused before anything changes.
    void refusedSecondPlugin_data() {
        // Each row is a file chosen after full.4SP. The refusal column gives the start of the note
        // expected below the kept remarks: the file refused, the file still in use, then the fault
        // on a line of its own.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("times");
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<QString>("boxTitle");
        QTest::addColumn<int>("boxIcon");
        QTest::addColumn<QStringList>("companiesAfter");
        QTest::addColumn<QString>("refusal");  // empty: the first plug-in's remarks stay as they are
        const QString refused = u"指定したファイルはプラグインでないか、内容が不正です"_qs;
        const QString title = u"プラグインロードエラー"_qs;
        const int critical = int(platform::MsgIcon::Critical);
        QTest::newRow("not a plug-in")
            << u"notes.4SP"_qs << QByteArray("just some notes\n") << 1 << refused << title << critical
            << QStringList{}
            << u"notes.4SP を読み込めませんでした（full.4SP を使い続けます）。\n1行目 最初の節の前には注釈と空行しか書けません"_qs;
        const int widthLine = int(QByteArray(kDirectional).left(kDirectional.indexOf("width = 300")).count('\n')) + 1;
        // The replace also hits the width under [barcode], but the note is expected to name the
        // earlier line, the ticket's own width.
        QTest::newRow("size 0")
            << u"zero.4SP"_qs << QByteArray(kDirectional).replace("width = 300", "width = 0") << 1 << refused << title
            << critical << QStringList{}
            << u"zero.4SP を読み込めませんでした（full.4SP を使い続けます）。\n%1行目 width: 1 から 2000 までの整数を書いてください"_qs
                   .arg(widthLine);
        // The bytes go unused here: the test body knows this name and leaves the file unwritten.
        QTest::newRow("missing file") << u"gone.4SP"_qs << QByteArray() << 1 << refused << title << critical
                                      << QStringList{}
                                      << u"gone.4SP を読み込めませんでした（full.4SP を使い続けます）。\nファイルがありません"_qs;
        // Two choices give two boxes but must leave a single note in the remarks.
        QTest::newRow("refused twice") << u"gone.4SP"_qs << QByteArray() << 2 << refused << title << critical
                                       << QStringList{}
                                       << u"gone.4SP を読み込めませんでした（full.4SP を使い続けます）。\nファイルがありません"_qs;
    }

    void refusedSecondPlugin() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, times);
        QFETCH(QString, boxText);
        QFETCH(QString, boxTitle);
        QFETCH(int, boxIcon);
        QFETCH(QStringList, companiesAfter);
        QFETCH(QString, refusal);
        // A full plug-in comes first, so that there are lines, remarks and companies which a
        // refusal could damage.
        choose(fullPath);
        PageState before = state();
        QCOMPARE(before.list, kFullLines);
        QVERIFY(!before.remarks.isEmpty());

        // Only the path is formed for gone.4SP; writing it would turn the missing file into an
        // empty one, with another fault.
        const QString second = name == u"gone.4SP" ? tmp.filePath(name) : writeTemp(name, bytes);
        platform::ScopedMsgBox boxes;
        for (int i = 0; i < times; ++i) choose(second);
        // Each choice brings its own box. Only the first is looked at in detail.
        QCOMPARE(boxes.calls().size(), std::size_t(times));
        const platform::MsgBoxCall& box = boxes.calls()[0];
        QCOMPARE(int(box.icon), boxIcon);
        QCOMPARE(box.buttons, platform::MsgButtons::Ok);
        if (!boxText.isEmpty()) {
            QCOMPARE(box.text, boxText);
            QCOMPARE(box.title, boxTitle);
        } else {
            QVERIFY2(box.text.contains(second), qPrintable(box.text));  // says which path
        }
        // From here the earlier state is edited into the expected one: first the company list,
        // which a refusal empties, then the remarks. What is not edited, such as path, lines and
        // preview size, has to be unchanged in the last comparison.
        before.companies = companiesAfter;
        if (!refusal.isEmpty()) {
            const QString remarks = dlg->txtPlginComment->toPlainText();
            // The old remarks stay in front, followed by an empty line, a dash line and then the
            // note.
            const QString kept = before.remarks + u"\n\n――\n"_qs;
            QVERIFY2(remarks.startsWith(kept + refusal), qPrintable(remarks));
            // A second refusal replaces the earlier note; appending would give a count of 2.
            QCOMPARE(remarks.count(u"を読み込めませんでした"_qs), 1);
            // The remarks have been checked by now, so they are taken over and the final
            // comparison judges the other fields.
            before.remarks = remarks;
        }
        QCOMPARE(state(), before);
    }

    // With no plug-in chosen before, the refused file's fault is all the remarks box holds.
    void refusedFirstPlugin() {
        // Clears the page first, so that no plug-in is in use whatever the new dialog started
        // with.
        dlg->Command11_Click();
        platform::ScopedMsgBox boxes;
        choose(tmp.filePath(u"gone.4SP"_qs));
        QCOMPARE(boxes.calls().size(), std::size_t(1));
        QCOMPARE(dlg->txtSeiriPlgDir->text(), QString());
        QCOMPARE(dlg->List1->count(), 0);
        // The whole text is compared: with no earlier plug-in there is no dash line and no mention
        // of a file that stays in use.
        QCOMPARE(dlg->txtPlginComment->toPlainText(), u"gone.4SP を読み込めませんでした。\nファイルがありません"_qs);
    }

    void cancelChangesNothing() {
        choose(fullPath);
        // Index 2 is the last of the three companies. Refilling the list with the same names would
        // pass the state comparison but lose this choice.
        forms::console().Combo1->setCurrentIndex(2);
        const PageState before = state();
        platform::ScopedMsgBox boxes;
        const auto calls = choose(QString());
        QCOMPARE(calls.size(), std::size_t(1));
        QVERIFY(boxes.calls().empty());
        QCOMPARE(state(), before);
        QCOMPARE(forms::console().Combo1->currentIndex(), 2);
    }

    // SetPlgin on its own, as the settings load calls it: a refusal shows nothing and
    // changes nothing.
    void setPlginRefusalIsSilent_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty name") << QString();
        QTest::newRow("missing file") << tmp.filePath(u"none.4SP"_qs);
    }

    void setPlginRefusalIsSilent() {
        QFETCH(QString, path);
        // A successful call first gives a state that the refused one could disturb.
        QVERIFY(dlg->SetPlgin(plainPath));
        const PageState before = state();
        platform::ScopedMsgBox boxes;
        // Unlike the same refusal through the button, this one reports only by its return value:
        // no box and no note in the remarks.
        QVERIFY(!dlg->SetPlgin(path));
        QVERIFY(boxes.calls().empty());
        QCOMPARE(state(), before);
    }

    // Clearing empties the dialog's three fields, while the console is left alone.
    void clearing() {
        choose(fullPath);
        PageState s = state();
        dlg->Command11_Click();
        QVERIFY(dlg->txtSeiriPlgDir->text().isEmpty());
        QVERIFY(dlg->txtPlginComment->toPlainText().isEmpty());
        QCOMPARE(dlg->List1->count(), 0);
        // The console keeps its company list and preview size.
        QCOMPARE(entries(forms::console().Combo1), s.companies);
        QCOMPARE(forms::console().picSeirikenPrev->size(), s.preview);
    }

    void previewSwitch() {
        // Goes on, off and on again, since setChecked() signals only a change: if the box starts
        // checked, the first pass tests the starting state and the last one the real switch back.
        for (bool on : {true, false, true}) {
            dlg->chkUseSeiriPrev->setChecked(on);
            for (QGroupBox* f : {dlg->Frame10, dlg->Frame7}) {
                QCOMPARE(f->isEnabled(), on);
                // isHidden() tells whether the frame itself was hidden. isVisible() would be false
                // throughout, as the dialog is never shown.
                QCOMPARE(f->isHidden(), !on);
            }
        }
    }

    // An answer of 1 accepts the date and 0 cancels. The cancelled row still fills in a date, so
    // the unchanged label proves that the answer decides.
    void fixedDate_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("shown");
        QTest::newRow("5 March 2010") << 1 << 2010 << 3 << 5 << u"2010/03/05"_qs;
        QTest::newRow("two-digit month and day") << 1 << 2026 << 12 << 20 << u"2026/12/20"_qs;
        QTest::newRow("cancelled") << 0 << 2010 << 3 << 5 << u"1999/01/01"_qs;
    }

    void fixedDate() {
        QFETCH(int, answer);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QString, shown);
        // A known old text, by which an untouched label can be told from a written one.
        dlg->Label10->setText(u"1999/01/01"_qs);
        // Plays the date dialog by writing into the call's date. The weekday is 5 in all rows,
        // though 20 December 2026 is a Sunday; the expected text has no weekday, so this has no
        // effect on it.
        reslib::ScopedDlg111 chooser([&](reslib::Dlg111Call& c) {
            c.date.wYear = uint16_t(year);
            c.date.wMonth = uint16_t(month);
            c.date.wDay = uint16_t(day);
            c.date.wDayOfWeek = 5;
            return answer;
        });
        dlg->Command7_Click();
        QCOMPARE(chooser.calls().size(), std::size_t(1));
        QCOMPARE(chooser.calls()[0].owner, dlg.get());
        // The date as it was when the dialog opened, not as the hook filled it: the page must pass
        // in a zeroed one.
        const reslib::SystemTime& in = chooser.calls()[0].date;
        QVERIFY(in.wYear == 0 && in.wMonth == 0 && in.wDay == 0 && in.wDayOfWeek == 0 && in.wHour == 0);
        QCOMPARE(dlg->Label10->text(), shown);
    }

    // The console's picture takes the plug-in's size, and a ticket drawn into it shows.
    // With DOR4_SHOTS set to a folder, the grabs are saved there for a look.
    void previewInTheConsole_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << u"plain"_qs;
        QTest::newRow("full") << u"full"_qs;
        QTest::newRow("wareki") << u"wareki"_qs;
    }

    void previewInTheConsole() {
        QFETCH(QString, file);
        // The samples lie side by side, so the folder of plain.4SP leads to the others.
        const QString path = QFileInfo(plainPath).dir().filePath(file + u".4SP"_qs);
        choose(path);
        frmCtl& c = forms::console();
        // Reads the size straight from the plug-in, as a measure independent of what the page did.
        reslib::PlgInfo info;
        QVERIFY(reslib::RQ4_GetPlgInfo(path, info));
        c.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        QCOMPARE(c.picSeirikenPrev->image().size(), QSize(info.width, info.height));
        // Takes the first company if there is one, else -1 for none; the index is handed to the
        // drawing below.
        c.Combo1->setCurrentIndex(c.Combo1->count() > 0 ? 0 : -1);
        // Starts from a cleared image, so that the dark pixels counted later come from this
        // drawing.
        c.picSeirikenPrev->clearImage();
        // The drawing reports success with 1. The date goes in as month-day-year.
        QCOMPARE(reslib::RQ4_DrawSeiriken(path, c.picSeirikenPrev->image(), u"市役所前"_qs, u"12-20-2026"_qs,
                                          u"08:15:30"_qs, 12, 7, 5, int16_t(c.Combo1->currentIndex())),
                 1);
        c.picSeirikenPrev->update();
        const QImage shot = c.picSeirikenPrev->grab().toImage();
        QCOMPARE(shot.size(), QSize(info.width, info.height));
        int dark = 0;
        // Counts pixels with a grey value under 128. The limit of 200 asks for clearly visible
        // print without fixing the exact shapes of the letters.
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) dark += qGray(shot.pixel(x, y)) < 128;
        QVERIFY(dark > 200);
        if (const QString dir = qEnvironmentVariable("DOR4_SHOTS"); !dir.isEmpty()) {
            // The preview lies right of the console's closed width: open it for the picture.
            c.Check4->setChecked(true);
            // Keeps events running while the console opens, so that the grab shows it at full
            // width.
            QTest::qWait(200);
            c.grab().save(QDir(dir).filePath(u"console_%1.png"_qs.arg(file)));
            c.Check4->setChecked(false);
            shot.save(QDir(dir).filePath(u"preview_%1.png"_qs.arg(file)));
        }
    }

    // A ticket larger than the area above the company list is cut at that area and the
    // console says so; the list stays uncovered and the drawing keeps the whole ticket.
    void largeTicketLeavesTheCompanyListFree_data() {
        // The usable area is 220 x 118. A ticket of just that size must not count as cut, which
        // tests the limit itself.
        QTest::addColumn<QSize>("ticket");
        QTest::newRow("exactly the usable area") << QSize(220, 118);
        QTest::newRow("taller, as a 160 x 200 ticket") << QSize(160, 200);
        QTest::newRow("wider") << QSize(300, 60);
    }

    void largeTicketLeavesTheCompanyListFree() {
        QFETCH(QSize, ticket);
        // One red rectangle covers the whole ticket, so in the grab red means ticket. Each arg()
        // fills both places of its marker: the rectangle always has the ticket's size. The company
        // gives the list below an entry.
        const QByteArray bytes =
            u"[4SP]\nversion = 1\nwidth = %1\nheight = %2\n[companies]\n東西交通バス\n"
            "[rect]\nx = 0\ny = 0\nwidth = %1\nheight = %2\nfill = yes\ncolor = #FF0000\n"_qs.arg(ticket.width())
                .arg(ticket.height())
                .toUtf8();
        choose(writeTemp(u"big.4SP"_qs, bytes));
        frmCtl& c = forms::console();
        // The preview lies in the part of the console that this switch opens, so without it the
        // grab would show no ticket.
        c.Check4->setChecked(true);
        c.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        const bool clipped = ticket.width() > 220 || ticket.height() > 118;
        // isVisible() holds only in a window that is shown, hence the wait before it.
        QCOMPARE(c.lblSeirikenClip->isVisible(), clipped);
        QCOMPARE(c.picSeirikenPrev->toolTip().isEmpty(), !clipped);
        // The cut is in the display alone; the image has the full ticket size.
        QCOMPARE(c.picSeirikenPrev->image().size(), ticket);
        c.picSeirikenPrev->clearImage();
        QCOMPARE(reslib::RQ4_DrawSeiriken(dlg->txtSeiriPlgDir->text(), c.picSeirikenPrev->image(), u"x"_qs,
                                          u"12-20-2026"_qs, u"08:15:30"_qs, 1, 1, 1, -1),
                 1);
        c.picSeirikenPrev->update();
        // Grabs the whole console, not just the picture, so that red spilling over its neighbours
        // is seen.
        const QImage shot = c.grab().toImage();
        // geometry() is relative to the parent and is used below as a position in the console's
        // grab, which fits as long as the picture sits directly in the console.
        const QRect pic = c.picSeirikenPrev->geometry();
        QCOMPARE(c.Combo1->geometry().top(), pic.top() + 118);  // the usable height is what the layout leaves
        int redShown = 0, redOutside = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                // Only pure red counts, which leaves out the console's other colours.
                if (shot.pixel(x, y) != qRgb(255, 0, 0)) continue;
                const bool inArea = x >= pic.left() && x < pic.left() + 220 && y >= pic.top() && y < pic.top() + 118;
                (inArea ? redShown : redOutside) += 1;
            }
        QCOMPARE(redOutside, 0);
        // The smaller of ticket and area counts on each side: 160 x 200 gives 160 * 118 = 18880
        // pixels, 300 x 60 gives 220 * 60 = 13200. The exact number also fails if anything covers
        // part of the ticket.
        QCOMPARE(redShown, std::min(ticket.width(), 220) * std::min(ticket.height(), 118));
        if (const QString dir = qEnvironmentVariable("DOR4_SHOTS"); !dir.isEmpty())
            shot.save(QDir(dir).filePath(u"console_%1x%2.png"_qs.arg(ticket.width()).arg(ticket.height())));
        c.Check4->setChecked(false);
        c.hide();
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstPluginPage)
#include "tst_plugin_page.moc"
