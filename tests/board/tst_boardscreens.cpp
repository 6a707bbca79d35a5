// The board on more than one screen: full screen on the screen chosen from the menu, the
// pointer hidden while it rests, Esc and F11, the kept screen, and a screen of twice the
// pixel density, where the board is drawn at that density.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "screensmain.h"
#include "board/Form1.h"
#include "board/boardview.h"
#include "boardpixels.h"
#include "boardsidefile.h"
#include "degit/M_Degit.h"
#include "platform/fonts.h"

namespace {

QScreen* screenNamed(const QString& name) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == name) return s;
    return nullptr;
}

// The menu entry that puts the board on screen n (1-based), as the user picks it.
QAction* screenEntry(Form1& b, int n) {
    emit b.MnuFull->aboutToShow();
    const QList<QAction*> entries = b.MnuFull->actions();
    return n - 1 < entries.size() ? entries[n - 1] : nullptr;
}

}  // namespace

class TstBoardScreens : public QObject {
    Q_OBJECT
    BoardSideFile sideFile;

private slots:
    void initTestCase() {
        fonts::registerFaces();
        QVERIFY(sideFile.open());
        QCOMPARE(QGuiApplication::screens().size(), 2);
    }

    // Two screens: the menu offers both, not the single switch.
    void menuOffersEveryScreen() {
        Form1 b;
        emit b.MnuBoard->aboutToShow();
        QVERIFY(!b.MnuFullOne->isVisible());
        QVERIFY(b.MnuFull->menuAction()->isVisible());
        emit b.MnuFull->aboutToShow();
        QCOMPARE(b.MnuFull->actions().size(), 2);
        QCOMPARE(b.MnuFull->actions()[0]->text(), QStringLiteral("画面 1：DP-1 (1920×1080)"));
        QCOMPARE(b.MnuFull->actions()[1]->text(), QStringLiteral("画面 2：DP-2 (1280×1024)"));
    }

    // Full screen fills the chosen screen, centred at the largest size on black, without
    // the rounded edge; leaving it puts the window back as it was.
    void fullScreenOnTheChosenScreen_data() {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("name");
        QTest::newRow("screen 1") << 1 << "DP-1";
        QTest::newRow("screen 2") << 2 << "DP-2";
    }
    void fullScreenOnTheChosenScreen() {
        QFETCH(int, screen);
        QFETCH(QString, name);
        QScreen* target = screenNamed(name);
        QVERIFY(target);
        Form1 b;
        b.setPicture(b.imgRes[0]);
        b.move(40, 30);
        b.setBoardSize({150, false});
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        b.setMask(QRegion(0, 0, b.width(), b.height()));  // as start-up clips it
        const QRect before = b.geometry();

        QAction* entry = screenEntry(b, screen);
        QVERIFY(entry);
        entry->trigger();
        QVERIFY(b.isBoardFullScreen());
        QCOMPARE(b.fullScreenScreen(), target);
        QTRY_COMPARE(b.geometry(), target->geometry());
        QVERIFY(b.mask().isEmpty());
        const QSize area = target->geometry().size();
        const double s = std::min(area.width() / 737.0, area.height() / 307.0);
        QCOMPARE(b.contentScale(), s);
        const QRect content = b.contentRect();
        QCOMPARE(content.center().x(), b.rect().center().x());
        QVERIFY(std::abs(content.center().y() - b.rect().center().y()) <= 1);
        const QImage shot = b.grab().toImage();
        const qreal dpr = target->devicePixelRatio();
        QCOMPARE(shot.pixel(int(5 * dpr), int(5 * dpr)) & 0xFFFFFF, 0u);  // above the board: black
        QVERIFY((shot.pixel(int((content.left() + 3) * dpr), int(content.center().y() * dpr)) & 0xFFFFFF) != 0u);

        const boardview::State kept = boardview::load();
        QVERIFY(kept.fullScreen);
        QCOMPARE(kept.screen, screen);
        QCOMPARE(kept.screenName, name);
        // The settings file keeps the window's place, not the screen's corner.
        b.GetFormInfo();

        b.leaveFullScreen();
        QVERIFY(!b.isBoardFullScreen());
        QTRY_COMPARE(b.geometry(), before);
        QCOMPARE(b.contentScale(), 1.5);
        QVERIFY(!b.mask().isEmpty());
        QVERIFY(!boardview::load().fullScreen);
    }

    // F11 with the board active switches full screen on; Esc, only then the board's, leaves.
    void keys() {
        Form1 b;
        b.show();
        // Each key goes to the board made active again, as a user's click there would.
        const auto press = [&b](Qt::Key key) {
            QApplication::setActiveWindow(&b);
            QVERIFY(QTest::qWaitForWindowActive(&b));
            QTest::keyClick(&b, key);
        };
        press(Qt::Key_Escape);
        QVERIFY(!b.isBoardFullScreen());
        QTest::keyClick(&b, Qt::Key_F11);
        QVERIFY(b.isBoardFullScreen());
        press(Qt::Key_Escape);
        QVERIFY(!b.isBoardFullScreen());
        QTest::keyClick(&b, Qt::Key_F11);
        QVERIFY(b.isBoardFullScreen());
        QTest::keyClick(&b, Qt::Key_F11);
        QVERIFY(!b.isBoardFullScreen());
    }

    // In full screen the pointer goes after two seconds at rest and comes back as it moves.
    void pointerHidesAtRest() {
        Form1 b;
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        QVERIFY(b.cursor().shape() != Qt::BlankCursor);
        b.enterFullScreen(screenNamed(QStringLiteral("DP-1")));
        QTest::qWait(Form1::kHideCursorMs / 2);
        QVERIFY(b.cursor().shape() != Qt::BlankCursor);
        QTRY_COMPARE_WITH_TIMEOUT(b.cursor().shape(), Qt::BlankCursor, Form1::kHideCursorMs * 2);
        // Moving over a price element counts as much as over the board.
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), b.Degit[10]->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(b.Degit[10], &move);
        QVERIFY(b.cursor().shape() != Qt::BlankCursor);
        QTRY_COMPARE_WITH_TIMEOUT(b.cursor().shape(), Qt::BlankCursor, Form1::kHideCursorMs * 2);
        b.leaveFullScreen();
        QVERIFY(b.cursor().shape() != Qt::BlankCursor);
    }

    // A kept screen that is gone falls back to the primary one; so does a number on the
    // command line beyond the last screen.
    void missingScreenFallsBack_data() {
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<int>("wish");
        QTest::addColumn<QString>("want");
        QTest::newRow("kept by name") << QByteArray("[board]\nfullscreen=1\nscreen=1\nscreenname=DP-2\n") << 0
                                      << "DP-2";
        QTest::newRow("kept name gone") << QByteArray("[board]\nfullscreen=1\nscreen=2\nscreenname=HDMI-9\n") << 0
                                        << "DP-1";
        QTest::newRow("kept number without a name") << QByteArray("[board]\nfullscreen=1\nscreen=2\n") << 0 << "DP-2";
        QTest::newRow("kept number gone") << QByteArray("[board]\nfullscreen=1\nscreen=7\n") << 0 << "DP-1";
        QTest::newRow("command line screen 2") << QByteArray() << 2 << "DP-2";
        QTest::newRow("command line beyond the last") << QByteArray() << 5 << "DP-1";
    }
    void missingScreenFallsBack() {
        QFETCH(QByteArray, kept);
        QFETCH(int, wish);
        QFETCH(QString, want);
        QVERIFY(QGuiApplication::primaryScreen() == screenNamed(QStringLiteral("DP-1")));
        QFile f(boardview::sideFileName());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(kept);
        f.close();
        Form1 b;
        boardview::Wish w;
        w.screen = wish;
        b.restoreView(w);
        QVERIFY(b.isBoardFullScreen());
        QCOMPARE(b.fullScreenScreen(), screenNamed(want));
    }

    // A size or density change composes again what the elements show, never runs the zero
    // rule, fill or shift again: an erased board stays dark, a lamp test stays "8888".
    void viewChangeKeepsWhatIsShown_data() {
        QTest::addColumn<int>("zeroMode");
        QTest::addColumn<int>("fillZero");
        QTest::addColumn<int>("shift");
        QTest::addColumn<bool>("lampTest");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("next");  // what the value 0 shows afterwards
        const struct {
            const char* name;
            int zeroMode, fillZero, shift;
            bool lampTest;
            const char* shown;
            const char* next;
        } cases[] = {
            {"erased, zero mode 1", 1, 0, 0, false, "    ", "0"},
            {"erased, zero mode 3 fill 3", 3, 3, 0, false, "    ", "000"},
            {"lamp test, shift 1", 0, 0, 1, true, "8888", " "},
        };
        for (const char* view : {"100 %", "150 %", "300 %", "full screen", "density 2"})
            for (const auto& c : cases)
                QTest::addRow("%s at %s", c.name, view) << c.zeroMode << c.fillZero << c.shift << c.lampTest
                                                       << QString::fromLatin1(view) << QString::fromLatin1(c.shown)
                                                       << QString::fromLatin1(c.next);
    }
    void viewChangeKeepsWhatIsShown() {
        QFETCH(int, zeroMode);
        QFETCH(int, fillZero);
        QFETCH(int, shift);
        QFETCH(bool, lampTest);
        QFETCH(QString, view);
        QFETCH(QString, shown);
        QFETCH(QString, next);
        QScreen* flat = screenNamed(QStringLiteral("DP-1"));
        QScreen* dense = screenNamed(QStringLiteral("DP-2"));
        Form1 b;
        b.setPicture(b.imgRes[0]);
        b.setScreen(flat);
        b.move(40, 30);
        // Shown first at another size, so that every view below is a change.
        b.setBoardSize({view == QStringLiteral("100 %") ? 200 : 100, false});
        for (int i = 1; i <= Form1::kDegitCount; ++i) {
            M_Degit* d = b.Degit[i];
            d->setDegitStyle(1);
            d->setZeroMode(zeroMode);
            d->setFillZero(fillZero);
            d->setShift(shift);
            d->ResetDegit(lampTest);
        }
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        b.grab();  // painted once as it stands

        if (view == QStringLiteral("full screen")) {
            b.enterFullScreen(flat);
            QTRY_COMPARE(b.geometry(), flat->geometry());
        } else if (view == QStringLiteral("density 2")) {
            b.setScreen(dense);
            b.move(dense->geometry().topLeft() + QPoint(10, 10));
            QTRY_COMPARE(b.devicePixelRatioF(), 2.0);
        } else {
            b.setBoardSize({view.chopped(2).toInt(), false});
        }
        const QImage shot = b.grab().toImage();
        const qreal dpr = b.devicePixelRatioF();
        for (int i = 1; i <= Form1::kDegitCount; ++i) {
            const QRect r = b.Degit[i]->geometry();
            const QRect device(QPoint(int(std::lround(r.left() * dpr)), int(std::lround(r.top() * dpr))),
                               QSize(int(std::lround(r.width() * dpr)), int(std::lround(r.height() * dpr))));
            QCOMPARE(b.Degit[i]->shownText(), shown.trimmed());
            QCOMPARE(
                boardpixels::decode(shot, device, 4, M_Degit::kDefaultDegitForeColor, M_Degit::kDefaultBaseForeColor),
                shown);
        }
        // The zero rule, fill and shift still apply at the next real redraw.
        b.Degit[1]->setValue(0);
        QCOMPARE(b.Degit[1]->shownText(), next);
    }

    // On a screen of twice the density the elements and the panel are drawn with twice the
    // pixels: still sharp, and the digits read the same.
    void sharpAtTwiceTheDensity() {
        QScreen* dense = screenNamed(QStringLiteral("DP-2"));
        QVERIFY(dense);
        QCOMPARE(dense->devicePixelRatio(), 2.0);
        Form1 b;
        b.setPicture(b.imgRes[0]);
        b.setScreen(dense);
        b.move(dense->geometry().topLeft() + QPoint(10, 10));
        for (int i = 1; i <= Form1::kDegitCount; ++i) {
            b.Degit[i]->setDegitStyle(1);
            b.Degit[i]->setValue(1000 + i * 97);
        }
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        QCOMPARE(b.devicePixelRatioF(), 2.0);
        const QImage shot = b.grab().toImage();
        QCOMPARE(shot.size(), QSize(737 * 2, 307 * 2));
        for (int i = 1; i <= Form1::kDegitCount; ++i) {
            const QRect r = b.Degit[i]->geometry();
            const QRect device(r.topLeft() * 2, r.size() * 2);
            QCOMPARE(
                boardpixels::decode(shot, device, 4, M_Degit::kDefaultDegitForeColor, M_Degit::kDefaultBaseForeColor),
                QString::number(1000 + i * 97).right(4));
        }
        // The element keeps twice the pixels, and its lit edges rise within a device pixel.
        const M_Degit* d = b.Degit[1];
        QCOMPARE(d->image().size(), d->size() * 2);
        M_Degit one;
        one.setDegitStyle(1);
        one.setKeta(1);
        one.setValue(8);
        one.setScreen(dense);
        one.move(dense->geometry().topLeft() + QPoint(10, 10));
        one.show();
        QVERIFY(QTest::qWaitForWindowExposed(&one));
        const QImage eight = one.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(eight.size(), QSize(26, 40));
        // Against the same element drawn at a density of 1 and enlarged twice.
        M_Degit flat;
        flat.setDegitStyle(1);
        flat.setKeta(1);
        flat.setValue(8);
        const QImage enlarged = flat.image().scaled(eight.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QRgb lit = bgr::toRgb(M_Degit::kDefaultDegitForeColor);
        const int edge = boardpixels::edgeWidth(eight, 9, 0, 14, lit);
        const int blurred = boardpixels::edgeWidth(enlarged, 9, 0, 14, lit);
        qInfo("edge rise at a density of 2: %d device px drawn so, %d enlarged", edge, blurred);
        QVERIFY(edge >= 0 && edge <= 2);
        // Enlarged, the thin segment never even reaches its full colour (-1), or rises slower.
        QVERIFY(blurred < 0 || blurred > edge);
    }
};

// Two screens side by side: a wide one and a dense one at twice the pixel density. The
// offscreen platform orders its screens by name.
int main(int argc, char** argv) {
    return testutil::execOnScreens<TstBoardScreens>(argc, argv, R"({"screens": [
        {"name": "DP-1", "x": 0, "y": 0, "width": 1920, "height": 1080, "dpr": 1},
        {"name": "DP-2", "x": 1920, "y": 0, "width": 1280, "height": 1024, "dpr": 2}]})");
}
#include "tst_boardscreens.moc"
