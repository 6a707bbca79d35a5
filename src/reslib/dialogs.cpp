/*
 * Shows modal dialogs and choosers and hands the choice back through the return value and
 * reference arguments. Each public function first looks for an active replacement; if there is
 * one, it packs the arguments into a call record, lets the replacement answer and copies any
 * in/out fields back, without building a Qt dialog. Otherwise the dialog lives on the stack, owns
 * the widgets made for it, and is read after exec() returns.
 */
#include "reslib/dialogs.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QColorDialog>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/bgr.h"
#include "platform/cp932.h"
#include "platform/msgbox.h"

namespace reslib {

namespace {

// The box belongs to dlg and drives its accept and reject, so callers need only add it to their
// layout and test the result of exec().
QDialogButtonBox* okCancel(QDialog& dlg, bool withCancel) {
    auto* box = new QDialogButtonBox(&dlg);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    if (withCancel) box->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    return box;
}

// The library hands back code page 932 text: a path it cannot hold is refused here,
// when chosen, rather than mangled later when saved.
QString acceptablePath(const QString& path) {
    if (path.isEmpty() || cp932::canEncode(path)) return path;
    platform::msgBox(QStringLiteral("この名前には使用できない文字が含まれています。\n") + path,
                     platform::MsgButtons::Ok, platform::MsgIcon::Exclamation);
    return {};
}

// Qt reads a filter's masks from its last parentheses and matches them case-blind, as
// the system chooser does. "Wave(*.wav)" + "*.wav" stays as it is; a description that
// does not end in its own masks gets them appended: "Sounds" + "*.wav;*.mp3" ->
// "Sounds (*.wav *.mp3)".
QStringList qtFilters(const QStringList& pairs) {
    QStringList out;
    // Steps over whole pairs; a description left without a pattern at the end is dropped.
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
        QStringList masks;
        for (const QString& m : pairs[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!m.trimmed().isEmpty()) masks << m.trimmed();
        // A pattern with no masks, such as "" or " ; ", matches every file.
        if (masks.isEmpty()) masks << QStringLiteral("*");
        const QString own = QLatin1Char('(') + masks.join(QLatin1Char(' ')) + QLatin1Char(')');
        const QString& desc = pairs[i];
        out << (desc.endsWith(own) ? desc : desc + QLatin1Char(' ') + own);
    }
    return out;
}

}  // namespace

// The references are changed after OK or by a replacement; a cancel in the Qt dialog returns
// before any of them is written.
int Call_dlg100(QWidget* owner, int keta, int& zeroMode, int& shift, int& fillZero) {
    if (auto* r = ScopedDlg100::current()) {
        Dlg100Call call{owner, keta, zeroMode, shift, fillZero};
        const int result = r->answer(call);
        zeroMode = call.zeroMode;
        shift = call.shift;
        fillZero = call.fillZero;
        return result;
    }
    // At least one place, so that the range 0..places - 1 below cannot turn upside down.
    const int places = keta < 1 ? 1 : keta;

    QDialog dlg(owner);
    dlg.setWindowTitle(QStringLiteral("表示設定"));
    auto* layout = new QVBoxLayout(&dlg);

    auto* modes = new QGroupBox(QStringLiteral("0・-1・空欄の表示"), &dlg);
    auto* modeLayout = new QVBoxLayout(modes);
    auto* group = new QButtonGroup(&dlg);
    const QString modeText[4] = {
        QStringLiteral("0と空欄は消灯、-1は「-1」と表示"),
        QStringLiteral("0と空欄は「0」と表示"),
        QStringLiteral("-1は「0」と表示、0と空欄は消灯"),
        QStringLiteral("0・-1・空欄はすべて「0」と表示"),
    };
    // The button id is the zeroMode value itself, so the order of modeText fixes what each number
    // means, and checkedId() can be stored without a translation.
    for (int m = 0; m < 4; ++m) {
        auto* b = new QRadioButton(modeText[m], modes);
        b->setObjectName(QStringLiteral("zeroMode%1").arg(m));
        group->addButton(b, m);
        modeLayout->addWidget(b);
    }
    // A rule the dialog does not know stays as it is unless one is picked.
    if (auto* b = group->button(zeroMode)) b->setChecked(true);
    layout->addWidget(modes);

    auto* form = new QFormLayout;
    auto* shiftBox = new QSpinBox(&dlg);
    shiftBox->setObjectName(QStringLiteral("shift"));
    // The range has to be set before the value, because setValue clamps to the current range. With
    // keta 6 the range is 0..5, so an incoming shift of 9 shows as 5, and OK then writes 5 back.
    shiftBox->setRange(0, places - 1);
    shiftBox->setSuffix(QStringLiteral(" 桁"));
    shiftBox->setValue(shift);
    form->addRow(QStringLiteral("右端から空ける桁数:"), shiftBox);
    auto* fillBox = new QSpinBox(&dlg);
    fillBox->setObjectName(QStringLiteral("fillZero"));
    fillBox->setRange(0, places);
    fillBox->setSuffix(QStringLiteral(" 桁"));
    // Shown in place of the minimum, so a fill of 0 reads as none rather than as a number.
    fillBox->setSpecialValueText(QStringLiteral("なし"));
    fillBox->setValue(fillZero);
    form->addRow(QStringLiteral("0で埋める最小桁数:"), fillBox);
    layout->addLayout(form);
    layout->addWidget(okCancel(dlg, true));

    if (dlg.exec() != QDialog::Accepted) return 0;
    // checkedId() is -1 while no button is checked, which happens when zeroMode came in outside
    // 0..3 and none was picked; the caller's value is then kept.
    if (group->checkedId() >= 0) zeroMode = group->checkedId();
    shift = shiftBox->value();
    fillZero = fillBox->value();
    return 1;
}

// kind reaches a replacement but does not change the Qt dialog. That dialog gives 1 however it is
// closed.
int Call_dlg110(QWidget* owner, int kind, const QString& text) {
    if (auto* r = ScopedDlg110::current()) {
        Dlg110Call call{owner, kind, text};
        return r->answer(call);
    }
    QDialog dlg(owner);
    dlg.setWindowTitle(QStringLiteral("バージョン情報"));
    auto* layout = new QVBoxLayout(&dlg);
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    auto* label = new QLabel(shown, &dlg);
    label->setObjectName(QStringLiteral("text"));
    // Without this QLabel would guess the format, and text that looks like markup would be
    // rendered instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMargin(8);
    layout->addWidget(label);
    layout->addWidget(okCancel(dlg, false));
    dlg.exec();
    return 1;
}

// The time fields of the record are not touched by the calendar; on OK only the date and the day
// of week are replaced.
int Call_dlg111(QWidget* owner, SystemTime& date) {
    if (auto* r = ScopedDlg111::current()) {
        Dlg111Call call{owner, date};
        const int result = r->answer(call);
        date = call.date;
        return result;
    }
    QDialog dlg(owner);
    dlg.setWindowTitle(QStringLiteral("日付の選択"));
    auto* layout = new QVBoxLayout(&dlg);
    auto* cal = new QCalendarWidget(&dlg);
    cal->setObjectName(QStringLiteral("calendar"));
    // An all-zero record or a date such as 30 February is not valid and opens the calendar on
    // today.
    const QDate given(date.wYear, date.wMonth, date.wDay);
    cal->setSelectedDate(given.isValid() ? given : QDate::currentDate());
    // Activating a day, by a double click or the Enter key, counts as choosing it and pressing OK.
    QObject::connect(cal, &QCalendarWidget::activated, &dlg, &QDialog::accept);
    layout->addWidget(cal);
    layout->addWidget(okCancel(dlg, true));
    if (dlg.exec() != QDialog::Accepted) return 0;
    const QDate d = cal->selectedDate();
    date.wYear = static_cast<uint16_t>(d.year());
    date.wMonth = static_cast<uint16_t>(d.month());
    date.wDay = static_cast<uint16_t>(d.day());
    // Qt numbers Monday 1 to Sunday 7, the record Sunday 0 to Saturday 6: 7 % 7 gives 0, the
    // others stay.
    date.wDayOfWeek = static_cast<uint16_t>(d.dayOfWeek() % 7);
    return 1;
}

int Rq3ChooseColor(QWidget* owner, int32_t& color, CustomColors& custom) {
    if (auto* r = ScopedChooseColor::current()) {
        ChooseColorCall call{owner, color, custom};
        const int result = r->answer(call);
        color = call.color;
        custom = call.custom;
        return result;
    }
    // Qt's chooser keeps sixteen custom colours; the block's seventeenth is the caller's.
    const int n = QColorDialog::customCount();
    // Qt holds the custom colours for the whole program, not per dialog, so the caller's block is
    // loaded before each run and read back after it.
    for (int i = 0; i < n && i < 16; ++i) QColorDialog::setCustomColor(i, bgr::toColor(custom[i]));
    QColorDialog dlg(bgr::toColor(color), owner);
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    const bool chosen = dlg.exec() == QDialog::Accepted;
    // Custom colours the user defined survive a cancel, as with the system chooser.
    for (int i = 0; i < n && i < 16; ++i)
        custom[i] = static_cast<int32_t>(bgr::fromColor(QColorDialog::customColor(i)));
    // The cancel is handled after the custom colours are read back, and leaves color alone.
    if (!chosen) return 0;
    color = static_cast<int32_t>(bgr::fromColor(dlg.selectedColor()));
    return 1;
}

// flags is passed on to a replacement and has no effect on the Qt dialog.
QString Rq3FileDlg(QWidget* owner, int32_t flags, const QStringList& filter, const QString& initial,
                   const QString& title) {
    if (auto* r = ScopedFileDlg::current()) {
        FileDlgCall call{owner, flags, filter, initial, title};
        return r->answer(call);
    }
    QFileDialog dlg(owner, title, initial);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    const QStringList filters = qtFilters(filter);
    if (!filters.isEmpty()) dlg.setNameFilters(filters);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    // A refused path comes back empty, which the caller sees the same way as a cancel; the user
    // has been told by then.
    return acceptablePath(dlg.selectedFiles().constFirst());
}

QString Rq3FolderDlg(QWidget* owner, const QString& title) {
    if (auto* r = ScopedFolderDlg::current()) {
        FolderDlgCall call{owner, title};
        return r->answer(call);
    }
    QFileDialog dlg(owner, title);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // Directory mode makes the chosen entry a folder, and the option below hides files from the
    // list. The path goes through the same code page check as a file.
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return acceptablePath(dlg.selectedFiles().constFirst());
}

}  // namespace reslib
