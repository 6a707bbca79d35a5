// A face missing from the machine: the digit faces or the Japanese faces. The program
// says which, once, on standard error, and goes on drawing with the fallback. Each case
// runs this program again under a font configuration that lacks the faces.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include "degit/M_Degit.h"
#include "platform/fonts.h"

namespace {

const char* kChildVar = "DOR4_FAULT_FONTS_CHILD";

// The child: prepare the faces as the program's start does (the check runs on a worker),
// register twice meanwhile, draw a lit element and a Japanese text, print what was missing.
int child(int argc, char** argv) {
    QApplication app(argc, argv);
    fonts::prepareFaces();
    const QStringList missing = fonts::registerFaces();
    fonts::registerFaces();
    M_Degit d;
    d.setValue(8888);
    const QImage shot = d.grab().toImage();
    const QRgb lit = qRgb(0xF8, 0xD2, 0x72);  // the default lit colour, 0x72D2F8 as BGR
    int litPixels = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) litPixels += shot.pixel(x, y) == lit;
    QImage text(200, 40, QImage::Format_RGB32);
    text.fill(Qt::white);
    {
        QPainter p(&text);
        QFont f(fonts::kGothic);
        f.setPixelSize(16);
        p.setFont(f);
        p.drawText(2, 20, QStringLiteral("駅前ターミナル"));
    }
    std::printf("missing=%s\nlit=%d\n", missing.join(u',').toUtf8().constData(), litPixels);
    return 0;
}

}  // namespace

class TstFaultFonts : public QObject {
    Q_OBJECT

private slots:
    void faceMissing_data() {
        QTest::addColumn<QStringList>("dirs");
        QTest::addColumn<QStringList>("missing");
        const QString dejavu = QStringLiteral("/usr/share/fonts/truetype/dejavu");
        QTest::newRow("Japanese faces") << QStringList{dejavu, QStringLiteral("/usr/share/fonts/truetype/dseg")}
                                        << QStringList{fonts::kGothic, fonts::kMincho, fonts::kPGothic};
        QTest::newRow("digit faces") << QStringList{dejavu, QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic"),
                                                    QStringLiteral("/usr/share/fonts/opentype/ipafont-mincho")}
                                     << QStringList{fonts::kDegitA, fonts::kDegitB, fonts::kDegitC};
    }
    void faceMissing() {
        QFETCH(QStringList, dirs);
        QFETCH(QStringList, missing);
        for (const QString& d : dirs)
            if (!QFile::exists(d)) QSKIP(qPrintable(d + QStringLiteral(" is not installed")));
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QString conf =
            QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n");
        for (const QString& d : dirs) conf += QStringLiteral("  <dir>%1</dir>\n").arg(d);
        conf += QStringLiteral("  <cachedir>%1/cache</cachedir>\n</fontconfig>\n").arg(tmp.path());
        QFile f(tmp.filePath(QStringLiteral("fonts.conf")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(conf.toUtf8());
        f.close();

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVar), QStringLiteral("1"));
        env.insert(QStringLiteral("FONTCONFIG_FILE"), f.fileName());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QStringList err = QString::fromUtf8(p.readAllStandardError()).split(u'\n');
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(out.contains(QStringLiteral("missing=") + missing.join(u',') + u'\n'), qPrintable(out));
        // One line a missing face, however often and from whichever thread the faces are checked.
        for (const QString& face : missing) {
            const QStringList lines = err.filter(QStringLiteral("\"%1\"").arg(face));
            QCOMPARE(lines.size(), 1);
            QVERIFY(lines[0].contains(QStringLiteral("not installed")));
        }
        // The element still lights its segments in some face.
        const qsizetype at = out.indexOf(QStringLiteral("lit="));
        QVERIFY(at >= 0);
        QVERIFY2(out.mid(at + 4).trimmed().toInt() > 20, qPrintable(out));
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(kChildVar)) return child(argc, argv);
    QApplication app(argc, argv);
    TstFaultFonts t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_fault_fonts.moc"
