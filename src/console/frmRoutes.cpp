/*
 * Lists the routes found in the fare data folder and hands the chosen one's number to the console.
 * routesIn prefers the folder's routes.csv and falls back to the file names and stops of the fare
 * files when that list can't be used. reload takes the folder from the options form and rebuilds
 * the tree from the result; the constructor calls it last, once the widgets exist. Setting a
 * route, by activating a row or by the button, goes through setRoute, which passes the text of
 * column 0 to the console.
 */
#include "console/frmRoutes.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "board/forms.h"
#include "console/frmCtl.h"
#include "formats/hy3file.h"
#include "gtfs/Feed.h"
#include "options/frmOption.h"
#include "platform/paths.h"
#include "platform/readfile.h"

#include <QLineEdit>

namespace {

constexpr qint64 kMaxListBytes = 16 * 1024 * 1024;

// routes.csv as an import writes it: a header row naming the columns.
std::optional<std::vector<frmRoutes::Route>> fromRouteList(const QString& path) {
    const platform::ReadResult read = platform::readFile(path, kMaxListBytes);
    // An empty optional sends routesIn to the fare files; an empty vector doesn't. A list with a
    // header but no usable rows therefore shows no routes, even if the folder holds fare files.
    if (!read.ok()) return std::nullopt;
    gtfs::GtfsError e;
    const std::optional<gtfs::GtfsTable> t = gtfs::parseGtfsTable(QStringLiteral("routes.csv"), read.bytes, &e);
    if (!t) return std::nullopt;
    const int number = t->column(QStringLiteral("系統番号"));
    if (number < 0) return std::nullopt;
    std::vector<frmRoutes::Route> out;
    for (size_t i = 0; i < t->rows.size(); ++i) {
        frmRoutes::Route r{t->cell(i, number),
                           t->cell(i, t->column(QStringLiteral("路線名"))),
                           t->cell(i, t->column(QStringLiteral("始発"))),
                           t->cell(i, t->column(QStringLiteral("終点"))),
                           t->cell(i, t->column(QStringLiteral("便数"))),
                           t->cell(i, t->column(QStringLiteral("運行日")))};
        // The number is what setRoute later types, so a row without one is left out.
        if (!r.number.isEmpty()) out.push_back(std::move(r));
    }
    return out;
}

// Without a list: every number that has a fare file (N.hy3) or an announcement file
// (Ntp.csv), named by the first and last stop of its fare file.
std::vector<frmRoutes::Route> fromFiles(const QDir& dir) {
    // At most five digits, so toInt can't overflow: "12.hy3" and "12TP.CSV" match, "123456.hy3"
    // doesn't.
    static const QRegularExpression name(QStringLiteral("^(\\d{1,5})(\\.hy3|tp\\.csv)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Keyed by the number as an integer, so 7.hy3, 7tp.csv and 007.hy3 all fill one entry, shown
    // as "7".
    QMap<int, frmRoutes::Route> found;
    for (const QString& file : dir.entryList(QDir::Files)) {
        const QRegularExpressionMatch m = name.match(file);
        if (!m.hasMatch()) continue;
        frmRoutes::Route& r = found[m.captured(1).toInt()];
        r.number = QString::number(m.captured(1).toInt());
        // An announcement file only proves that the number exists; its entry, already made above,
        // keeps blank stop names unless a fare file fills them.
        if (!m.captured(2).endsWith(QStringLiteral(".hy3"), Qt::CaseInsensitive)) continue;
        const platform::ReadResult read = platform::readFile(dir.filePath(file), hy3::kMaxRecordBytes);
        const hy3::Hy3Read hy = read.ok() ? hy3::readHy3(read.bytes) : hy3::Hy3Read{};
        // A fare file that can't be read or has no stops still leaves its number in the list.
        if (!hy.ok || hy.stops.empty()) continue;
        r.first = hy.stops.front().name;
        r.last = hy.stops.back().name;
    }
    // QMap iterates in ascending key order, so the result is already sorted by number.
    return {found.begin(), found.end()};
}

}  // namespace

std::vector<frmRoutes::Route> frmRoutes::routesIn(const QString& folder) {
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QString list = paths::resolveNoCase(dir.filePath(QStringLiteral("routes.csv")));
    if (auto routes = fromRouteList(list)) {
        // Compared as integers, so 9 comes before 10; a number that isn't numeric counts as 0 and
        // goes to the front.
        std::sort(routes->begin(), routes->end(),
                  [](const Route& a, const Route& b) { return a.number.toInt() < b.number.toInt(); });
        return *routes;
    }
    return fromFiles(dir);
}

frmRoutes::frmRoutes(frmCtl& ctl) : QDialog(&ctl), ctl_(ctl) {
    setWindowTitle(QStringLiteral("系統一覧"));
    lblFolder = new QLabel(this);
    lblFolder->setWordWrap(true);
    lblFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lstRoutes = new QTreeWidget(this);
    lstRoutes->setHeaderLabels({QStringLiteral("系統"), QStringLiteral("路線名"), QStringLiteral("始発"),
                                QStringLiteral("終点"), QStringLiteral("便数"), QStringLiteral("運行日")});
    lstRoutes->setRootIsDecorated(false);
    lstRoutes->setUniformRowHeights(true);
    lstRoutes->setMinimumSize(520, 220);
    cmdSet = new QPushButton(QStringLiteral("この系統にする"), this);
    cmdReload = new QPushButton(QStringLiteral("再読み込み"), this);
    cmdClose = new QPushButton(QStringLiteral("閉じる"), this);
    // In a QDialog, Enter would press an auto-default button; with this off for all three, Enter
    // on a row only activates the row.
    cmdSet->setAutoDefault(false);
    cmdReload->setAutoDefault(false);
    cmdClose->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdReload);
    buttons->addStretch(1);
    buttons->addWidget(cmdSet);
    buttons->addWidget(cmdClose);
    auto* all = new QVBoxLayout(this);
    all->addWidget(lblFolder);
    all->addWidget(lstRoutes, 1);
    all->addLayout(buttons);

    // A double-click or Enter on a row.
    connect(lstRoutes, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { setRoute(lstRoutes->indexOfTopLevelItem(item)); });
    // With no current row the index is -1, which setRoute ignores.
    connect(cmdSet, &QPushButton::clicked, this,
            [this] { setRoute(lstRoutes->indexOfTopLevelItem(lstRoutes->currentItem())); });
    connect(cmdReload, &QPushButton::clicked, this, &frmRoutes::reload);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    reload();
}

void frmRoutes::reload() {
    const QString folder = forms::options().Text2[0]->text();
    lblFolder->setText(QStringLiteral("運賃データのフォルダ：%1")
                           .arg(folder.isEmpty() ? QStringLiteral("（未設定：現在のフォルダ）")
                                                 : QDir::toNativeSeparators(folder)));
    lstRoutes->clear();
    for (const Route& r : routesIn(folder)) {
        // Passing the tree as parent appends the row and gives the tree ownership, so clear()
        // above deletes the old ones.
        auto* item = new QTreeWidgetItem(lstRoutes, {r.number, r.name, r.first, r.last, r.trips, r.days});
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int c = 0; c < lstRoutes->columnCount(); ++c) lstRoutes->resizeColumnToContents(c);
    // Gives the set button a row to act on straight away.
    if (lstRoutes->topLevelItemCount() > 0) lstRoutes->setCurrentItem(lstRoutes->topLevelItem(0));
    cmdSet->setEnabled(lstRoutes->topLevelItemCount() > 0);
}

void frmRoutes::setRoute(int row) {
    // Null for a row out of range, such as -1, and then nothing is set.
    const QTreeWidgetItem* item = lstRoutes->topLevelItem(row);
    if (item) ctl_.typeRoute(item->text(0));
}
