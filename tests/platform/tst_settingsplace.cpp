// Where the settings file lives: beside a copy run from a folder it may write, in the
// user's configuration folder for an installed or read-only copy, or where --settings says.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

#include "platform/settingsplace.h"
#include "testutil.h"

using settingsplace::Facts;

// Tests the choice of settings file in two layers. The rule tests fill a Facts by hand and call
// fileFor, so cases such as a run by root need no special setup. The later tests make real folders
// to check how an installed layout and a writable folder are detected, and how a chosen file is
// remembered. That choice is shared state outside the class: useFile sets it, ScopedFile overrides
// it for a while, and file and folder read it.
class TstSettingsPlace : public QObject {
    Q_OBJECT

private slots:
    // The rows fix an order of precedence. A chosen file wins over everything; next, a writable
    // program folder without a data folder keeps the file beside the program; otherwise it goes to
    // the configuration folder, from an absolute XDG_CONFIG_HOME or else from .config under the
    // home.
    void rule_data() {
        QTest::addColumn<QString>("exeDir");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("dataDir");
        QTest::addColumn<QString>("xdg");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");

        const QString cfg = "/home/u/.config/dor4/dor4.in4";
        QTest::newRow("writable copy keeps the file beside it") << "/src/dor4/build" << true << ""
                                                                << ""
                                                                << "/home/u"
                                                                << ""
                                                                << "/src/dor4/build/dor4.in4";
        QTest::newRow("writable copy ignores XDG_CONFIG_HOME") << "/media/stick" << true << ""
                                                               << "/xdg"
                                                               << "/home/u"
                                                               << ""
                                                               << "/media/stick/dor4.in4";
        QTest::newRow("read-only copy, default configuration folder") << "/media/cdrom" << false << ""
                                                                      << ""
                                                                      << "/home/u"
                                                                      << "" << cfg;
        QTest::newRow("read-only copy, XDG_CONFIG_HOME set") << "/media/cdrom" << false << ""
                                                             << "/xdg"
                                                             << "/home/u"
                                                             << ""
                                                             << "/xdg/dor4/dor4.in4";
        // The XDG rules call for absolute paths, so rel/cfg counts as not set and the home
        // decides.
        QTest::newRow("read-only copy, relative XDG_CONFIG_HOME ignored") << "/media/cdrom" << false << ""
                                                                          << "rel/cfg"
                                                                          << "/home/u"
                                                                          << "" << cfg;
        QTest::newRow("installed copy in a read-only prefix") << "/usr/bin" << false << "/usr/share/dor4"
                                                              << ""
                                                              << "/home/u"
                                                              << "" << cfg;
        // A data folder marks the copy as installed, and that outweighs a writable program folder.
        // Root can write to /usr/bin, yet the file must go under /root/.config.
        QTest::newRow("installed copy run by root, folder writable") << "/usr/bin" << true << "/usr/share/dor4"
                                                                     << ""
                                                                     << "/root"
                                                                     << ""
                                                                     << "/root/.config/dor4/dor4.in4";
        QTest::newRow("--settings in a writable copy") << "/src/dor4/build" << true << ""
                                                       << ""
                                                       << "/home/u"
                                                       << "/tmp/a.in4"
                                                       << "/tmp/a.in4";
        QTest::newRow("--settings in an installed copy") << "/usr/bin" << false << "/usr/share/dor4"
                                                         << "/xdg"
                                                         << "/home/u"
                                                         << "/tmp/a.in4"
                                                         << "/tmp/a.in4";
        // With neither a home nor XDG_CONFIG_HOME there is nowhere to put the file, and the result
        // is an empty string, not a relative path. Callers have to expect that.
        QTest::newRow("read-only copy without a home: no name") << "/media/cdrom" << false << ""
                                                                << ""
                                                                << ""
                                                                << ""
                                                                << "";
    }
    void rule() {
        QFETCH(QString, exeDir);
        QFETCH(bool, writable);
        QFETCH(QString, dataDir);
        QFETCH(QString, xdg);
        QFETCH(QString, home);
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        // Each field comes from the row, and the folders named there are never created by this
        // test.
        Facts f;
        f.exeDir = exeDir;
        f.model = QStringLiteral("dor4");
        f.exeDirWritable = writable;
        f.dataDir = dataDir;
        f.xdgConfigHome = xdg;
        f.home = home;
        f.chosenFile = chosen;
        QCOMPARE(settingsplace::fileFor(f), expected);
    }

    // The model number names both the file and its folder.
    void namedAfterTheModel() {
        Facts f;
        f.exeDir = QStringLiteral("/opt/x/bin");
        f.model = QStringLiteral("dor5");
        f.exeDirWritable = false;
        f.home = QStringLiteral("/home/u");
        QCOMPARE(settingsplace::fileFor(f), QStringLiteral("/home/u/.config/dor5/dor5.in4"));
        // Only this one fact changes between the two checks. It moves the file beside the program,
        // where no folder named after the model is added.
        f.exeDirWritable = true;
        QCOMPARE(settingsplace::fileFor(f), QStringLiteral("/opt/x/bin/dor5.in4"));
    }

    // An installed layout is recognised from the folders, whoever runs the program.
    void installedLayout_data() {
        QTest::addColumn<QString>("exeSub");
        QTest::addColumn<QString>("dataSub");
        QTest::addColumn<bool>("installed");
        QTest::newRow("prefix/bin with prefix/share/dor4") << "p/bin"
                                                           << "p/share/dor4" << true;
        // Being in a folder named bin is not enough; the share folder must hold one with the
        // model's name.
        QTest::newRow("prefix/bin without a data folder") << "p/bin"
                                                          << "p/share/other" << false;
        // The reverse case: the data folder is there, but a build folder beside it does not make
        // the copy installed.
        QTest::newRow("data folder beside a folder not named bin") << "p/build"
                                                                   << "p/share/dor4" << false;
    }
    void installedLayout() {
        QFETCH(QString, exeSub);
        QFETCH(QString, dataSub);
        QFETCH(bool, installed);
        QTemporaryDir tmp;
        QVERIFY(QDir(tmp.path()).mkpath(exeSub));
        QVERIFY(QDir(tmp.path()).mkpath(dataSub));
        // The program folder need not contain a program; the folders alone decide. Not installed
        // is reported as an empty string, the same value that dataDir has in the rule rows for
        // such copies.
        const QString found = settingsplace::dataDirFor(tmp.filePath(exeSub), QStringLiteral("dor4"));
        QCOMPARE(found, installed ? QDir::cleanPath(tmp.filePath(dataSub)) : QString());
    }

    void writableFolder() {
        // Root may write to a folder whatever its permission bits, so the read-only check below
        // means something only for an ordinary user.
        TESTUTIL_RUN_UNPRIVILEGED();
        QTemporaryDir tmp;
        QVERIFY(settingsplace::folderWritable(tmp.path()));
        // A folder that does not exist counts as not writable, and asking must not be an error.
        QVERIFY(!settingsplace::folderWritable(tmp.filePath(QStringLiteral("absent"))));
        QVERIFY(QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(!settingsplace::folderWritable(tmp.path()));
        // Write permission is given back before tmp goes out of scope and removes the folder.
        QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // --settings: a relative name is taken from the current folder; the side files follow.
    void chosenFile() {
        QTemporaryDir tmp;
        const QString old = QDir::currentPath();
        QDir::setCurrent(tmp.path());
        // Called while the temporary folder is current, and the old folder is restored before
        // anything is asked. The name must therefore be made absolute here; resolved later, it
        // would point into the old folder. The folder sub is never created, so the choice does not
        // depend on it.
        settingsplace::useFile(QStringLiteral("sub/my.in4"));
        QDir::setCurrent(old);
        QCOMPARE(settingsplace::file(), QDir(tmp.path()).filePath(QStringLiteral("sub/my.in4")));
        QCOMPARE(settingsplace::folder(), QDir(tmp.path()).filePath(QStringLiteral("sub")));
        {
            // Lives only to the end of the block. While it does, folder gives /x; its destructor
            // must bring back the earlier choice, not clear it, which the last check confirms.
            settingsplace::ScopedFile scoped(QStringLiteral("/x/y.in4"));
            QCOMPARE(settingsplace::folder(), QStringLiteral("/x"));
        }
        QCOMPARE(settingsplace::folder(), QDir(tmp.path()).filePath(QStringLiteral("sub")));
    }
};

QTEST_GUILESS_MAIN(TstSettingsPlace)
#include "tst_settingsplace.moc"
