// The ticket preview page: the plug-in choice, its capabilities and the ticket date.
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include "board/forms.h"
#include "console/frmCtl.h"
#include "options/frmOption.h"
#include "platform/msgbox.h"
#include "reslib/dialogs.h"
#include "reslib/plugin.h"
#include "reslib/plugin_format.h"

namespace {

QString yesNo(bool can) { return can ? QStringLiteral("---> 可能") : QStringLiteral("---> 不可"); }

}  // namespace

bool frmOption::SetPlgin(const QString& plgFile) {
    if (plgFile.isEmpty()) return false;
    reslib::PlgInfo info{};
    if (reslib::RQ4_GetPlgInfo(plgFile, info) == 0) return false;

    reslib::RQ4_SetPlgComment(plgFile, txtPlginComment);
    plgRemarks_ = txtPlginComment->toPlainText();

    List1->clear();
    List1->addItem(QStringLiteral("日付の印字 ") + yesNo(info.printsDate == 1));
    List1->addItem(QStringLiteral("時刻の印字 ") + yesNo(info.printsTime == 1));
    List1->addItem(QStringLiteral("系統番号の印字 ") + yesNo(info.printsRoute == 1));
    List1->addItem(QStringLiteral("停名の印字 ") + yesNo(info.printsStop == 1));
    List1->addItem(QStringLiteral("バーコード印字 ") + yesNo(info.printsBarcode == 1));
    if (info.printsBarcode == 1) {
        List1->addItem(QStringLiteral("バーコード本数 ---> ") + QString::number(info.barcodeCount));
        List1->addItem(QStringLiteral("バーコード系統方式 ") + (info.barcodeScheme == 1
                                                                    ? QStringLiteral("---> 連番式")
                                                                    : QStringLiteral("---> 系統番号＋往復フラグ")));
        // A plug-in that leaves max_route or last_stop out sets no upper bound ("1 ～ 0" would read
        // as none at all); the bar codes then take any route or stop.
        const auto upTo = [](int bound) { return bound > 0 ? QString::number(bound) : QStringLiteral("上限なし"); };
        List1->addItem(QStringLiteral("設定可能な系統範囲 ") + QStringLiteral("---> 1 ～ ") + upTo(info.maxRoute));
        List1->addItem(QStringLiteral("停留所認識範囲 ---> ") + QString::number(info.firstStop) +
                       QStringLiteral(" ～ ") + upTo(info.lastStop));
    }
    List1->addItem(QStringLiteral("社名切り替え:") + yesNo(info.companyCount >= 1));

    frmCtl& console = forms::console();
    console.picSeirikenPrev->resize(info.width, info.height);
    if (info.companyCount >= 1) reslib::RQ4_SetCorpAddList(plgFile, console.Combo1);
    return true;
}

void frmOption::Command1_Click() {
    const QString path =
        reslib::Rq3FileDlg(this, 0, {QStringLiteral("整理券プラグイン(*.4SP)"), QStringLiteral("*.4SP")}, QString(),
                           QStringLiteral("プラグインの選択"));
    // The chooser refuses a path the settings file (code page 932) cannot hold.
    if (path.isEmpty()) return;

    forms::console().Combo1->clear();
    if (SetPlgin(path)) {
        txtSeiriPlgDir->setText(path);
        return;
    }
    platform::msgBox(QStringLiteral("指定したファイルはプラグインでないか、内容が不正です"), platform::MsgButtons::Ok,
                     platform::MsgIcon::Critical, QStringLiteral("プラグインロードエラー"), this);
    // The box cannot say where the file is wrong; the remarks box can, below the remarks
    // of the plug-in still in use, so the page shows that one throughout.
    const QString fault = reslib::plugin::firstFault(path);
    const QString inUse = txtSeiriPlgDir->text();
    const QString refused =
        inUse.isEmpty() ? QStringLiteral("%1 を読み込めませんでした。\n%2").arg(QFileInfo(path).fileName(), fault)
                        : QStringLiteral("%1 を読み込めませんでした（%2 を使い続けます）。\n%3")
                              .arg(QFileInfo(path).fileName(), QFileInfo(inUse).fileName(), fault);
    const QString remarks = inUse.isEmpty() ? QString() : plgRemarks_;
    txtPlginComment->setPlainText(remarks.isEmpty() ? refused : remarks + QStringLiteral("\n\n――\n") + refused);
}

// Clearing leaves the console's company list and preview size as they are.
void frmOption::Command11_Click() {
    txtSeiriPlgDir->clear();
    txtPlginComment->clear();
    plgRemarks_.clear();
    List1->clear();
}

void frmOption::Command7_Click() {
    reslib::SystemTime date{};
    if (reslib::Call_dlg111(this, date) == 0) return;
    Label10->setText(QStringLiteral("%1/%2/%3")
                         .arg(date.wYear)
                         .arg(date.wMonth, 2, 10, QLatin1Char('0'))
                         .arg(date.wDay, 2, 10, QLatin1Char('0')));
}

void frmOption::chkUseSeiriPrev_Click() {
    const bool on = chkUseSeiriPrev->isChecked();
    for (QGroupBox* f : {Frame10, Frame7}) {
        f->setEnabled(on);
        f->setVisible(on);
    }
}
