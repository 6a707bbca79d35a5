// The console's own functions: load, backlight, scroll bars, preview toggle and copy,
// settings and version buttons, and its part of the settings record.
#include <QAction>
#include <QDir>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

#include "cyclefixture.h"
#include "tpcsvbuilder.h"
#include "options/mdlIniIo.h"
#include "platform/twips.h"
#include "platform/window.h"
#include "reslib/dialogs.h"

using cycle::Fixture;

namespace {

// The pictures made here are one flat colour, so a single sampled pixel tells which of them the
// board shows.
QImage solid(QRgb c) {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// A GIF of one colour (Qt reads GIF but does not write it). The picture data restarts
// the code table every two pixels, so every code stays three bits wide.
QByteArray solidGif(int w, int h, QRgb c) {
    QByteArray out("GIF89a");
    // GIF stores its numbers low byte first: a width of 40 goes out as 0x28 0x00.
    auto put16 = [&](int v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    put16(w);
    put16(h);
    // The top bit of 0x80 announces the global table, and size bits of 0 mean 2^(0+1) = 2 entries.
    // The two zero bytes are the background index and the aspect ratio.
    out.append(char(0x80)).append('\0').append('\0');  // global table of two colours
    // Entry 0 is the wanted colour. Entry 1 is black filler, because the table must hold both
    // entries even though the picture uses only index 0.
    out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c))).append(3, '\0');
    out.append(',');
    put16(0);
    put16(0);
    put16(w);
    put16(h);
    // With a minimum code size of 2, codes 0 to 3 are colours, 4 is clear, 5 is end, and codes
    // start at three bits.
    out.append('\0').append(char(2));  // no local table; LZW minimum code size 2
    QByteArray data;
    uint32_t bits = 0;
    int count = 0;
    // Packs three-bit codes from the low end of each byte. Codes 4, 0, 0 make nine bits: byte 0x04
    // goes out and one bit is left, so the next 4 is shifted by one.
    auto code = [&](uint32_t v) {
        bits |= v << count;
        count += 3;
        while (count >= 8) {
            data.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    for (int i = 0; i < w * h; ++i) {
        // After a clear the first pixel adds no table entry and the second adds entry 6. A longer
        // run would fill entry 7 and make the decoder read four-bit codes.
        if (i % 2 == 0) code(4);  // clear
        code(0);
    }
    code(5);  // end
    // Flushes the bits that did not fill a byte. For 40 x 30 there are 1200 pixels, 600 clears and
    // one end code: 5403 bits, so 675 whole bytes and three bits over.
    if (count > 0) data.append(char(bits & 0xFF));
    // Picture data travels in blocks led by a one-byte length, so a block holds at most 255 bytes.
    // The 676 bytes of a 40 x 30 picture become blocks of 255, 255 and 166.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out.append(char(block.size())).append(block);
    }
    // A block of length zero closes the picture data, and the semicolon closes the file.
    out.append('\0').append(';');
    return out;
}

QColor labelColor(int i) { return Fixture::board().lblSeiriNum[i]->palette().color(QPalette::WindowText); }

// Drags a scroll bar's thumb to the left end of its groove.
void dragThumbLeft(QScrollBar* bar) {
    // The option is filled by hand because QScrollBar's own initStyleOption is protected. It has
    // to match the bar's state, or the thumb rectangle would be computed for another position and
    // the press would miss it.
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    // With inverted appearance the minimum lies at the right, so leaving this out would look for
    // the thumb at the wrong end.
    opt.upsideDown = bar->invertedAppearance();
    opt.pageStep = bar->pageStep();
    opt.singleStep = bar->singleStep();
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
    QTest::mousePress(bar, Qt::LeftButton, {}, thumb.center());
    // An x of -200 is well past the groove, so the value stops at the end of the range. The y
    // stays level with the thumb.
    QTest::mouseMove(bar, QPoint(-200, thumb.center().y()));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(-200, thumb.center().y()));
}

}  // namespace

// One fixture serves all the tests. Qt Test calls init before each test function, and again for
// each data row, so every case starts from a fresh f.open(); the forms are destroyed once, after
// the last test.
class TstCycleConsole : public QObject {
    Q_OBJECT

    Fixture f;

private slots:
    void init() { f.open(); }
    void cleanupTestCase() { forms::destroyAll(); }

    void load() {
        QCOMPARE(f.board().windowTitle(), QStringLiteral("ナナホシ - 型番:") + appinfo::modelName());
        const QRegion shape = window::roundRectRegion(2, 2, 28, 25, 2, 2);
        for (QPushButton* b : f.ctl().CommandButton1) QCOMPARE(b->mask(), shape);
        // The voice engine comes up once the console has been drawn.
        QTRY_COMPARE(f.ctl().grpM_Tape->title(), QStringLiteral("音合使用可"));
        QVERIFY(f.ctl().grpM_Tape->isEnabled());
    }

    // 送り and 戻し name the line each would speak, moved at every press; where a control
    // cannot be used its tooltip (or its group's) says why.
    void tooltips() {
        frmCtl& c = f.ctl();
        QTRY_VERIFY(c.voiceStarted());
        const QString noRoute = QStringLiteral("系統を設定すると使えます");
        // The casts give the list one common element type; the controls are of different widget
        // classes.
        for (QWidget* w : {(QWidget*)c.Command2[1], (QWidget*)c.Check1, (QWidget*)c.grpM_Tape})
            QCOMPARE(w->toolTip(), noRoute);

        // Both files must be in place before setRoute, which is when they are looked up. The
        // second announcement carries step flag 1, which is why its tooltip adds that the data
        // moves too.
        f.writeRoute(1, hy3::route(4));
        QVERIFY(testutil::writeFile(
            f.dir.filePath("1tp.csv"),
            tpcsv::file({{"ご乗車ありがとうございます。"}, {"次は、停留所2です。", 1}, {"お降りの方は…"}})));
        Fixture::setRoute("1", "1");
        QCOMPARE(c.grpM_Tape->toolTip(), QString());
        QCOMPARE(c.Command2[1]->toolTip(), QString());
        // A lambda, so the tooltips are read anew at each comparison and both are checked as a
        // pair.
        auto tips = [&] { return std::pair{c.cmdTapeNext->toolTip(), c.cmdTapeBack->toolTip()}; };
        QCOMPARE(tips(), std::pair(QStringLiteral("次に放送: 1行目「ご乗車ありがとうございます。」"),
                                   QStringLiteral("これより前の放送はありません")));
        Fixture::click(c.cmdTapeNext);
        QCOMPARE(tips(), std::pair(QStringLiteral("次に放送: 2行目「次は、停留所2です。」（データも送ります）"),
                                   QStringLiteral("これより前の放送はありません")));
        Fixture::click(c.cmdTapeNext);
        QCOMPARE(tips(), std::pair(QStringLiteral("次に放送: 3行目「お降りの方は…」"),
                                   QStringLiteral("戻して放送: 1行目「ご乗車ありがとうございます。」")));
        // The key list says the same, for an operator who does not hover.
        f.msg.clear();
        c.MnuCtlKeys->trigger();
        QCOMPARE(f.msg.calls().size(), size_t(1));
        // Only the end of the text is compared, because the key list itself comes before these two
        // lines.
        QVERIFY2(
            f.msg.calls()[0].text.endsWith(QStringLiteral("\r\n\r\n送り：次に放送: 3行目「お降りの方は…」\r\n"
                                                          "戻し：戻して放送: 1行目「ご乗車ありがとうございます。」")),
            qPrintable(f.msg.calls()[0].text));
        Fixture::click(c.cmdTapeNext);
        QCOMPARE(tips().first, QStringLiteral("最後の放送まで進みました（全 3 行）"));
        // The operator's key does what the button does, tooltip included.
        QTest::keyClick(&c, Qt::Key_Backspace);
        QCOMPARE(tips().first, QStringLiteral("次に放送: 3行目「お降りの方は…」"));

        const QString erased = QStringLiteral("表示消去中は使えません（表示消去をもう一度押すと戻ります）");
        Fixture::click(c.Check1);
        for (QWidget* w : {(QWidget*)c.Command2[0], (QWidget*)c.Frame1[0], (QWidget*)c.Frame6, (QWidget*)c.grpM_Tape})
            QCOMPARE(w->toolTip(), erased);
        // The second click ends the erased state; the tooltips must be empty again, not merely
        // different.
        Fixture::click(c.Check1);
        QCOMPARE(c.Command2[0]->toolTip(), QString());
        QCOMPARE(c.grpM_Tape->toolTip(), QString());

        // A route without an announcement file says which file is missing.
        f.writeRoute(2, hy3::route(3));
        Fixture::setRoute("2", "1");
        QCOMPARE(c.grpM_Tape->toolTip(), QStringLiteral("この系統の放送データ（2tp.csv）がありません"));
    }

    // The backlight: built-in panels unless per-state user panels are chosen; a missing
    // user file is silent, a file that is no picture says so; the labels take the
    // state's colour in every case.
    void backlight_data() {
        QTest::addColumn<bool>("perState");
        QTest::addColumn<QString>("file");     // "" none, "missing", "text", "gif", "bmp"
        QTest::addColumn<int>("error");        // 0: no box
        QTest::addColumn<QString>("picture");  // "kept", "built-in", "user"
        QTest::newRow("per-state off, user file ignored") << false << "gif" << 0 << "built-in";
        QTest::newRow("missing user file") << true << "missing" << 0 << "kept";
        QTest::newRow("empty user path") << true << "" << 0 << "kept";
        QTest::newRow("no picture") << true << "text" << 481 << "kept";
        QTest::newRow("GIF panel") << true << "gif" << 0 << "user";
        // The file holds BMP data under a .jpg name, so this row passes only if the content and
        // not the extension decides the format.
        QTest::newRow("bitmap named .jpg") << true << "bmp" << 0 << "user";
    }
    void backlight() {
        QFETCH(bool, perState);
        QFETCH(QString, file);
        QFETCH(int, error);
        QFETCH(QString, picture);
        frmOption& o = f.opt();
        Form1& b = f.board();
        // Each source has its own colour: blue for the user file, red for the built-in panel,
        // green for the picture already on the board.
        const QImage user = solid(qRgb(0, 0, 255));
        QString path;
        if (file == "missing") path = f.dir.filePath("gone.gif");
        if (file == "text") {
            path = f.dir.filePath("panel.gif");
            QVERIFY(testutil::writeFile(path, "this is no picture"));
        }
        if (file == "gif") {
            path = f.dir.filePath("panel.gif");
            QVERIFY(testutil::writeFile(path, solidGif(40, 30, user.pixel(0, 0))));
        }
        if (file == "bmp") {
            path = f.dir.filePath("panel.jpg");
            // The explicit format overrides the one Qt would take from the .jpg extension.
            QVERIFY(user.save(path, "BMP"));
        }
        (perState ? o.Option3[1] : o.Option3[0])->setChecked(true);
        o.Option3[2]->setChecked(true);  // ON1: user panel
        o.txtSelectPanel[1]->setText(path);
        // Green sits in the middle byte, so the value means the same whether red or blue comes
        // first.
        o.Command5[1]->setBackColor(0x00FF00);
        b.imgRes[1] = solid(qRgb(255, 0, 0));
        b.setPicture(solid(qRgb(0, 255, 0)));
        // Reset after the setup, so that the message checks below concern the click alone.
        f.reset();

        QTest::mouseClick(f.ctl().Option4[1], Qt::LeftButton);
        QVERIFY(f.ctl().Option4[1]->isChecked());
        if (error == 0) {
            QVERIFY(f.msg.calls().empty());
        } else {
            QCOMPARE(f.msg.calls().size(), size_t(1));
            const platform::MsgBoxCall& box = f.msg.calls()[0];
            QCOMPARE(box.title, QStringLiteral("エラー"));
            QCOMPARE(box.icon, platform::MsgIcon::Critical);
            QCOMPARE(box.buttons, platform::MsgButtons::Ok);
            QCOMPARE(box.text, QStringLiteral("エラーです。\r\n\r\nエラーコード：481"
                                              "　指定した画像の内容が不正です。この部分では扱えません。"));
        }
        const QRgb at = b.picture().pixel(5, 5);
        if (picture == "kept") QCOMPARE(at, qRgb(0, 255, 0));
        if (picture == "built-in") QCOMPARE(at, qRgb(255, 0, 0));
        if (picture == "user") QCOMPARE(at, qRgb(0, 0, 255));
        // Labels 1 and 80 are the two ends of the numbered elements; both must take the colour
        // even where the picture was kept or refused.
        for (int i : {1, 80}) QCOMPARE(labelColor(i), QColor(0, 255, 0));
    }

    void fileExists_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("file") << "a.bmp" << true;
        QTest::newRow("folder") << "sub" << false;
        QTest::newRow("missing") << "b.bmp" << false;
        // The file is a.bmp, so this row also requires the match to ignore case.
        QTest::newRow("wildcard") << "*.BMP" << true;
        QTest::newRow("wildcard, no match") << "*.gif" << false;
    }
    void fileExists() {
        QFETCH(QString, name);
        QFETCH(bool, found);
        QTemporaryDir dir;
        QVERIFY(testutil::writeFile(dir.filePath("a.bmp"), "x"));
        QVERIFY(QDir(dir.path()).mkpath("sub"));
        // An empty name is passed on as an empty string; dir.filePath would turn it into the path
        // of the folder itself and test another case.
        QCOMPARE(frmCtl::FileExists(name.isEmpty() ? QString() : dir.filePath(name)), found);
    }

    void previewToggle() {
        frmCtl& c = f.ctl();
        struct State {
            int twips;
            const char* caption;
            QString tip;
        };
        const State open{frmCtl::kWidthOpen, "<<", QStringLiteral("整理券プレビューを隠します")};
        const State closed{frmCtl::kWidthClosed, ">>", QStringLiteral("整理券プレビューを開きます")};
        // The first click must open and the second close, so the test relies on the console
        // starting with the preview closed.
        for (const State& s : {open, closed}) {
            QTest::mouseClick(c.Check4, Qt::LeftButton);
            QCOMPARE(c.widthTwips(), s.twips);
            // The stored width counts the border on both sides, whereas width() is the inner width
            // in pixels.
            QCOMPARE(c.width(), twips::px(s.twips - 2 * frmCtl::kBorderTwips));
            QCOMPARE(c.Check4->text(), QString::fromLatin1(s.caption));
            QCOMPARE(c.Check4->toolTip(), s.tip);
        }
    }

    // Both bars dragged fully left: their largest values, shown and passed on.
    void scrollBars() {
        frmCtl& c = f.ctl();
        dragThumbLeft(c.HScroll1[0]);
        QCOMPARE(c.HScroll1[0]->value(), 2000);
        QCOMPARE(c.Label1[0]->text(), QStringLiteral("2000"));
        QCOMPARE(f.board().ChimeiCtl->Speed(), int16_t(2000));
        dragThumbLeft(c.HScroll1[1]);
        QCOMPARE(c.Label1[1]->text(), QStringLiteral("3000"));
        QCOMPARE(f.board().ChimeiCtl->ScrollStartWait(), 3000);
        // Checked again to show that moving the second bar leaves the speed alone.
        QCOMPARE(f.board().ChimeiCtl->Speed(), int16_t(2000));
    }

    // A right press on the preview pops up the menu; its entry copies the picture.
    void copyPreview() {
        f.writeRoute(1, hy3::route(3));
        f.opt().chkUseSeiriPrev->setChecked(true);
        QTest::mouseClick(f.ctl().Check4, Qt::LeftButton);
        Fixture::setRoute("1", "1");
        PictureBox* pic = f.ctl().picSeirikenPrev;
        // A marked pixel written straight into the picture shows that the copy is taken from this
        // image and not from a new drawing.
        pic->image().setPixel(3, 4, qRgb(10, 20, 30));
        // Old text on the clipboard lets the last check prove that the copy replaced the whole
        // content.
        QApplication::clipboard()->setText(QStringLiteral("old"));

        QTest::mousePress(pic, Qt::RightButton, {}, QPoint(10, 10));
        QMenu* menu = f.ctl().MnuHide;
        // The menu needs to be visible before its entry can be clicked, so this waits for it.
        QTRY_VERIFY(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(f.ctl().MnuHideCopy).center());
        const QImage copied = QApplication::clipboard()->image();
        QCOMPARE(copied.size(), pic->size());
        QCOMPARE(copied.pixel(3, 4), qRgb(10, 20, 30));
        QCOMPARE(copied.pixel(20, 20), qRgb(0, 0, 0));
        QVERIFY(QApplication::clipboard()->text().isEmpty());
    }

    // The options dialog runs modally with the board and the console locked; afterwards
    // the stop name comes back.
    void settingsButton() {
        f.writeRoute(1, hy3::route(3));
        Fixture::setRoute("1", "1");
        // Blanks the stop name first; otherwise the final check would pass even if nothing were
        // drawn again.
        f.board().ChimeiCtl->SetChimei(QString());
        QStringList during;
        // Must be queued before the click, which does not return while the dialog is open. The
        // timer fires in the dialog's own event loop, notes the state and closes the dialog;
        // without it the test would hang.
        QTimer::singleShot(0, [&] {
            during << QString(f.opt().isVisible() ? "open" : "closed")
                   << QString(f.board().isEnabled() ? "board on" : "board off")
                   << QString(f.ctl().isEnabled() ? "console on" : "console off");
            QTest::mouseClick(f.opt().Command4, Qt::LeftButton);
        });
        Fixture::click(f.ctl().Command4);
        QCOMPARE(during, (QStringList{"open", "board off", "console off"}));
        QVERIFY(!f.opt().isVisible());
        QVERIFY(f.board().isEnabled() && f.ctl().isEnabled());
        // The stop name is drawn again: its dots are back in the name picture.
        QVERIFY(Fixture::stopNameLit());
    }

    void versionButton() {
        f.now = QDateTime(QDate(2031, 1, 2), QTime(3, 4, 5));
        bool boardEnabled = true;
        // Stands in for the version dialog and returns at once, noting whether the board was
        // enabled at that moment. The flag starts as true, so the later check also fails if the
        // dialog was never called.
        reslib::ScopedDlg110 dlg([&](reslib::Dlg110Call&) {
            boardEnabled = f.board().isEnabled();
            return 1;
        });
        Fixture::click(f.ctl().Command8);
        QCOMPARE(dlg.calls().size(), size_t(1));
        const reslib::Dlg110Call& call = dlg.calls()[0];
        QCOMPARE(call.owner, &f.ctl());
        QCOMPARE(call.kind, 1);
        const QString version = QStringLiteral("%1.%2.%3")
                                    .arg(appinfo::versionMajor())
                                    .arg(appinfo::versionMinor())
                                    .arg(appinfo::versionPatch());
        // The last empty string means that the text ends with a line break.
        QCOMPARE(call.text.split(QStringLiteral("\r\n")),
                 (QStringList{"型番：" + appinfo::modelName(), "バージョン：" + version, "", "ナナホシDor4", "(C) 2031",
                              "", "設定ファイル：" + QDir::toNativeSeparators(mdlIniIo::iniFileName()), ""}));
        QVERIFY(!call.text.contains(QRegularExpression("[^\r]\n")));
        QVERIFY(!boardEnabled);
        QVERIFY(f.board().isEnabled());
    }

    // The console's part of the settings record, both ways.
    void settingsRecord() {
        frmCtl& c = f.ctl();
        // Far enough from the right edge that opening the preview does not move it.
        c.setGeometry(QRect(QPoint(120, 200), c.size()));
        c.HScroll1[0]->setValue(500);
        c.HScroll1[1]->setValue(1200);
        QTest::mouseClick(c.Check4, Qt::LeftButton);
        QTest::mouseClick(c.Check2, Qt::LeftButton);
        Fixture::swapPanel(1);
        c.GetCtrlDataInfo();
        // A reference to the shared record: GetCtrlDataInfo has just filled it, and the values
        // assigned below are what SetCtrlDataInfo reads.
        IniRecord& r = mdlIniIo::Ini;
        // Positions are stored in twips, 15 to the pixel here: 120 x 15 = 1800 and 200 x 15 =
        // 3000.
        QCOMPARE(r.CtlLeft, 1800);
        QCOMPARE(r.CtlTop, 3000);
        QCOMPARE(r.Scroll[0], 500);
        QCOMPARE(r.Scroll[1], 1200);
        QCOMPARE(r.EntryMode, int16_t(1));
        QCOMPARE(r.PreviewOpen, int16_t(1));
        QCOMPARE(r.LateNight, int16_t(1));

        // Every field gets a value different from the current one, so a field that is not applied
        // shows up in the checks below.
        r.CtlLeft = 1500;
        r.CtlTop = 750;
        r.Scroll[0] = 7;
        r.Scroll[1] = 0;
        r.EntryMode = 0;
        r.PreviewOpen = 0;
        r.LateNight = 0;
        c.SetCtrlDataInfo();
        // 1500 / 15 = 100 and 750 / 15 = 50 pixels.
        QCOMPARE(c.geometry().topLeft(), QPoint(100, 50));
        QCOMPARE(c.Label1[0]->text(), QStringLiteral("7"));
        QCOMPARE(f.board().ChimeiCtl->Speed(), int16_t(7));
        QCOMPARE(c.Label1[1]->text(), QStringLiteral("0"));
        QCOMPARE(f.board().ChimeiCtl->ScrollStartWait(), 0);
        QCOMPARE(c.widthTwips(), int(frmCtl::kWidthClosed));
        QVERIFY(!c.Check2->isChecked());
        QCOMPARE(c.EntryMode, int16_t(0));
        // The two entry panels share this spot, and no child control covers it, so childAt returns
        // whichever panel is on top. Mode 0 must have brought Frame1[1] back to the front.
        QCOMPARE(c.childAt(c.Frame1[1]->geometry().topLeft() + QPoint(8, 40)), c.Frame1[1]);
    }
};

// Supplies main with a QApplication. The moc include after it is needed because the Q_OBJECT class
// is declared in a .cpp file.
QTEST_MAIN(TstCycleConsole)
#include "tst_cycle_console.moc"
