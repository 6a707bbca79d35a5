// 録画: the command line the window runs, its progress bar and messages from the program's
// lines and exit status, the question before an existing file is replaced, and 中止. The
// program is a small script standing in for dor4 --record (the recording itself has its
// own test).
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include "console/RecordDialog.h"
#include "platform/msgbox.h"

class TstRecordDialog : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // A program that writes its arguments to args.txt, prints `lines` on standard error
    // and exits with `code`, or waits to be ended when code is -1.
    QString program(const QString& lines, int code) {
        const QString path = dir_.filePath(QStringLiteral("fake%1.sh").arg(++made_));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return {};
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nprintf '%2' >&2\n%3\n")
                    .arg(dir_.filePath("args.txt"), lines, code < 0 ? QStringLiteral("exec sleep 30") : QStringLiteral("exit %1").arg(code))
                    .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QStringList args() {
        QFile f(dir_.filePath("args.txt"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    int made_ = 0;

private slots:
    // The options become the program's own.
    void arguments_data() {
        QTest::addColumn<int>("size");  // index in 大きさ
        QTest::addColumn<int>("gap");
        QTest::addColumn<bool>("stopName");
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<QStringList>("extra");
        QTest::addRow("defaults") << 1 << 5 << false << false << QStringList{"--gap", "5"};
        QTest::addRow("no gap, stop names") << 0 << 0 << true << false << QStringList{"--with", "stopname"};
        QTest::addRow("transparent") << 2 << 3 << false << true << QStringList{"--gap", "3", "--alpha"};
    }
    void arguments() {
        QFETCH(int, size);
        QFETCH(int, gap);
        QFETCH(bool, stopName);
        QFETCH(bool, alpha);
        QFETCH(QStringList, extra);
        RecordDialog d;
        d.setRun("12", "1便", "/x/dor4.in4", QDate(2027, 1, 4));
        d.txtFile->setText("/v/a.mov");
        d.cboSize->setCurrentIndex(size);
        d.spnGap->setValue(gap);
        d.chkStopName->setChecked(stopName);
        d.chkAlpha->setChecked(alpha);
        const QStringList want = QStringList{"--record", "/v/a.mov", "--route", "12", "--trip", "1便", "--size",
                                             d.cboSize->currentData().toString(), "--fps", "30", "--date", "2027-01-04"} +
                                 extra + QStringList{"--settings", "/x/dor4.in4"};
        QCOMPARE(d.arguments(false), want);
        QVERIFY(d.arguments(true).contains("--force"));
    }

    // What the program says and how it ends, as the window shows it.
    void outcome_data() {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("bar");
        QTest::addColumn<QString>("says");
        QTest::addRow("done") << "dor4: recording  40%%\\ndor4: recording 100%%\\n" << 0 << 100 << "録画しました";
        QTest::addRow("refused") << "dor4: route 9 has no fare file 9.hy3\\n" << 1 << 0 << "route 9 has no fare file 9.hy3";
        QTest::addRow("failed midway") << "dor4: recording  30%%\\ndor4: cannot write x\\n" << 1 << 30 << "cannot write x";
    }
    void outcome() {
        QFETCH(QString, lines);
        QFETCH(int, code);
        QFETCH(int, bar);
        QFETCH(QString, says);
        RecordDialog::ScopedProgram fake(program(lines, code));
        RecordDialog d;
        d.setRun("1", "1便", {});
        d.txtFile->setText(dir_.filePath("new.mp4"));
        QSignalSpy finished(&d, &RecordDialog::finished);
        d.cmdRecord_Click();
        QVERIFY(d.recording());
        QVERIFY(!d.cmdRecord->isEnabled());
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.at(0).at(0).toBool(), code == 0);
        QCOMPARE(d.barProgress->value(), bar);
        QVERIFY2(d.lblMessage->text().contains(says), qPrintable(d.lblMessage->text()));
        QVERIFY(d.cmdRecord->isEnabled());
        QCOMPARE(args().mid(0, 2), (QStringList{"--record", dir_.filePath("new.mp4")}));
    }

    // An existing file is replaced only after a yes, and then with --force.
    void existingFile_data() {
        QTest::addColumn<bool>("yes");
        QTest::addRow("kept") << false;
        QTest::addRow("replaced") << true;
    }
    void existingFile() {
        QFETCH(bool, yes);
        QFile::remove(dir_.filePath("args.txt"));
        QFile old(dir_.filePath("old.mp4"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        platform::ScopedMsgBox box;
        box.setAnswer(yes ? platform::MsgResult::Yes : platform::MsgResult::No);
        RecordDialog::ScopedProgram fake(program("", 0));
        RecordDialog d;
        d.setRun("1", "1便", {});
        d.txtFile->setText(old.fileName());
        QSignalSpy finished(&d, &RecordDialog::finished);
        d.cmdRecord_Click();
        QCOMPARE(int(box.calls().size()), 1);
        QCOMPARE(d.recording(), yes);
        if (yes) {
            QVERIFY(finished.wait(10000));
            QVERIFY(args().contains("--force"));
        } else {
            QVERIFY(!QFile::exists(dir_.filePath("args.txt")));
        }
    }

    // 中止 ends the program and says that nothing was made.
    void cancel() {
        RecordDialog::ScopedProgram fake(program("dor4: recording  10%%\\n", -1));
        RecordDialog d;
        d.setRun("1", "1便", {});
        d.txtFile->setText(dir_.filePath("c.mp4"));
        QSignalSpy finished(&d, &RecordDialog::finished);
        d.cmdRecord_Click();
        QTRY_COMPARE(d.barProgress->value(), 10);
        QCOMPARE(d.cmdCancel->text(), QStringLiteral("中止"));
        d.cmdCancel_Click();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QVERIFY(d.lblMessage->text().contains("中止"));
        QCOMPARE(d.cmdCancel->text(), QStringLiteral("閉じる"));
    }

    // The program killed outright under a recording: the recording is asked to end, as 中止
    // asks it (so that it takes its temporary file away), and is not left running.
    void endsWithTheProgramKilled() {
        const QString said = dir_.filePath("said.txt"), path = dir_.filePath("lingering.sh");
        QFile::remove(said);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\ntrap 'echo ended > \"%1\"; exit 0' TERM\necho $$ > \"%1\"\n"
                               "while :; do sleep 0.1; done\n")
                    .arg(said)
                    .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto saying = [&] {
            QFile s(said);
            return s.open(QIODevice::ReadOnly) ? QString::fromUtf8(s.readAll()).trimmed() : QString();
        };
        QProcess holder;
        holder.setProcessChannelMode(QProcess::ForwardedChannels);
        holder.start(RECORD_HOLDER, {path});
        QVERIFY(holder.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(saying().toLongLong() > 0, 10000);
        const qint64 recording = saying().toLongLong();
        ::kill(pid_t(holder.processId()), SIGKILL);
        QVERIFY(holder.waitForFinished(5000));
        QTRY_COMPARE_WITH_TIMEOUT(saying(), QStringLiteral("ended"), 3000);
        // Ended, or a zombie that nobody here is left to collect.
        auto running = [recording] {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(recording));
            if (!stat.open(QIODevice::ReadOnly)) return false;
            const QByteArray s = stat.readAll();
            return s.mid(s.lastIndexOf(')') + 2, 1) != "Z";
        };
        QTRY_VERIFY_WITH_TIMEOUT(!running(), 3000);
    }
};

QTEST_MAIN(TstRecordDialog)
#include "tst_recorddialog.moc"
