// The settings file against the real windows: its bytes, what loading sets, what saving
// reads, and how both fail.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include "board/Form1.h"
#include "degit/M_Degit.h"
#include "board/forms.h"
#include "app/mdlMain.h"
#include "console/frmCtl.h"
#include "options/frmOption.h"
#include "options/mdlIniIo.h"
#include "platform/cp932.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "platform/twips.h"
#include "reslib/dialogs.h"
#include "stopname/ChimeiCtl_B.h"
#include "testutil.h"

namespace {

// The file written by hand, field after field, as the format lays it out.
struct Bytes {
    // The bytes so far. Each method below appends to them and returns the same object, so a run of
    // fields chains in file order.
    QByteArray b;
    // Takes an int and keeps its low 16 bits, little-endian whatever the host: 1 becomes 01 00 and
    // -1 becomes FF FF.
    Bytes& i16(int v) {
        char x[2];
        qToLittleEndian<int16_t>(static_cast<int16_t>(v), x);
        b.append(x, 2);
        return *this;
    }
    Bytes& i32(int32_t v) {
        char x[4];
        qToLittleEndian<int32_t>(v, x);
        b.append(x, 4);
        return *this;
    }
    // A text is a 16-bit count of bytes, not characters, followed by its code page 932 bytes; an
    // empty one is just 00 00. The caller must pass text the code page can hold, because the
    // optional is dereferenced unchecked.
    Bytes& text(const QString& s = {}) {
        const QByteArray t = *cp932::tryEncode(s);
        i16(static_cast<int>(t.size()));
        b.append(t);
        return *this;
    }
};

// The few fields that tests vary; the defaults give the 718-byte base file. A test changes one or
// two members and passes the result to handBuilt(), so whatever differs afterwards comes from
// those members.
struct Layout {
    QString fixedDate;  // field 61
    int sectionTen = 80;
    int combo4_1 = 20;                        // field 27
    int scroll0 = 1500;                       // field 63
    QString plugin;                           // field 57
    // Positions are in twips, 15 to the pixel in these tests, so 1500 and 3000 load as 100 and
    // 200. Keep the defaults multiples of 15, or saving would not give the same bytes back.
    int32_t ctlLeft = 1500, ctlTop = 3000;    // fields 67-68
    int32_t boardLeft = 450, boardTop = 600;  // section 8
};

// Every field distinct from its start value and valid for its control, texts empty
// unless asked for.
QByteArray handBuilt(const Layout& l = {}) {
    Bytes f;
    f.text().text();                                                  // 1-2
    f.i16(0).i32(0x010203).i32(0x040506).i32(0x070809);               // 3-6
    f.i16(5).i16(1);                                                  // 7-8
    // A chosen radio button is stored as -1 and one not chosen as 0, while a ticked check box is
    // 1.
    f.i16(0).i16(-1);                                                 // 9-10  one by one
    // The pairs do not follow the control numbers: the middle one, -1 and 0, belongs to Option3[6]
    // and Option3[7].
    f.i16(0).i16(-1).i16(-1).i16(0).i16(0).i16(-1);                   // 11-16 OFF user, ON1 built-in, ON2 user
    f.text().text().text();                                           // 17-19
    f.i32(0x102030).i32(0x405060).i32(0x708090);                      // 20-22
    f.i16(1).i16(10).i16(1).i16(0).i16(l.combo4_1);                   // 23-27
    // Here too the order differs from the control numbers: 149 is the position for Combo4[4] and
    // comes before 79, the one for Combo4[3].
    f.i16(1).i16(30).i16(1).i16(149).i16(79);                         // 28-32
    f.i32(0x0A0B0C).i32(0x0D0E0F).i16(4).i16(1);                      // 33-36
    f.text().text();                                                  // 37-38
    f.i16(0).i16(-1).i16(-1).i16(0);                                  // 39-42
    f.text().i16(99).text().text().text();                            // 43-47
    f.i16(0).i16(-1).i16(0).i16(-1);                                  // 48-51
    f.text().text().text().text();                                    // 52-55
    f.i16(1).text(l.plugin).i16(0).i16(0).i16(-1).text(l.fixedDate);  // 56-61
    f.i16(1).i32(l.scroll0).i32(2500).i16(1).i16(1).i32(l.ctlLeft).i32(l.ctlTop);  // 62-68
    f.i32(l.boardLeft).i32(l.boardTop);                                            // board
    for (int k = 0; k < 17; ++k) f.i32(0x100 + k);                                 // custom colours
    // The count is written as asked for, but 80 records follow it in any case. That lets
    // sectionTen() give a count that disagrees with the data.
    f.i16(l.sectionTen);
    // Six bytes for each digit, in the order Shift, ZeroMode, FillZero. The different remainders
    // make swapped fields or a shifted index show up: digit 7 gets 3, 0 and 2.
    for (int i = 1; i <= 80; ++i) f.i16(i % 4).i16((i + 1) % 4).i16(i % 5);
    return f.b;
}

}  // namespace

// The tests drive the real windows through process-wide state: the forms, mdlIniIo::Ini and the
// current settings file name. init() resets the forms and the record and removes the file before
// each test and each data row, so no test may count on what an earlier one left. Boxes are caught
// by ScopedMsgBox, and the end of the program by ScopedEndProgram, so a test can check either
// without blocking or quitting.
class TstIni : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString path;
    // Built late, in initTestCase(), because it needs the path. A test that wants another file
    // puts its own ScopedIniFileName on top for its duration.
    std::unique_ptr<mdlIniIo::ScopedIniFileName> name;

    // Fresh windows as the start-up leaves them before reading the file.
    static void startWindows() {
        forms::destroyAll();
        mdlIniIo::Ini = IniRecord{};
        mdlMain::ResetAllDegit();
        mdlMain::InitDispProp();
    }

    // SaveIni() writes to the current settings name, not to the argument, so the file passed in
    // must be the one that name stands for.
    static QByteArray saved(const QString& file) {
        mdlIniIo::SaveIni();
        return testutil::readFile(file);
    }

private slots:
    // The faces are registered before the first window is created, so the windows are laid out
    // with the same fonts in each test.
    void initTestCase() {
        fonts::registerFaces();
        path = dir.filePath(QStringLiteral("dor4.in4"));
        name = std::make_unique<mdlIniIo::ScopedIniFileName>(path);
    }
    // Runs before each data row as well as each plain test. The .bak goes too, since a failed load
    // leaves one behind.
    void init() {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".bak"));
        startWindows();
    }
    void cleanupTestCase() {
        name.reset();
        forms::destroyAll();
    }

    // No file, or no name to look for: silent, and every window keeps its start values.
    void withoutFile_data() {
        QTest::addColumn<bool>("noName");
        QTest::newRow("no file") << false;
        QTest::newRow("no name") << true;
    }
    void withoutFile() {
        QFETCH(bool, noName);
        // A valid settings file under another name lies in the same folder. If loading fell back
        // to some file it found there, the checks below would see its values, such as board
        // position 30, 40.
        QVERIFY(testutil::writeFile(dir.filePath(QStringLiteral("other.in4")), handBuilt()));
        mdlIniIo::ScopedIniFileName none(noName ? QString() : dir.filePath(QStringLiteral("absent.in4")));
        // Moved off its starting place, so the check below can tell a window left alone from one
        // put back to a default.
        forms::board().move(3, 4);
        platform::ScopedMsgBox box;
        mdlIniIo::LoadIni();
        QCOMPARE(box.calls().size(), size_t(0));
        QVERIFY(forms::options().Check1->isChecked());
        QCOMPARE(forms::options().Combo3->currentIndex(), -1);
        QCOMPARE(forms::board().pos(), QPoint(3, 4));
        QCOMPARE(forms::options().CustomColors, reslib::CustomColors{});
        QFile::remove(dir.filePath(QStringLiteral("other.in4")));
    }

    // A file written by hand with every text empty: 718 bytes, every field lands on its
    // control, with the control's own change handling.
    void handBuiltFile() {
        // The 718 bytes are 160 for fields 1 to 68 with empty texts, 8 for the board position, 17
        // times 4 for the colours, 2 for the count and 80 times 6 for the digits.
        const QByteArray bytes = handBuilt();
        QCOMPARE(bytes.size(), 718);
        QVERIFY(testutil::writeFile(path, bytes));
        platform::ScopedMsgBox box;
        mdlIniIo::LoadIni();
        QCOMPARE(box.calls().size(), size_t(0));

        frmOption& o = forms::options();
        QVERIFY(!o.Check1->isChecked());
        QVERIFY(!o.Frame3->isEnabled());
        QCOMPARE(o.Command5[0]->BackColor(), 0x010203);
        QCOMPARE(o.Command5[1]->BackColor(), 0x040506);
        QCOMPARE(o.Command5[2]->BackColor(), 0x070809);
        QCOMPARE(o.Combo2->currentIndex(), 5);
        QVERIFY(o.Check2->isChecked());
        QVERIFY(o.Option3[1]->isChecked() && !o.Option3[0]->isChecked());
        QVERIFY(o.Option3[6]->isChecked() && !o.Option3[7]->isChecked());
        QVERIFY(o.Option3[3]->isChecked() && !o.Option3[2]->isChecked());
        QVERIFY(o.Option3[5]->isChecked() && !o.Option3[4]->isChecked());
        QVERIFY(o.Frame6[0]->isEnabled());
        QCOMPARE(o.Command8[0]->BackColor(), 0x102030);
        QCOMPARE(o.Command8[1]->BackColor(), 0x405060);
        QCOMPARE(o.Command8[2]->BackColor(), 0x708090);
        // The sample digit in the dialog has to take the three colours just loaded into the
        // buttons, which shows that loading goes through the controls' own handling and does more
        // than store values.
        QCOMPARE(o.M_Degit1->BackColor(), 0x102030);
        QCOMPARE(o.M_Degit1->BaseForeColor(), 0x405060);
        QCOMPARE(o.M_Degit1->DegitForeColor(), 0x708090);
        const bool shown[5] = {true, false, true, true, true};
        // Listed by control number, so 79 and 149 stand here in the opposite order to the file.
        const int pos[5] = {10, 20, 30, 79, 149};
        for (int n = 0; n < 5; ++n) {
            QCOMPARE(o.Check3[n]->isChecked(), shown[n]);
            QCOMPARE(o.Combo4[n]->currentIndex(), pos[n]);
        }
        // The boxes' handlers enabled exactly the dependents of the checked boxes.
        QVERIFY(o.Combo4[0]->isEnabled() && o.Check3[4]->isEnabled());
        QVERIFY(!o.Combo4[1]->isEnabled());
        QVERIFY(o.Combo4[2]->isEnabled() && o.Combo4[3]->isEnabled() && o.Combo4[4]->isEnabled());
        QCOMPARE(o.Command9[0]->BackColor(), 0x0A0B0C);
        QCOMPARE(o.Command9[1]->BackColor(), 0x0D0E0F);
        QCOMPARE(o.Combo3->currentIndex(), 4);
        QVERIFY(o.Check4->isChecked());
        QVERIFY(o.Option2[1]->isChecked() && o.Option6[0]->isChecked());
        QCOMPARE(o.Combo1->currentIndex(), 99);
        QVERIFY(o.Option2[3]->isChecked() && o.Option7[1]->isChecked());
        QVERIFY(o.chkUseSeiriPrev->isChecked() && o.Frame10->isEnabled() && o.Frame7->isEnabled());
        QVERIFY(o.Option4[2]->isChecked());
        QCOMPARE(o.Label10->text(), QString());
        for (int k = 0; k < 17; ++k) QCOMPARE(o.CustomColors[size_t(k)], 0x100 + k);

        frmCtl& c = forms::console();
        QCOMPARE(c.EntryMode, int16_t(1));
        QCOMPARE(c.HScroll1[0]->value(), 1500);
        QCOMPARE(c.HScroll1[1]->value(), 2500);
        // The label is not in the file; it shows 1500 because the scroll bar's change handling ran
        // during the load.
        QCOMPARE(c.Label1[0]->text(), QStringLiteral("1500"));
        QVERIFY(c.Check2->isChecked());
        QVERIFY(c.Check4->isChecked());
        // No width is stored among the fields, so the open width has to follow from the loaded
        // settings.
        QCOMPARE(c.widthTwips(), frmCtl::kWidthOpen);
        // 1500 and 3000 twips at 15 to the pixel.
        QCOMPARE(c.geometry().topLeft(), QPoint(100, 200));

        Form1& b = forms::board();
        QCOMPARE(b.pos(), QPoint(30, 40));
        for (int i = 1; i <= 80; ++i) {
            const M_Degit* d = b.Degit[i];
            QCOMPARE(d->Shift(), i % 4);
            QCOMPARE(d->ZeroMode(), (i + 1) % 4);
            QCOMPARE(d->FillZero(), i % 5);
            QCOMPARE(d->BackColor(), 0x102030);
            // Loading sets how a digit is drawn, not what it shows: the value is still a blank.
            QCOMPARE(d->Value().toString(), QStringLiteral(" "));
            QVERIFY(!b.lblSeiriNum[i]->isVisibleTo(&b));  // applied: labels off
        }
        for (const M_Degit* d : b.TimeDegit) QCOMPARE(d->DegitForeColor(), 0x708090);
        QCOMPARE(b.ChimeiCtl->BackColor(), 0x0A0B0C);
        QCOMPARE(b.ChimeiCtl->ForeColor(), 0x0D0E0F);
        QCOMPARE(b.ChimeiCtl->FontMode(), int16_t(4));
        QVERIFY(b.ChimeiCtl->FontBold());
        // The stop name's speed is field 63, the same number the first scroll bar shows.
        QCOMPARE(b.ChimeiCtl->Speed(), int16_t(1500));

        // And saving these windows gives the same bytes back.
        QCOMPARE(saved(path), bytes);
    }

    // Distinctive values on every control, saved, loaded into fresh windows: saving those
    // gives the same bytes, so every field came back.
    void roundTrip() {
        frmOption& o = forms::options();
        // The full-width tilde and the kana take two bytes each, so this path is 8 characters but
        // 14 bytes, and a count of characters in the file would be caught.
        const QString jp = QStringLiteral("/データ/運賃～");
        o.Text2[0]->setText(jp);
        o.Text2[1]->setText(QStringLiteral("/tape"));
        o.Command5[1]->setBackColor(0x123456);
        o.Combo2->setCurrentIndex(11);
        o.Option3[1]->setChecked(true);
        o.Option3[2]->setChecked(true);
        for (int n = 0; n < 3; ++n) o.txtSelectPanel[n]->setText(QStringLiteral("/p%1.bmp").arg(n));
        o.Command8[0]->setBackColor(0x0000FF);
        for (int n = 0; n < 5; ++n) {
            o.Check3[n]->setChecked(n != 1);
            o.Combo4[n]->setCurrentIndex(n + 40);
        }
        o.Command9[1]->setBackColor(0x00FF00);
        o.Combo3->setCurrentIndex(2);
        o.Check4->setChecked(true);
        // Eleven boxes are filled, but the file has ten sound texts: number 2 is not among them,
        // which is why the size below leaves it out.
        for (int n = 0; n < 11; ++n) o.txtSelectSound[n]->setText(QStringLiteral("/s%1.wav").arg(n));
        o.Option2[1]->setChecked(true);
        o.Option2[3]->setChecked(true);
        o.Option6[0]->setChecked(true);
        o.Option7[1]->setChecked(true);
        o.Combo1->setCurrentIndex(7);
        o.chkUseSeiriPrev->setChecked(true);
        o.txtSeiriPlgDir->setText(QStringLiteral("/nowhere/x.4SP"));
        o.Option4[1]->setChecked(true);
        o.Label10->setText(QStringLiteral("2010/03/05"));
        // Index 16 is the last of the 17 colours, so a loop that stops one short loses it.
        o.CustomColors[16] = 0x777777;
        frmCtl& c = forms::console();
        c.move(123, 45);
        c.HScroll1[0]->setValue(77);
        c.HScroll1[1]->setValue(88);
        c.Frame1_DblClick(0);
        c.Check2->setChecked(true);
        c.Check4->setChecked(true);
        Form1& b = forms::board();
        b.move(7, 9);
        for (int i = 1; i <= 80; ++i) {
            b.Degit[i]->setZeroMode(i % 3);
            b.Degit[i]->setShift(i % 2);
            b.Degit[i]->setFillZero(i % 4);
        }

        // Saving also fills mdlIniIo::Ini from the windows, and the size sum below reads its four
        // texts from there.
        const QByteArray first = saved(path);
        int texts = 0;
        for (const QString& s :
             {mdlIniIo::Ini.FareFolder, mdlIniIo::Ini.TapeFolder, mdlIniIo::Ini.PluginPath, mdlIniIo::Ini.FixedDate})
            texts += int(cp932::tryEncode(s)->size());
        texts += 3 * 7;  // panels "/pN.bmp"
        // Nine names of 7 bytes and /s10.wav with 8 make 71. With 43 for the four texts above and
        // 21 for the panels, the file comes to 718 + 135 = 853 bytes.
        for (int n : {0, 1, 7, 8, 9, 10, 3, 4, 5, 6}) texts += int(QStringLiteral("/s%1.wav").arg(n).size());
        QCOMPARE(first.size(), 718 + texts);
        QCOMPARE(mdlIniIo::Ini.FareFolder, jp);

        // The windows are replaced before loading; otherwise a field the load forgot would still
        // hold the value set above and the bytes would match anyway.
        startWindows();
        platform::ScopedMsgBox box;
        mdlIniIo::LoadIni();
        QCOMPARE(box.calls().size(), size_t(0));
        QCOMPARE(forms::options().Text2[0]->text(), jp);
        QCOMPARE(forms::console().geometry().topLeft(), QPoint(123, 45));
        QCOMPARE(saved(path), first);
    }

    void fixedDate() {
        Layout l;
        l.fixedDate = QStringLiteral("2010/03/05");
        const QByteArray bytes = handBuilt(l);
        // The ten characters of the date come on top of the 718 bytes; its count was already there
        // as an empty text.
        QCOMPARE(bytes.size(), 728);
        QVERIFY(testutil::writeFile(path, bytes));
        mdlIniIo::LoadIni();
        QCOMPARE(forms::options().Label10->text(), l.fixedDate);
        QCOMPARE(saved(path).size(), 728);
    }

    void sectionTen_data() {
        QTest::addColumn<int>("count");
        // Too few, too many, negative and the largest 16-bit value. None of them may change how
        // many digits are read.
        for (int n : {0, 1, 79, 81, -1, 32767}) QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void sectionTen() {
        QFETCH(int, count);
        Layout l;
        l.sectionTen = count;
        QVERIFY(testutil::writeFile(path, handBuilt(l)));
        platform::ScopedMsgBox box;
        mdlIniIo::LoadIni();
        QCOMPARE(box.calls().size(), size_t(0));
        const Form1& b = forms::board();
        // With a count of 1 or 79, digit 80 would keep its start values if the count were obeyed;
        // digit 79 expects 3 and 4, which are easy to tell from zeros.
        for (int i : {1, 79, 80}) {
            QCOMPARE(b.Degit[i]->Shift(), i % 4);
            QCOMPARE(b.Degit[i]->FillZero(), i % 5);
        }
        // Written back as 80.
        QCOMPARE(saved(path), handBuilt());
    }

    // A value its control refuses stops the load there with the box; what came before it
    // stays applied, nothing after it is, and the windows keep their places.
    void refusedValue_data() {
        QTest::addColumn<int>("combo");
        QTest::addColumn<int>("scroll");
        QTest::addColumn<QString>("named");
        // 80 is refused here although Combo4(4) takes 149 in the same file: each list is checked
        // against its own length.
        QTest::newRow("list index beyond the list") << 80 << 1500 << "Combo4(1).ListIndex = 80";
        QTest::newRow("list index below -1") << -2 << 1500 << "Combo4(1).ListIndex = -2";
        QTest::newRow("scroll value below its range") << 20 << 0 << "HScroll1(0).Value = 0";
        // The upper limit belongs to this bar alone, since the base file gives the second one 2500
        // and loads without a box.
        QTest::newRow("scroll value above its range") << 20 << 2001 << "HScroll1(0).Value = 2001";
    }
    void refusedValue() {
        QFETCH(int, combo);
        QFETCH(int, scroll);
        QFETCH(QString, named);
        Layout l;
        l.combo4_1 = combo;
        l.scroll0 = scroll;
        QVERIFY(testutil::writeFile(path, handBuilt(l)));
        frmCtl& c = forms::console();
        Form1& b = forms::board();
        // Places that differ from the ones in the file, so a position applied despite the refusal
        // would show.
        c.move(222, 111);
        b.move(5, 6);

        platform::ScopedMsgBox box;
        mdlIniIo::LoadIni();
        QCOMPARE(box.calls().size(), size_t(1));
        // The box has a fixed frame: the error code first, then the reason naming the control and
        // the value, and the module last. The text in between may grow, as it does for the backup
        // notice.
        const QString text = box.calls()[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("エラー Code:380\r\n内容:")), qPrintable(text));
        QVERIFY2(text.contains(named), qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral("\r\nモジュール:mdlIniIo.LoadIni()")));
        QCOMPARE(box.calls()[0].buttons, platform::MsgButtons::Ok);

        QCOMPARE(c.pos(), QPoint(222, 111));
        QCOMPARE(b.pos(), QPoint(5, 6));
        // 1 is the bar's start value. In the list rows the load stopped before reaching the bar,
        // and in the scroll rows the bar refused its value.
        QCOMPARE(c.HScroll1[0]->value(), 1);
        // The digits stand at the end of the file and still have their values here, so the order
        // of applying is not the order of the fields.
        QCOMPARE(b.Degit[1]->Shift(), 1);  // applied before the dialog
        frmOption& o = forms::options();
        QCOMPARE(o.Combo4[0]->currentIndex(), 10);  // before the refused field
        // 20 is the layout's default, so any other value marks a row where the list is the one
        // that refuses. Combo3 comes after Combo4(1) but before the scroll bars, hence -1 in one
        // case and 4 in the other.
        const bool comboRefused = combo != 20;
        QCOMPARE(o.Combo3->currentIndex(), comboRefused ? -1 : 4);  // after it
        QVERIFY(b.lblSeiriNum[1]->isVisibleTo(&b));                 // never applied
    }

    // A stored plug-in that is not there or not a plug-in: empty lists, no box.
    void pluginGone_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << "gone.4SP" << QByteArray();
        QTest::newRow("not a plug-in") << "text.4SP" << QByteArray("just some text\r\n");
    }
    void pluginGone() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        const QString plugin = dir.filePath(file);
        // Empty content stands for the row where the plug-in file must not exist at all.
        if (!content.isEmpty()) QVERIFY(testutil::writeFile(plugin, content));
        Layout l;
        l.plugin = plugin;
        QVERIFY(testutil::writeFile(path, handBuilt(l)));
        platform::ScopedMsgBox box;
        mdlIniIo::LoadIni();
        QCOMPARE(box.calls().size(), size_t(0));
        frmOption& o = forms::options();
        // The path stays in its box even though nothing could be read from it, so the next save
        // does not drop the user's setting.
        QCOMPARE(o.txtSeiriPlgDir->text(), plugin);
        QCOMPARE(o.List1->count(), 0);
        QCOMPARE(forms::console().Combo1->count(), 0);
        QCOMPARE(forms::board().pos(), QPoint(30, 40));  // the load went on to the end
    }

    // A file cut anywhere: the fields before the cut, zero and empty after it, no crash.
    void shortFile() {
        Layout l;
        l.fixedDate = QStringLiteral("2010/03/05");
        const QByteArray full = handBuilt(l);
        const IniRecord whole = mdlIniIo::fromBytes(full);
        QCOMPARE(whole.FixedDate, l.fixedDate);
        // Tries each length from 0 up to one byte short of the whole, so cuts in the middle of a
        // number or a count are covered too.
        for (qsizetype n = 0; n < full.size(); ++n) {
            const IniRecord r = mdlIniIo::fromBytes(full.left(n));
            // The last digit's six bytes are Shift, ZeroMode and FillZero, so ZeroMode starts 4
            // bytes before the end. In the whole file it is 81 % 4 = 1, which makes a 0 here mean
            // that it was cut off.
            if (n <= full.size() - 4) QCOMPARE(r.Degit[80].ZeroMode, int16_t(0));
            // The colour occupies bytes 6 to 9: complete from 10 bytes on, absent up to 6. The
            // lengths between hold part of it and are not checked.
            if (n >= 10) QCOMPARE(r.LabelColor[0], 0x010203);
            if (n <= 6) QCOMPARE(r.LabelColor[0], 0);
            // The date's count sits at 136; its ten bytes follow.
            if (n >= 138)
                QCOMPARE(r.FixedDate, l.fixedDate.left(int(std::min<qsizetype>(n - 138, 10))));
            else
                QVERIFY(r.FixedDate.isEmpty());
        }
        // Loaded, the zero where the scroll speed should be is refused like any bad value.
        QVERIFY(testutil::writeFile(path, full.left(100)));
        // 100 bytes end right after field 42, so the scroll speed in field 63 reads as 0, below
        // the bar's lowest value of 1.
        platform::ScopedMsgBox box;
        mdlIniIo::LoadIni();
        QCOMPARE(box.calls().size(), size_t(1));
        QVERIFY(box.calls()[0].text.contains(QStringLiteral("HScroll1(0)")));
    }

    // A failed save is reported and leaves the previous file whole.
    void failedSave_data() {
        QTest::addColumn<bool>("sizeLimit");
        QTest::newRow("text code page 932 cannot hold") << false;
        QTest::newRow("write cut short") << true;
    }
    void failedSave() {
        QFETCH(bool, sizeLimit);
        const QByteArray old = handBuilt();
        QVERIFY(testutil::writeFile(path, old));
        platform::ScopedMsgBox box;
        if (sizeLimit) {
            // 2000 more characters make a file of over 2700 bytes, well past the limit of 1000 set
            // below, so the write breaks off in the middle.
            forms::options().Text2[0]->setText(QString(2000, u'x'));
            // By default this signal ends the process when a write passes the limit. Ignored, the
            // write fails with an error instead, which is what SaveIni() has to report.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit was{};
            getrlimit(RLIMIT_FSIZE, &was);
            rlimit small = was;
            small.rlim_cur = 1000;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
            mdlIniIo::SaveIni();
            // Put back before any check, because the limit holds for the whole process and a
            // failing check would leave the function with it still set.
            setrlimit(RLIMIT_FSIZE, &was);
        } else {
            // The kanji has a code page 932 form but the bus does not, so the text as a whole
            // cannot be encoded.
            forms::options().txtSelectSound[7]->setText(QStringLiteral("/音/🚌.wav"));
            mdlIniIo::SaveIni();
        }
        QCOMPARE(box.calls().size(), size_t(1));
        const QString text = box.calls()[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("エラー Code:")) && text.contains(QStringLiteral("\r\n内容:")),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("モジュール")));
        QCOMPARE(testutil::readFile(path), old);
        // Hidden files are listed as well, so a half-written temporary or a stray .bak would show
        // up beside the settings file.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*in4*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("dor4.in4")});
    }

    // Characters Linux input methods type where Windows has code page 932 bytes for them:
    // written as those bytes, read back as the Windows forms.
    void variantsFolded_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("bytes");
        // The literal is split because a hex escape takes in as many hex digits as follow: without
        // the break, the 2024 would be read as part of \x60. The same goes for the rows ending in
        // b, itself a hex digit.
        QTest::newRow("wave dash U+301C") << QStringLiteral("運賃\u301C2024")
                                          << QByteArray(
                                                 "\x89\x5E\x92\xC0\x81\x60"
                                                 "2024");
        QTest::newRow("minus sign U+2212") << QStringLiteral("bus\u22121")
                                           << QByteArray(
                                                  "bus\x81\x7C"
                                                  "1");
        QTest::newRow("double vertical line U+2016") << QStringLiteral("a\u2016b")
                                                     << QByteArray(
                                                            "a\x81\x61"
                                                            "b");
        QTest::newRow("em dash U+2014") << QStringLiteral("a\u2014b")
                                        << QByteArray(
                                               "a\x81\x5C"
                                               "b");
        // Shares the bytes 81 5C with the em dash row, so after loading the two can no longer be
        // told apart.
        QTest::newRow("horizontal bar U+2015") << QStringLiteral("a\u2015b")
                                               << QByteArray(
                                                      "a\x81\x5C"
                                                      "b");
        QTest::newRow("cent sign U+00A2") << QStringLiteral("\u00A2") << QByteArray("\x81\x91");
        QTest::newRow("pound sign U+00A3") << QStringLiteral("\u00A3") << QByteArray("\x81\x92");
        QTest::newRow("not sign U+00AC") << QStringLiteral("\u00AC") << QByteArray("\x81\xCA");
        QTest::newRow("folder with an accent") << QStringLiteral("/home/jos\u00E9") << QByteArray("/home/jos\x82\x85");
    }
    void variantsFolded() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, bytes);
        if (typed.contains(u'\u00E9')) {
            // é has no code page 932 form: refused when entered, as the next test shows.
            QVERIFY(!cp932::tryEncodeFolded(typed));
            return;
        }
        frmOption& o = forms::options();
        o.Text2[0]->setText(typed);
        platform::ScopedMsgBox box;
        QVERIFY(o.TextsFitFile());
        QVERIFY(mdlIniIo::SaveIni());
        QVERIFY(box.calls().empty());
        const QByteArray file = testutil::readFile(path);
        // The first two bytes of the file are the count for Text2[0], and it counts bytes: 10 for
        // the wave dash row, which has 7 characters.
        QCOMPARE(qFromLittleEndian<quint16>(file.constData()), quint16(bytes.size()));
        QCOMPARE(file.mid(2, bytes.size()), bytes);
        startWindows();
        mdlIniIo::LoadIni();
        // Compared with the folded text, not the typed one: a wave dash typed as U+301C comes back
        // as the full-width tilde U+FF5E.
        QCOMPARE(forms::options().Text2[0]->text(), cp932::foldVariants(typed));
    }

    // A text the file cannot hold is refused on OK: the box names the field by its caption
    // and page, the field is shown and focused, and the dialog stays open.
    void textRefusedOnOk_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("named");
        QTest::newRow("fare folder in Hangul")
            << "Text2(0)" << QStringLiteral("~/\uD55C\uAE00") << 0
            << QStringLiteral("「運賃データと放送用データ」ページの「運賃データ(*.hy3)のあるフォルダー」");
        QTest::newRow("folder with an accent") << "Text2(1)" << QStringLiteral("/home/jos\u00E9/tp") << 0
                                               << QStringLiteral("「放送用データ(*****Tp.csv)のあるフォルダー」");
        QTest::newRow("step sound with an emoji")
            << "txtSelectSound(7)" << QStringLiteral("/音/🚌.wav") << 4
            << QStringLiteral("「サウンド」ページの「送り・戻し時のサウンド　常に右記のサウンドを鳴らす」");
        QTest::newRow("pre-announcement flag 2") << "txtSelectSound(5)" << QStringLiteral("\u00E9.wav") << 4
                                                 << QStringLiteral("「放送前のサウンド　「2」の場合」");
        // Each of these characters can be encoded, but 40000 of them take 80000 bytes, more than
        // the 16-bit count can express. The message therefore has to speak of length, not of
        // characters.
        QTest::newRow("plug-in path too long")
            << "txtSeiriPlgDir" << QString(40000, u'\u3042') << 5
            << QStringLiteral("「整理券プレビュー」ページの「整理券プラグイン」が長すぎて");
    }
    void textRefusedOnOk() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, page);
        QFETCH(QString, named);
        frmOption& o = forms::options();
        QLineEdit* edit = field == "Text2(0)"            ? o.Text2[0]
                          : field == "Text2(1)"          ? o.Text2[1]
                          : field == "txtSelectSound(7)" ? o.txtSelectSound[7]
                          : field == "txtSelectSound(5)" ? o.txtSelectSound[5]
                                                         : o.txtSeiriPlgDir;
        if (edit == o.txtSeiriPlgDir) o.chkUseSeiriPrev->setChecked(true);  // shows the plug-in frame
        o.Option1[page == 0 ? 2 : 0]->setChecked(true);                     // another page in front
        o.show();
        o.activateWindow();
        // Keyboard focus is given to a widget only while its window is active, so the focus check
        // below depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&o));
        edit->setText(text);
        // Guards the test itself: a line edit that cut the text at its default limit would make
        // the too-long row meaningless.
        QCOMPARE(edit->text(), text);  // the whole text, beyond Qt's default 32767
        platform::ScopedMsgBox box;
        // The handler is called directly, and the box it opens is caught by ScopedMsgBox, so the
        // refusal can be checked without a blocking dialog.
        o.Command4_Click();
        QCOMPARE(box.calls().size(), size_t(1));
        QVERIFY2(box.calls()[0].text.contains(named), qPrintable(box.calls()[0].text));
        QVERIFY(o.isVisible());
        QCOMPARE(o.currentPage(), page);
        QVERIFY(edit->isVisibleTo(&o) || !edit->parentWidget()->isVisibleTo(&o));
        QCOMPARE(QApplication::focusWidget(), edit);
        // Mended, OK closes the dialog.
        edit->setText(QStringLiteral("/ok"));
        // Drops the refusal recorded above, so the check after the second OK sees new boxes alone.
        box.clear();
        o.Command4_Click();
        QVERIFY(box.calls().empty());
        QVERIFY(!o.isVisible());
    }

    // Bytes that do not decode (81 FF), or decode to a character that does not encode back,
    // are written back as they were read while the text is unchanged; a change writes anew.
    void undecodableRoundTrip() {
        QByteArray bytes = handBuilt();
        // Replaces the empty first text by one with a count of 2 and the bytes 81 FF, which makes
        // the file 720 bytes long. The length argument is needed because of the zero byte in the
        // count.
        bytes.replace(0, 2, QByteArray("\x02\x00\x81\xFF", 4));
        QVERIFY(testutil::writeFile(path, bytes));
        platform::ScopedMsgBox box;
        mdlIniIo::LoadIni();
        QVERIFY(box.calls().empty());
        frmOption& o = forms::options();
        // The loaded text has no proper encoding, yet OK must not refuse it while the user has
        // left it as it was.
        QVERIFY(o.TextsFitFile());
        QCOMPARE(saved(path), bytes);
        QVERIFY(box.calls().empty());
        o.Text2[0]->setText(QStringLiteral("/新"));
        const QByteArray changed = saved(path);
        // The new text is 3 bytes, / and 90 56, so it takes 5 with its count where the old one
        // took 4. That is why the rest is compared from offset 5 in the new file and from 4 in the
        // old.
        QCOMPARE(changed.mid(0, 5), QByteArray("\x03\x00/\x90\x56", 5));
        QCOMPARE(changed.mid(5), bytes.mid(4));
    }

    // A file that fails to load is kept as .bak before a save can overwrite it; the box says so.
    void failedLoadKeepsBackup() {
        Layout l;
        // Beyond the end of the list for Combo4(1), so the load is refused partway.
        l.combo4_1 = 200;
        const QByteArray bad = handBuilt(l);
        // An earlier backup is in the way on purpose: the new one has to replace it.
        QVERIFY(testutil::writeFile(path + ".bak", "an older copy"));
        QVERIFY(testutil::writeFile(path, bad));
        platform::ScopedMsgBox box;
        mdlIniIo::LoadIni();
        QCOMPARE(box.calls().size(), size_t(1));
        const QString text = box.calls()[0].text;
        QVERIFY2(text.contains(path + ".bak"), qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral("\r\nモジュール:mdlIniIo.LoadIni()")));
        QCOMPARE(testutil::readFile(path + ".bak"), bad);
        // This save overwrites the file that failed to load, with the half-loaded windows as its
        // content. The backup must come through it unchanged.
        QVERIFY(mdlIniIo::SaveIni());
        QVERIFY(testutil::readFile(path) != bad);
        QCOMPARE(testutil::readFile(path + ".bak"), bad);
    }

    // A save that fails at quit names the file and the reason and asks: Yes quits without
    // saving, No goes back to a program that still runs.
    void failedQuitAsks_data() {
        QTest::addColumn<bool>("quit");
        QTest::newRow("yes, quit without saving") << true;
        QTest::newRow("no, back to the program") << false;
    }
    void failedQuitAsks() {
        QFETCH(bool, quit);
        // The folder does not exist, so the save fails whoever runs the test.
        mdlIniIo::ScopedIniFileName blocked(dir.filePath(QStringLiteral("no-such-folder/dor4.in4")));
        bool ended = false;
        mdlMain::ScopedEndProgram end([&] { ended = true; });
        // Two questions come up in one quit. The first, whether to quit at all, is answered Yes
        // here so that the save is tried; the second, after the failure, follows the data row.
        platform::ScopedMsgBox box([&](const platform::MsgBoxCall& c) {
            if (c.text == QStringLiteral("ナナホシを終了しますか？")) return platform::MsgResult::Yes;
            return quit ? platform::MsgResult::Yes : platform::MsgResult::No;
        });
        // The return value means "stay open", so it is false when the program ends.
        QCOMPARE(mdlMain::frmCtl_QueryUnload(), !quit);
        QCOMPARE(box.calls().size(), size_t(2));
        const platform::MsgBoxCall& c = box.calls()[1];
        QCOMPARE(c.buttons, platform::MsgButtons::YesNo);
        QVERIFY2(c.text.contains(dir.filePath(QStringLiteral("no-such-folder/dor4.in4"))), qPrintable(c.text));
        QVERIFY2(c.text.contains(QStringLiteral("内容:")) && c.text.contains(QStringLiteral("保存せずに終了しますか")),
                 qPrintable(c.text));
        QCOMPARE(ended, quit);
        // Going back leaves the sounds and the speech as they were: the next quit works.
        if (!quit) {
            box.clear();
            // Covers the blocked name with one that can be written, as if the cause of the failure
            // had been removed.
            mdlIniIo::ScopedIniFileName fixed(path);
            platform::ScopedMsgBox yes;
            QVERIFY(!mdlMain::frmCtl_QueryUnload());
            // The flag was still false after the No above, so a true here comes from the second
            // quit.
            QVERIFY(ended);
            QVERIFY(QFileInfo(path).isFile());
        }
    }

    // A writable file in a folder the user cannot write: saved in place.
    void savedInPlaceWhereTheFolderIsClosed() {
        // Permission bits do not hold back root, so the closed folder means something only for an
        // ordinary user.
        TESTUTIL_RUN_UNPRIVILEGED();
        QTemporaryDir closed;
        const QString file = closed.filePath(QStringLiteral("dor4.in4"));
        // Writing over a longer file without cutting it would leave x bytes behind the settings;
        // the size check below catches that.
        QVERIFY(testutil::writeFile(file, QByteArray(5000, 'x')));  // longer than what is saved
        // Without write permission on the folder no temporary can be created or renamed there,
        // which leaves writing into the existing file as the way to save.
        QVERIFY(QFile::setPermissions(closed.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        mdlIniIo::ScopedIniFileName name(file);
        forms::options().Text2[0]->setText(QStringLiteral("/置き場"));
        platform::ScopedMsgBox box;
        const bool ok = mdlIniIo::SaveIni();
        // Opened again before the checks, so that the temporary folder can be deleted even if one
        // of them fails.
        QFile::setPermissions(closed.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(ok);
        QVERIFY(box.calls().empty());
        const QByteArray written = testutil::readFile(file);
        // 728 is the base size plus the ten characters of today's date, which new windows show.
        QCOMPARE(written.size(), 728 + 7);  // "/置き場" is 7 bytes in code page 932
        QCOMPARE(written.mid(0, 9), QByteArray("\x07\x00/\x92\x75\x82\xAB\x8F\xEA", 9));
        QCOMPARE(QDir(closed.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("dor4.in4")});
    }

    // Temporaries of a save that was killed before its rename are removed at the next start;
    // a fresh one (another program saving now) and other names stay.
    void staleTemporariesRemoved() {
        const QString stale = path + QStringLiteral(".aB3xY9");
        const QString fresh = path + QStringLiteral(".Qw12Er");
        // Names of six characters that no save makes: the user's own copies.
        const QStringList others = {path + QStringLiteral(".keep.me"), path + QStringLiteral(".old-01"),
                                    path + QStringLiteral(".控え１２３４")};
        for (const QString& f : QStringList{stale, fresh} + others) QVERIFY(testutil::writeFile(f, "half"));
        // The other names are made an hour old as well, so it is their spelling and not their age
        // that has to keep them.
        for (const QString& f : QStringList{stale} + others) {
            QFile h(f);
            QVERIFY(h.open(QIODevice::ReadWrite));
            QVERIFY(h.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        // There is no settings file at this point, so the old temporary has to go even when there
        // is nothing to load.
        mdlIniIo::LoadIni();
        QVERIFY(!QFileInfo::exists(stale));
        QVERIFY(QFileInfo::exists(fresh));
        for (const QString& other : others) {
            QVERIFY2(QFileInfo::exists(other), qPrintable(other));
            // Removed by hand, because init() clears just the settings file and its .bak.
            QFile::remove(other);
        }
        QFile::remove(fresh);
    }

    // SIGTERM (a logout, a kill) saves as a Yes to the quit question does, without a box,
    // and ends the program.
    void sigtermSaves() {
        bool ended = false;
        mdlMain::ScopedEndProgram end([&] { ended = true; });
        // Without these handlers the signal raised below would end the test program itself.
        mdlMain::installEndHandlers();
        forms::options().Text2[1]->setText(QStringLiteral("/終了時"));
        platform::ScopedMsgBox box;
        QCOMPARE(::raise(SIGTERM), 0);
        // Runs the event loop while it waits, so the save and the end may happen after the signal
        // handler has returned.
        QTRY_VERIFY(ended);
        QVERIFY(box.calls().empty());
        const QByteArray file = testutil::readFile(path);
        // An empty first text, then a count of 7 for / and three kanji. Ten bytes take in six of
        // those seven and stop in the middle of the last kanji.
        QCOMPARE(file.mid(0, 10), QByteArray("\x00\x00\x07\x00/\x8F\x49\x97\xB9\x8E", 10));
    }

    // Positions at the limits of a 32-bit value: no overflow, and both windows start on a
    // screen; saved again, they hold where they came to.
    void positionsAtTheLimits_data() {
        QTest::addColumn<int>("value");
        QTest::newRow("largest") << int(INT32_MAX);
        QTest::newRow("smallest") << int(INT32_MIN);
    }
    void positionsAtTheLimits() {
        QFETCH(int, value);
        Layout l;
        // All four coordinates go to the limit together, so both windows are tested in both
        // directions.
        l.ctlLeft = l.ctlTop = l.boardLeft = l.boardTop = value;
        QVERIFY(testutil::writeFile(path, handBuilt(l)));
        platform::ScopedMsgBox box;
        mdlIniIo::LoadIni();
        QVERIFY(box.calls().empty());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // It is enough that part of the window is on the screen; the exact place is left open.
        QVERIFY(screen.intersects(forms::board().frameGeometry()));
        QVERIFY(screen.intersects(forms::console().geometry()));
        QVERIFY(mdlIniIo::SaveIni());
        // The stored value follows from where the window is now, so the limit value from the old
        // file is gone after one save.
        QCOMPARE(mdlIniIo::Ini.BoardLeft, twips::fromPx(forms::board().x()));
        QCOMPARE(mdlIniIo::Ini.CtlTop, twips::fromPx(forms::console().geometry().y()));
    }

    // Quitting where the file cannot be written: the box, and the program ends all the same.
    void quitIntoProtectedFolder() {
        if (!QFileInfo(QStringLiteral("/proc/self")).exists()) QSKIP("no /proc to stand for a protected folder");
        // New files cannot be created in /proc even by root, so the save fails for any user.
        mdlIniIo::ScopedIniFileName protectedName(QStringLiteral("/proc/dor4.in4"));
        bool ended = false;
        mdlMain::ScopedEndProgram end([&] { ended = true; });
        // No answers are given here: the box replies by itself, and the checks below rely on that
        // reply letting the quit go through.
        platform::ScopedMsgBox box;
        QVERIFY(!mdlMain::frmCtl_QueryUnload());
        QCOMPARE(box.calls().size(), size_t(2));
        QCOMPARE(box.calls()[0].text, QStringLiteral("ナナホシを終了しますか？"));
        QVERIFY(box.calls()[1].text.startsWith(QStringLiteral("エラー Code:")));
        QVERIFY(ended);
    }

    void quitAnswered_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void quitAnswered() {
        QFETCH(bool, yes);
        bool ended = false;
        mdlMain::ScopedEndProgram end([&] { ended = true; });
        platform::ScopedMsgBox box(
            [&](const platform::MsgBoxCall&) { return yes ? platform::MsgResult::Yes : platform::MsgResult::No; });
        // As in a VB query-unload handler, true cancels the quit, so No gives true and Yes gives
        // false.
        QCOMPARE(mdlMain::frmCtl_QueryUnload(), !yes);
        QCOMPARE(box.calls().size(), size_t(1));
        const platform::MsgBoxCall& q = box.calls()[0];
        QCOMPARE(q.title, QStringLiteral("ナナホシの終了確認"));
        QCOMPARE(q.icon, platform::MsgIcon::Question);
        QCOMPARE(q.buttons, platform::MsgButtons::YesNo);
        QCOMPARE(ended, yes);
        // init() removed the file, so if it exists now this quit wrote it; after a No nothing may
        // have been saved.
        QCOMPARE(QFileInfo(path).exists(), yes);
        if (yes) QCOMPARE(QFileInfo(path).size(), 728);  // every text empty but today's date
    }
};

// The windows are widgets and need a full QApplication, so this test cannot use the GUI-less main.
QTEST_MAIN(TstIni)
#include "tst_ini.moc"
