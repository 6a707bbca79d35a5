// The settings file where it cannot be: its folder is a regular file, or the file's own
// name is taken by a folder. Saving says so in one box and leaves nothing behind; loading
// finds no file and changes nothing.
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "board/forms.h"
#include "options/frmOption.h"
#include "options/mdlIniIo.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "sound/SpeechEngine.h"
#include "quietwindows.h"
#include "testutil.h"

class TstFaultSettings : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QuietWindows windows_;

private slots:
    void initTestCase() {
        windows_.open();
        QVERIFY(testutil::writeFile(dir_.filePath("plain"), "not a folder"));
        QVERIFY(QDir(dir_.path()).mkpath("taken.in4"));
    }
    void cleanupTestCase() { windows_.close(); }

    void cannotBeWritten_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("folder is a regular file") << dir_.filePath("plain/dor4.in4");
        QTest::newRow("folder below a regular file") << dir_.filePath("plain/sub/dor4.in4");
        QTest::newRow("name taken by a folder") << dir_.filePath("taken.in4");
    }
    void cannotBeWritten() {
        QFETCH(QString, path);
        const QStringList before = QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        mdlIniIo::ScopedIniFileName name(path);
        forms::options().Text2[0]->setText(QStringLiteral("/運賃"));
        {
            platform::ScopedMsgBox box;
            mdlIniIo::SaveIni();
            QCOMPARE(box.calls().size(), size_t(1));
            QVERIFY2(box.calls()[0].text.startsWith(QStringLiteral("エラー Code:")), qPrintable(box.calls()[0].text));
        }
        QCOMPARE(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        QCOMPARE(testutil::readFile(dir_.filePath("plain")), QByteArray("not a folder"));
        QVERIFY(QFileInfo(dir_.filePath("taken.in4")).isDir());

        // Nothing to load there: no box, the options as they were.
        forms::options().Text2[0]->setText(QStringLiteral("/いま"));
        platform::ScopedMsgBox box;
        mdlIniIo::LoadIni();
        QVERIFY(box.calls().empty());
        QCOMPARE(forms::options().Text2[0]->text(), QStringLiteral("/いま"));
    }
};

QTEST_MAIN(TstFaultSettings)
#include "tst_fault_settings.moc"
