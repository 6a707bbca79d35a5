// The stop-name display window: what it shows is what the hidden element shows, scrolling
// included, and its place and state live in its side file.
#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "board/ChimeiWindow.h"
#include "platform/bgr.h"
#include "platform/fonts.h"
#include "stopname/ChimeiCtl_B.h"
#include "stopname/scrollclock.h"

namespace {

// Dots of the window from top to bottom: rim, the name, a gap, the とまります lamp, rim.
constexpr int kTall = 3 + 192 + ChimeiWindow::kLampGap + ChimeiWindow::kLampDots + 3;

// The element as its window shows it: the background, the name picture at its place,
// clipped to the element.
QImage composite(const ChimeiCtl_B& el) {
    QImage out(el.size(), QImage::Format_RGB32);
    out.fill(bgr::toColor(el.BackColor()));
    const QRect win = el.Picture2()->geometry() & QRect(QPoint(0, 0), el.size());
    const QPoint at = el.Picture2()->pos() + el.Picture1()->pos();
    const QImage& pic = el.Picture1Image();
    for (int y = win.top(); y <= win.bottom(); ++y)
        for (int x = win.left(); x <= win.right(); ++x) {
            const QPoint p(x - at.x(), y - at.y());
            if (pic.rect().contains(p)) out.setPixel(x, y, pic.pixel(p));
        }
    return out;
}

// The window's display, one sample a dot pixel.
QImage sampled(ChimeiWindow& w, QSize size) {
    const QImage shot = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage out(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            out.setPixel(x, y,
                         shot.pixel(ChimeiWindow::kMargin + x * ChimeiWindow::kScale,
                                    ChimeiWindow::kMargin + y * ChimeiWindow::kScale));
    return out;
}

int litPixels(const QImage& img, int32_t fore) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (bgr::toRgb(fore) & 0xFFFFFF)) ++n;
    return n;
}

}  // namespace

class TstChimeiWindow : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase() { fonts::registerFaces(); }

    // A short name, colours of the options: the same dots as the element.
    void mirrorsTheElement() {
        ChimeiCtl_B el;
        el.ReadProperties({{QStringLiteral("ForeColor"), 0x80C0FF}, {QStringLiteral("Appearance"), 0}});
        el.setBackColor(0x202020);
        el.setForeColor(0x00FFFF);
        el.hide();
        ChimeiWindow w(&el);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        el.SetChimei(QStringLiteral("系統選別中"));
        QCoreApplication::processEvents();
        const QImage want = composite(el);
        QVERIFY(litPixels(want, 0x00FFFF) > 100);
        QCOMPARE(sampled(w, el.size()), want);
        el.SetChimei(QString());
        QCoreApplication::processEvents();
        QCOMPARE(litPixels(sampled(w, el.size()), 0x00FFFF), 0);
    }

    // A long name scrolls in the window as in the element.
    void followsTheScroll() {
        ChimeiCtl_B el;
        el.ReadProperties({{QStringLiteral("ForeColor"), 0x80C0FF}, {QStringLiteral("Appearance"), 0}});
        el.hide();
        el.setScrollStartWait(0);
        el.setSpeed(400);  // two pixels a step
        ChimeiWindow w(&el);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QList<int> tops;
        bool same = true;
        QTimer sample;
        sample.setInterval(60);
        connect(&sample, &QTimer::timeout, [&] {
            QCoreApplication::processEvents();
            tops << el.Picture1Top();
            if (sampled(w, el.size()) != composite(el)) same = false;
            if (tops.size() == 8) el.SetChimei(QString());
        });
        sample.start();
        el.SetChimei(QStringLiteral("東京都立中央図書館前三丁目北口"));
        QCOMPARE(tops.size(), 8);
        QVERIFY(same);
        QVERIFY2(QSet<int>(tops.begin(), tops.end()).size() > 1, "the name did not move");
    }

    // The side file keeps whether it is shown and where.
    void sideFile() {
        ChimeiWindow::ScopedSideFile file(dir.filePath(QStringLiteral("side.ini")));
        ChimeiCtl_B el;
        {
            ChimeiWindow w(&el);
            w.restore();
            QVERIFY(!w.isVisible());  // off by default
            w.move(123, 45);
            w.setShown(true);
            QVERIFY(w.isVisible());
        }
        QSettings s(dir.filePath(QStringLiteral("side.ini")), QSettings::IniFormat);
        QCOMPARE(s.value(QStringLiteral("shown")).toBool(), true);
        ChimeiWindow again(&el);
        QSignalSpy shown(&again, &ChimeiWindow::shownChanged);
        again.restore();
        QVERIFY(again.isVisible());
        QCOMPARE(again.pos(), QPoint(123, 45));
        QCOMPARE(shown.count(), 1);
        again.close();  // a window manager's close switches it off
        QVERIFY(!again.isVisible());
        QSettings after(dir.filePath(QStringLiteral("side.ini")), QSettings::IniFormat);
        QCOMPARE(after.value(QStringLiteral("shown")).toBool(), false);
    }

    // Its own size menu: every dot pixel a square of whole screen pixels at every size, the
    // same dots as the element, and the size back at the next start.
    void sizes_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("dots");  // screen pixels a dot pixel; 0: the largest that fits
        QTest::newRow("100 %") << "100%" << 2;
        QTest::newRow("150 %") << "150%" << 3;
        QTest::newRow("200 %") << "200%" << 4;
        QTest::newRow("300 %") << "300%" << 6;
        QTest::newRow("fit to the screen") << "画面に合わせる" << 0;
    }
    void sizes() {
        QFETCH(QString, entry);
        QFETCH(int, dots);
        ChimeiWindow::ScopedSideFile file(dir.filePath(QStringLiteral("sizes.ini")));
        ChimeiCtl_B el;
        el.ReadProperties({{QStringLiteral("ForeColor"), 0x80C0FF}, {QStringLiteral("Appearance"), 0}});
        el.setForeColor(0x00FFFF);
        el.hide();
        ChimeiWindow w(&el);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QAction* pick = nullptr;
        for (QAction* a : w.MnuSize->actions())
            if (a->text() == entry) pick = a;
        QVERIFY(pick);
        pick->trigger();
        if (dots == 0) {
            const QSize area = w.screen()->availableGeometry().size();
            dots = std::min(area.width() / 41, area.height() / kTall);
        }
        QCOMPARE(w.dotPixels(), dots);
        QCOMPARE(w.size(), QSize(41 * dots, kTall * dots));
        QCOMPARE(w.margin(), 3 * dots);

        el.SetChimei(QStringLiteral("系統選別中"));
        QCoreApplication::processEvents();
        const QImage want = composite(el);
        const QImage shot = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < el.height(); ++y)
            for (int x = 0; x < el.width(); ++x) {
                const QRgb c = want.pixel(x, y);
                for (int j = 0; j < dots; ++j)
                    for (int i = 0; i < dots; ++i) {
                        const QPoint at(w.margin() + x * dots + i, w.margin() + y * dots + j);
                        if (shot.pixel(at) != c)
                            QFAIL(qPrintable(
                                QStringLiteral("dot %1,%2 differs at %3,%4").arg(x).arg(y).arg(at.x()).arg(at.y())));
                    }
            }

        ChimeiWindow again(&el);
        again.restore();
        QCOMPARE(again.dotPixels(), dots);
    }
};

QTEST_MAIN(TstChimeiWindow)
#include "tst_chimeiwindow.moc"
