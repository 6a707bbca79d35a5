// The write step of an import as a window drives it: its progress, a cancel at any step
// leaving the folder as it was, and a read of the feed stopped from outside.
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "gtfs/Import.h"
#include "gtfs/Output.h"
#include "gtfsfixture.h"
#include "testutil.h"

using namespace gtfs;

namespace {

std::vector<GtfsImport> importR1(const GtfsFeed& feed) {
    GtfsImportOptions opt;
    opt.routeId = QStringLiteral("R1");
    GtfsError e;
    auto imports = importRoute(feed, opt, &e);
    return imports ? std::move(*imports) : std::vector<GtfsImport>{};
}

QStringList files(const QString& dir) { return QDir(dir).entryList(QDir::Files, QDir::Name); }

}  // namespace

class TstGtfsOutput : public QObject {
    Q_OBJECT

private slots:
    // The steps count up to their total, which the last one reaches.
    void progressCountsUp() {
        const auto imports = importR1(GtfsFeed::fromFiles(gtfsfixture::feed(gtfsfixture::Translations::Current)));
        QCOMPARE(imports.size(), size_t(2));
        QTemporaryDir dir;
        std::vector<std::pair<int, int>> steps;
        WriteProgress progress;
        progress.step = [&](int done, int total) { steps.emplace_back(done, total); };
        WriteOptions opt;
        opt.scope = ImportScope::Feed;
        const WriteResult r = writeImports(imports, 5, dir.path(), opt, progress);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(!steps.empty());
        for (size_t i = 0; i < steps.size(); ++i) {
            QCOMPARE(steps[i].second, steps.front().second);
            if (i > 0) QVERIFY(steps[i].first >= steps[i - 1].first);
        }
        QCOMPARE(steps.back().first, steps.back().second);
        QCOMPARE(files(dir.path()), (QStringList{"5.hy3", "5dia.csv", "5tp.csv", "6.hy3", "6dia.csv", "6tp.csv",
                                                 "routes.csv", "yomi.csv"}));
    }

    // A cancel at any step before the files replace the old ones writes nothing, and
    // what the folder held stays.
    void cancelWritesNothing_data() {
        QTest::addColumn<int>("after");  // steps told before the cancel
        for (int n : {0, 1, 2, 4, 7}) QTest::addRow("after %d steps", n) << n;
    }
    void cancelWritesNothing() {
        QFETCH(int, after);
        const auto imports = importR1(GtfsFeed::fromFiles(gtfsfixture::feed(gtfsfixture::Translations::Current)));
        QTemporaryDir dir;
        QVERIFY(testutil::writeFile(dir.filePath("yomi.csv"), "old\r\n"));
        int told = 0;
        WriteProgress progress;
        progress.step = [&](int, int) { ++told; };
        progress.cancelled = [&] { return told >= after; };
        WriteOptions opt;
        opt.scope = ImportScope::Feed;
        const WriteResult r = writeImports(imports, 5, dir.path(), opt, progress);
        QVERIFY(!r.ok);
        QVERIFY(r.cancelled);
        QVERIFY(r.error.isEmpty());
        QCOMPARE(files(dir.path()), QStringList{"yomi.csv"});
        QCOMPARE(testutil::readFile(dir.filePath("yomi.csv")), QByteArray("old\r\n"));
    }

    // The watch sees each table read grow to its size; one that says stop ends the import
    // with a fault that names the table.
    void readWatchStops() {
        QTemporaryDir dir;
        const auto files = gtfsfixture::feed(gtfsfixture::Translations::Current);
        for (auto it = files.begin(); it != files.end(); ++it)
            QVERIFY(testutil::writeFile(dir.filePath(it.key()), it.value()));
        GtfsError e;
        auto feed = GtfsFeed::open(dir.path(), &e);
        QVERIFY(feed);
        QStringList seen;
        feed->setReadWatch([&](const QString& table, qint64 done, qint64 size) {
            if (done == size) seen << table;
            return table != QStringLiteral("stop_times.txt");
        });
        GtfsImportOptions opt;
        opt.routeId = QStringLiteral("R1");
        QVERIFY(!importRoute(*feed, opt, &e));
        QCOMPARE(e.message, QStringLiteral("stop_times.txt: reading stopped"));
        QVERIFY(seen.contains(QStringLiteral("trips.txt")));
        feed->setReadWatch({});
        QVERIFY(importRoute(*feed, opt, &e));
    }
};

QTEST_MAIN(TstGtfsOutput)
#include "tst_gtfsoutput.moc"
