// The board at its display sizes: everything scales together and is drawn at the size it
// is shown (the digits read the same, the edges stay sharp), the panel follows, dragging
// and placing work at every size, and the size lives in the board's side file.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "screensmain.h"
#include "board/Form1.h"
#include "board/boardview.h"
#include "board/panel.h"
#include "boardpixels.h"
#include "boardsidefile.h"
#include "degit/M_Degit.h"
#include "options/mdlIniIo.h"
#include "platform/fonts.h"
#include "testutil.h"

namespace {

constexpr int32_t kLit = M_Degit::kDefaultDegitForeColor;
constexpr int32_t kUnlit = M_Degit::kDefaultBaseForeColor;

// Values for the 80 elements and what four places show of them: every digit, a blank, a
// minus sign.
struct Shown {
    QVariant value;
    QString text;
};
const Shown kValues[] = {
    {170, " 170"},  {2340, "2340"}, {5, "   5"},  {0, "    "},     {-1, "  -1"},        {9876, "9876"},
    {1357, "1357"}, {2468, "2468"}, {80, "  80"}, {12345, "2345"}, {QString(), "    "},
};

void fill(Form1& b) {
    for (int i = 1; i <= Form1::kDegitCount; ++i) {
        b.Degit[i]->setDegitStyle(1);  // the board's face, as at start-up
        b.Degit[i]->setValue(kValues[i % std::size(kValues)].value);
    }
}

QAction* sizeAction(Form1& b, const QString& text) {
    for (QAction* a : b.MnuSize->actions())
        if (a->text() == text) return a;
    return nullptr;
}

QString menuText(const boardview::Size& s) {
    return s.fit ? QStringLiteral("画面に合わせる") : QStringLiteral("%1%").arg(s.percent);
}

// The second of the test's two screens: 800 x 600, right of a large one.
QScreen* smallScreen() {
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == QStringLiteral("SMALL")) return s;
    return QGuiApplication::primaryScreen();
}

QRect scaledRect(const QRect& r, double s) {
    const int l = int(std::lround(r.left() * s)), t = int(std::lround(r.top() * s));
    return QRect(l, t, int(std::lround((r.left() + r.width()) * s)) - l,
                 int(std::lround((r.top() + r.height()) * s)) - t);
}

void sendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint local) {
    QMouseEvent ev(type, QPointF(local), w->mapToGlobal(QPointF(local)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
}

}  // namespace

class TstBoardSize : public QObject {
    Q_OBJECT
    BoardSideFile sideFile;

private slots:
    void initTestCase() {
        fonts::registerFaces();
        QVERIFY(sideFile.open());
    }
    void init() { QFile::remove(sideFile.path()); }

    // Every element, label and the panel scale together from the design layout.
    void layoutScales_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("fit");
        QTest::newRow("100 %") << 100 << false;
        QTest::newRow("150 %") << 150 << false;
        QTest::newRow("200 %") << 200 << false;
        QTest::newRow("300 %") << 300 << false;
        QTest::newRow("fit to the screen") << 100 << true;
    }
    void layoutScales() {
        QFETCH(int, percent);
        QFETCH(bool, fit);
        Form1 b;
        b.setPicture(b.imgRes[0]);  // the built-in panel, as at start-up
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        QAction* a = sizeAction(b, menuText({percent, fit}));
        QVERIFY(a);
        a->trigger();
        QVERIFY(a->isChecked());
        const QSize area = b.screen()->availableGeometry().size();
        const double s = fit ? std::min(area.width() / 737.0, area.height() / 307.0) : percent / 100.0;
        QCOMPARE(b.contentScale(), s);
        QCOMPARE(b.size(), QSize(int(std::lround(737 * s)), int(std::lround(307 * s))));
        if (fit) QVERIFY(b.width() <= area.width() && b.width() >= area.width() - 1);

        const int cell = M_Degit::cellPixels(0, s);
        for (int i = 1; i <= Form1::kDegitCount; ++i) {
            const QRect d = b.Degit[i]->geometry();
            const QRect want = scaledRect(panel::degitRect(i), s);
            QCOMPARE(d.topLeft(), want.topLeft());
            QCOMPARE(d.size(), QSize(4 * cell, M_Degit::heightPixels(0, s)));
            QCOMPARE(b.lblSeiriNum[i]->geometry(), scaledRect(panel::labelRect(i), s));
            // Elements never run into the next column or under the next row's label.
            if (panel::colOf(i) < 12 && i < Form1::kDegitCount) QVERIFY(d.right() < b.Degit[i + 1]->x());
            if (i + 12 <= Form1::kDegitCount) QVERIFY(d.bottom() < b.lblSeiriNum[i + 12]->y());
            QVERIFY(b.rect().contains(d));
        }
        // The label font grows; the numbering's design font stays.
        QCOMPARE(b.lblSeiriNum[1]->font().pointSizeF(), 11.25);

        // The built-in panel is drawn at the size: its grid line between columns 1 and 2
        // is still white and as thick as the scale, not a grey blur.
        const QImage shot = b.grab().toImage();
        const int mid = (b.Degit[1]->geometry().right() + b.Degit[2]->x()) / 2;
        const int y = b.Degit[1]->geometry().center().y();
        int white = 0;
        for (int x = b.Degit[1]->geometry().right() + 1; x < b.Degit[2]->x(); ++x)
            white += (shot.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
        QVERIFY2(white >= 1 && white <= int(std::ceil(s)) + 1,
                 qPrintable(QStringLiteral("%1 white pixels at x ≈ %2").arg(white).arg(mid)));
    }

    // The digits read the same from the rendered image at every size, decoded at the
    // segments' places in the element as it is drawn there.
    void digitsReadAlike_data() {
        QTest::addColumn<int>("percent");
        QTest::newRow("100 %") << 100;
        QTest::newRow("200 %") << 200;
        QTest::newRow("300 %") << 300;
    }
    void digitsReadAlike() {
        QFETCH(int, percent);
        Form1 b;
        fill(b);
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        b.setBoardSize({percent, false});
        const QImage shot = b.grab().toImage();
        QCOMPARE(shot.width(), int(std::lround(737 * percent / 100.0)));
        for (int i = 1; i <= Form1::kDegitCount; ++i) {
            const QString got = boardpixels::decode(shot, b.Degit[i]->geometry(), 4, kLit, kUnlit);
            QCOMPARE(got, kValues[i % std::size(kValues)].text);
        }
    }

    // Drawn at the target size, a lit segment's edge rises within a pixel or two; the same
    // segment drawn at 100 % and enlarged three times smears over several.
    void sharperThanEnlarged() {
        M_Degit small, big;
        for (M_Degit* d : {&small, &big}) {
            d->setDegitStyle(1);
            d->setKeta(1);
            d->setValue(8);
        }
        big.setScale(3);
        const QImage native = big.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage enlarged = small.grab()
                                    .toImage()
                                    .convertToFormat(QImage::Format_RGB32)
                                    .scaled(native.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QCOMPARE(native.size(), QSize(39, 60));
        // Across the upper-left vertical segment, from the unlit background inside the
        // cell's left edge, at the segment's middle height.
        const int y = int(4.5 * 3);
        const int nativeEdge = boardpixels::edgeWidth(native, y, 0, 20, bgr::toRgb(kLit));
        const int enlargedEdge = boardpixels::edgeWidth(enlarged, y, 0, 20, bgr::toRgb(kLit));
        qInfo("edge rise at 300 %%: %d px drawn at size, %d px enlarged from 100 %%", nativeEdge, enlargedEdge);
        QVERIFY(nativeEdge >= 0 && enlargedEdge >= 0);
        QVERIFY(nativeEdge <= 1);
        QVERIFY(enlargedEdge >= nativeEdge + 2);
    }

    // A user's panel picture is scaled with the board, smoothly, keeping its place.
    void pictureScales() {
        QImage pic(737, 307, QImage::Format_RGB32);
        pic.fill(Qt::red);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) pic.setPixel(x, y, qRgb(0, 0, 255));
        Form1 b;
        b.setPicture(pic);
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        b.setBoardSize({300, false});
        QCOMPARE(b.picture(), pic);  // the picture itself is kept as given
        const QImage shot = b.grab().toImage();
        QCOMPARE(shot.pixel(15, 15) & 0xFFFFFF, 0x0000FFu);
        QCOMPARE(shot.pixel(45, 15) & 0xFFFFFF, 0xFF0000u);
        // Smoothly: the square's border blends red and blue, where copied pixels would not.
        int blended = 0;
        for (int x = 26; x <= 34; ++x) blended += qRed(shot.pixel(x, 15)) > 16 && qBlue(shot.pixel(x, 15)) > 16;
        QVERIFY(blended >= 1);
        QCOMPARE(shot.pixel(2200, 900) & 0xFFFFFF, 0xFF0000u);
    }

    // The left button on the board itself drags it at every size.
    void dragsAtEverySize_data() {
        QTest::addColumn<int>("percent");
        QTest::newRow("100 %") << 100;
        QTest::newRow("200 %") << 200;
        QTest::newRow("300 %") << 300;
    }
    void dragsAtEverySize() {
        QFETCH(int, percent);
        Form1 b;
        b.move(0, 0);
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        b.setBoardSize({percent, false});
        const QPoint start = b.pos();
        const QPoint at(3 * percent / 100, 3 * percent / 100);  // the frame, clear of every control
        QVERIFY(!b.childAt(at));
        sendMouse(&b, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
        sendMouse(&b, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, at + QPoint(40, 30));
        sendMouse(&b, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at + QPoint(40, 30));
        QCOMPARE(b.pos(), start + QPoint(40, 30));
    }

    // The size menu greys the sizes whose board does not fit its screen's free area, and
    // says the screen's size; 画面に合わせる always fits.
    void sizesThatDoNotFitAreGreyed_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("offered");
        QTest::newRow("100 %") << "100%" << true;
        QTest::newRow("150 %") << "150%" << false;
        QTest::newRow("300 %") << "300%" << false;
        QTest::newRow("fit") << "画面に合わせる" << true;
    }
    void sizesThatDoNotFitAreGreyed() {
        QFETCH(QString, entry);
        QFETCH(bool, offered);
        Form1 b;
        QScreen* s = smallScreen();
        b.setScreen(s);
        b.move(s->availableGeometry().topLeft());
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        QCOMPARE(b.screen(), s);
        QVERIFY(s->availableGeometry().width() < 1106);
        emit b.MnuSize->aboutToShow();
        QAction* a = sizeAction(b, entry);
        QVERIFY(a);
        QCOMPARE(a->isEnabled(), offered);
        if (offered)
            QVERIFY(!a->toolTip().contains(QStringLiteral("収まりません")));
        else
            QCOMPARE(a->toolTip(), QStringLiteral("この画面 (%1×%2) には収まりません")
                                       .arg(s->geometry().width())
                                       .arg(s->geometry().height()));
        QVERIFY(b.MnuSize->toolTipsVisible());
    }

    // A board that would grow past its screen's free area is shown only as large as fits,
    // wholly on that screen, moved in as far as needed; back at a size that fits its place,
    // it returns there, and a place the user drags it to counts.
    void growsOntoItsScreen() {
        Form1 b;
        QScreen* small = smallScreen();
        b.setScreen(small);
        const QRect area = small->availableGeometry();
        b.move(area.topLeft() + QPoint(50, 400));
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        b.setBoardSize({150, false});
        QCOMPARE(b.size(), QSize(800, 333));  // 画面に合わせる on an 800 x 600 screen
        QVERIFY2(area.contains(b.geometry()), qPrintable(QStringLiteral("%1,%2").arg(b.x()).arg(b.y())));
        QCOMPARE(b.y() + b.height(), area.bottom() + 1);  // moved up to fit
        b.GetFormInfo();
        QCOMPARE(mdlIniIo::Ini.BoardLeft, (area.left() + 50) * 15);
        b.setBoardSize({100, false});
        QCOMPARE(b.size(), QSize(737, 307));
        QCOMPARE(b.pos(), area.topLeft() + QPoint(50, 400));
        b.setBoardSize({300, false});
        QVERIFY(area.contains(b.geometry()));
        b.move(area.topLeft() + QPoint(0, 100));  // the user's drag
        b.setBoardSize({100, false});
        QCOMPARE(b.pos(), area.topLeft() + QPoint(0, 100));
    }

    // The size is kept in the side file and comes back at the next start; the command line
    // wins for its run and changes nothing kept.
    void keptInTheSideFile() {
        {
            Form1 b;
            sizeAction(b, QStringLiteral("200%"))->trigger();
        }
        QCOMPARE(boardview::load().size, (boardview::Size{200, false}));
        const QByteArray kept = testutil::readFile(boardview::sideFileName());
        {
            Form1 b;
            b.restoreView();
            QCOMPARE(b.boardSize(), (boardview::Size{200, false}));
            QCOMPARE(b.size(), QSize(1474, 614));
        }
        {
            Form1 b;
            boardview::Wish wish;
            wish.size = boardview::Size{300, false};
            b.restoreView(wish);
            QCOMPARE(b.size(), QSize(2211, 921));
        }
        QCOMPARE(testutil::readFile(boardview::sideFileName()), kept);
    }

    // The side file's text: what it understands is read, anything else is left at its
    // default, so a damaged or hand-edited file never stops the board.
    void sideFileText_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("fit");
        QTest::addColumn<bool>("full");
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("name");
        QTest::newRow("as written") << QByteArray("[board]\nsize=150\nfullscreen=1\nscreen=2\nscreenname=HDMI-1\n")
                                    << 150 << false << true << 2 << "HDMI-1";
        QTest::newRow("fit, windows line ends")
            << QByteArray("[board]\r\nsize=fit\r\nfullscreen=0\r\n") << 100 << true << false << 0 << "";
        QTest::newRow("empty file") << QByteArray() << 100 << false << false << 0 << "";
        QTest::newRow("another section") << QByteArray("[voice]\nsize=300\n") << 100 << false << false << 0 << "";
        QTest::newRow("size out of range") << QByteArray("[board]\nsize=5000\n") << 100 << false << false << 0 << "";
        QTest::newRow("size not a number")
            << QByteArray("[board]\nsize=big\nscreen=-3\n") << 100 << false << false << 0 << "";
        QTest::newRow("binary junk") << QByteArray("\x00\xff[board\n=\n==1\nsize", 20) << 100 << false << false << 0
                                     << "";
        QTest::newRow("any percent in range") << QByteArray("[board]\nsize=250%\n") << 250 << false << false << 0 << "";
    }
    void sideFileText() {
        QFETCH(QByteArray, text);
        QFETCH(int, percent);
        QFETCH(bool, fit);
        QFETCH(bool, full);
        QFETCH(int, screen);
        QFETCH(QString, name);
        QVERIFY(testutil::writeFile(boardview::sideFileName(), text));
        const boardview::State s = boardview::load();
        QCOMPARE(s.size, (boardview::Size{percent, fit}));
        QCOMPARE(s.fullScreen, full);
        QCOMPARE(s.screen, screen);
        QCOMPARE(s.screenName, name);
        // What is read is written back the same.
        QVERIFY(boardview::save(s));
        QCOMPARE(boardview::load(), s);
    }
};

// A large screen, where every menu size fits, and a small one beside it. The offscreen
// platform orders its screens by name.
int main(int argc, char** argv) {
    return testutil::execOnScreens<TstBoardSize>(argc, argv, R"({"screens": [
        {"name": "LARGE", "x": 0, "y": 0, "width": 3840, "height": 2160, "dpr": 1},
        {"name": "SMALL", "x": 3840, "y": 0, "width": 800, "height": 600, "dpr": 1}]})");
}
#include "tst_boardsize.moc"
