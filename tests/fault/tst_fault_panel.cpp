// Panel pictures that are broken: cut short or empty. Switching the backlight to such a
// panel says so in error box 481 and keeps the picture the board had.
#include <QBuffer>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "board/Form1.h"
#include "board/forms.h"
#include "console/frmCtl.h"
#include "options/frmOption.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "sound/SpeechEngine.h"
#include "quietwindows.h"
#include "testutil.h"

namespace {

// A 120 by 80 picture with a different colour in nearly every place. Red reaches 238 and green
// 237; the blue product goes up to 9401, so it is masked to stay within 255.
QByteArray encoded(const char* format) {
    QImage img(120, 80, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(2 * x, 3 * y, (x * y) & 255));
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    img.save(&b, format, 90);
    return b.data();
}

// Compared whole, line ends included.
const QString kBox481 = QStringLiteral(
    "エラーです。\r\n\r\nエラーコード：481"
    "　指定した画像の内容が不正です。この部分では扱えません。");

}  // namespace

// The forms are shared by all cases, so each case sets the options it depends on before it
// switches the backlight. That click is the step that loads the panel.
class TstFaultPanel : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QuietWindows windows_;

private slots:
    void initTestCase() { windows_.open(); }
    void cleanupTestCase() { windows_.close(); }

    // The broken files are cut from pictures encoded here, so each one is good up to the cut.
    void brokenPicture_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray jpeg = encoded("JPEG");
        const QByteArray bmp = encoded("BMP");
        QTest::newRow("JPEG cut in half") << "panel.jpg" << jpeg.left(jpeg.size() / 2);
        // Only the two bytes FF D9 are gone. All the picture data is there, and the file must
        // still be refused.
        QTest::newRow("JPEG cut before its end marker") << "panel.jpg" << jpeg.left(jpeg.size() - 2);
        QTest::newRow("JPEG header only") << "panel.jpg" << jpeg.left(300);
        QTest::newRow("zero-byte BMP") << "panel.bmp" << QByteArray();
        // The header is whole and still promises 80 rows of pixels.
        QTest::newRow("BMP cut in half") << "panel.bmp" << bmp.left(bmp.size() / 2);
    }
    void brokenPicture() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = dir_.filePath(name);
        QVERIFY(testutil::writeFile(path, bytes));
        frmOption& o = forms::options();
        Form1& b = forms::board();
        o.Option3[1]->setChecked(true);  // a panel for each state
        o.Option3[2]->setChecked(true);  // ON1: the user's panel
        // The path must be in place before the click below, which reads it.
        o.txtSelectPanel[1]->setText(path);
        // A plain green picture marks what the board had. The encoded picture holds about (10, 15,
        // 25) at pixel (5, 5), so green found there afterwards means that nothing was replaced,
        // not even in part.
        QImage before(40, 30, QImage::Format_RGB32);
        before.fill(qRgb(0, 255, 0));
        b.setPicture(before);

        // Must exist before the click, since it collects the boxes raised while it is in scope.
        platform::ScopedMsgBox box;
        forms::console().Option4_Click(1);
        QCOMPARE(box.calls().size(), size_t(1));
        QCOMPARE(box.calls()[0].text, kBox481);
        QCOMPARE(box.calls()[0].icon, platform::MsgIcon::Critical);
        QCOMPARE(b.picture().pixel(5, 5), qRgb(0, 255, 0));
    }

    // The same pictures whole are taken, so the refusals above are about the cut.
    void wholePicture_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("JPEG") << "whole.jpg" << encoded("JPEG");
        QTest::newRow("BMP") << "whole.bmp" << encoded("BMP");
    }
    // Takes the same path as the broken pictures, with the same options and the same click, so the
    // content of the file is the only difference.
    void wholePicture() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = dir_.filePath(name);
        QVERIFY(testutil::writeFile(path, bytes));
        frmOption& o = forms::options();
        o.Option3[1]->setChecked(true);
        o.Option3[2]->setChecked(true);
        o.txtSelectPanel[1]->setText(path);
        platform::ScopedMsgBox box;
        forms::console().Option4_Click(1);
        QVERIFY(box.calls().empty());
        // The size encoded() draws, unlike the 40 by 30 of the green picture.
        QCOMPARE(forms::board().picture().size(), QSize(120, 80));
    }
};

QTEST_MAIN(TstFaultPanel)
#include "tst_fault_panel.moc"
