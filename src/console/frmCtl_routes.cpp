// The console's route data: a feed imported into a data folder, and the routes of the
// fare data folder listed to pick from.
#include <QAction>
#include <QMenu>

#include "console/frmCtl.h"
#include "console/frmImport.h"
#include "console/frmRoutes.h"
#include "board/forms.h"
#include "options/frmOption.h"

#include <QLineEdit>

namespace {

void showWindow(QWidget* w) {
    w->show();
    w->raise();
    w->activateWindow();
}

}  // namespace

void frmCtl::setUpRouteData() {
    MnuCtlImport = new QAction(QStringLiteral("路線データを取り込む..."), MnuCtl);
    MnuCtlRoutes = new QAction(QStringLiteral("系統一覧..."), MnuCtl);
    MnuCtl->insertActions(MnuCtlKeys, {MnuCtlImport, MnuCtlRoutes});
    connect(MnuCtlImport, &QAction::triggered, this, [this] {
        frmImport* w = importWindow();
        if (!w->isVisible() && w->txtData->text().isEmpty())
            w->setDataFolder(forms::options().Text2[0]->text());
        showWindow(w);
    });
    connect(MnuCtlRoutes, &QAction::triggered, this, [this] {
        frmRoutes* w = routesWindow();
        w->reload();  // the folder or its files may have changed since
        showWindow(w);
    });
}

frmImport* frmCtl::importWindow() {
    if (!importWindow_) {
        importWindow_ = new frmImport(this);
        // What it imported shows in the route list at once.
        connect(importWindow_, &frmImport::imported, this, [this](bool ok) {
            if (ok && routesWindow_ && routesWindow_->isVisible()) routesWindow_->reload();
        });
    }
    return importWindow_;
}

frmRoutes* frmCtl::routesWindow() {
    if (!routesWindow_) routesWindow_ = new frmRoutes(*this);
    return routesWindow_;
}

bool frmCtl::typeRoute(const QString& number) {
    CommandButton1_Click(10);
    for (QChar c : number)
        if (c.isDigit()) CommandButton1_Click(c.digitValue());
    Command1_Click(1);
    return routeSetOk_;
}
