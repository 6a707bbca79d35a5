// dor4 --settings in a folder that does not exist: the folder is made, that is said once
// on standard error, and the settings are saved there at the end.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// Runs the real program on a settings path whose folder is missing, waits for its first line on
// standard error, ends it with SIGTERM and then looks at what it said and saved. The settings file
// is checked only after the exit, because it is written at the end.
class TstFaultSettingsFolder : public QObject {
    Q_OBJECT

private slots:
    void missingFolderIsMadeAndSaid_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("one folder missing") << QStringLiteral("new");
        QTest::newRow("a chain of folders missing") << QStringLiteral("a/b/c");
        // The sequence clears a terminal if it is printed raw.
        QTest::newRow("a name with an escape") << QStringLiteral("x\x1b[2Jy");
    }
    void missingFolderIsMadeAndSaid() {
        QFETCH(QString, folder);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(folder + QStringLiteral("/dor4.in4"));
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(DOR4_EXE), {QStringLiteral("--settings"), file});
        QVERIFY(p.waitForStarted());
        QByteArray err;
        // Waits about ten seconds at most for a first line.
        for (int i = 0; i < 100 && !err.contains("\n"); ++i) {
            p.waitForReadyRead(100);
            err += p.readAllStandardError();
            // Qt's own notice is removed, or its newline would end the wait too early.
            err.replace("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'\n", "");
        }
        QTest::qWait(500);  // the start-up done
        ::kill(pid_t(p.processId()), SIGTERM);
        QVERIFY(p.waitForFinished(5000));
        // A process killed by the signal would count as crashed, so the program must catch SIGTERM
        // and leave by itself.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        err += p.readAllStandardError();
        const QString said = QString::fromUtf8(err);
        QCOMPARE(said.count(QStringLiteral("created the folder")), 1);
        QVERIFY2(!said.contains(u'\x1b'), qPrintable(said));
        QVERIFY(QFileInfo(file).isFile());
    }
};

QTEST_GUILESS_MAIN(TstFaultSettingsFolder)
#include "tst_fault_settingsfolder.moc"
