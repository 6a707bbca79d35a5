#include "options/mdlIniIo.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "board/Form1.h"
#include "degit/M_Degit.h"
#include "board/forms.h"
#include "console/frmCtl.h"
#include "options/frmOption.h"
#include "platform/appinfo.h"
#include "platform/cp932.h"
#include "platform/msgbox.h"
#include "platform/readfile.h"
#include "stopname/ChimeiCtl_B.h"

#include <QScrollBar>
#include <algorithm>
#include <optional>

namespace mdlIniIo {

IniRecord Ini;

namespace {

QString crlf() { return QStringLiteral("\r\n"); }

void saveFailed(const IniError& e) {
    platform::msgBox(QStringLiteral("エラー Code:") + QString::number(e.code) + crlf() + QStringLiteral("内容:") +
                     e.description);
}

void loadFailed(const IniError& e) {
    platform::msgBox(QStringLiteral("エラー Code:") + QString::number(e.code) + crlf() + QStringLiteral("内容:") +
                     e.description + crlf() + QStringLiteral("モジュール:mdlIniIo.LoadIni()"));
}

// The numbers and texts the old runtime gave the same failures.
IniError fileError(QFileDevice::FileError err, const QString& detail) {
    switch (err) {
        case QFileDevice::OpenError:
        case QFileDevice::PermissionsError: return {75, QStringLiteral("パス名が無効です。(%1)").arg(detail)};
        case QFileDevice::ResourceError: return {61, QStringLiteral("ディスクの空き容量が不足しています。(%1)").arg(detail)};
        case QFileDevice::ReadError:
        case QFileDevice::WriteError: return {57, QStringLiteral("デバイス I/O エラーです。(%1)").arg(detail)};
        default: return {57, QStringLiteral("デバイス I/O エラーです。(%1)").arg(detail)};
    }
}

IniError readError(const platform::ReadResult& r) {
    switch (r.fault) {
    case platform::ReadFault::CannotOpen: return {75, QStringLiteral("パス名が無効です。(%1)").arg(r.reason)};
    default: return {57, QStringLiteral("デバイス I/O エラーです。(%1)").arg(r.reason)};
    }
}

// The console's saved values that its controls cannot take: refused here, before the
// console is touched, as its controls would refuse them.
void checkConsoleValues(const frmCtl& ctl, const IniRecord& r) {
    for (int n = 0; n < 2; ++n) {
        const QScrollBar* bar = ctl.HScroll1[n];
        if (r.Scroll[n] < bar->minimum() || r.Scroll[n] > bar->maximum())
            throw badValue(QStringLiteral("HScroll1(%1).Value = %2").arg(n).arg(r.Scroll[n]));
    }
    if (r.EntryMode != 0 && r.EntryMode != 1)
        throw IniError{340, QStringLiteral("コントロール配列の要素 '%1' は存在しません。(Frame1)").arg(r.EntryMode)};
    if (r.PreviewOpen != 0 && r.PreviewOpen != 1)
        throw badValue(QStringLiteral("Check4.Value = %1").arg(r.PreviewOpen));
    if (r.LateNight != 0 && r.LateNight != 1) throw badValue(QStringLiteral("Check2.Value = %1").arg(r.LateNight));
}

}  // namespace

IniError badValue(const QString& what) { return {380, QStringLiteral("プロパティの値が不正です。(%1)").arg(what)}; }

ScopedIniFileName::ScopedIniFileName(const QString& path) : ScopedFile(path) {}

QString iniFileName() { return settingsplace::file(); }

QString settingsFolder() { return settingsplace::folder(); }

void SaveIni() {
    try {
        Form1& board = forms::board();
        for (int i = 1; i <= kIniDegitCount; ++i) {
            const M_Degit* d = board.Degit[i];
            Ini.Degit[i].ZeroMode = static_cast<int16_t>(d->ZeroMode());
            Ini.Degit[i].Shift = static_cast<int16_t>(d->Shift());
            Ini.Degit[i].FillZero = static_cast<int16_t>(d->FillZero());
        }
        frmOption& options = forms::options();
        options.GetOptionInfo();
        forms::console().GetCtrlDataInfo();
        board.GetFormInfo();
        Ini.CustomColors = options.CustomColors;

        const QByteArray bytes = toBytes(Ini);
        const QString path = iniFileName();
        if (path.isEmpty()) throw IniError{52, QStringLiteral("ファイル名または番号が不正です。")};
        // The old file stays whole until the new one is complete.
        QSaveFile file(path);
        // Unbuffered, so that a short write shows here: a buffered one that comes up short
        // at the commit is taken as complete.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) throw fileError(file.error(), file.errorString());
        qint64 done = 0;
        while (done < bytes.size()) {
            const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
            if (n <= 0) {
                const IniError e = fileError(file.error(), file.errorString());
                file.cancelWriting();
                throw e;
            }
            done += n;
        }
        if (!file.commit()) throw fileError(file.error(), file.errorString());
    } catch (const IniError& e) {
        saveFailed(e);
    }
}

void LoadIni() {
    const QString path = iniFileName();
    if (!platform::isRegularFile(path)) return;
    try {
        // Bytes beyond the most the fields can take are not read.
        const platform::ReadResult read = platform::readFile(path, kMaxIniFileSize, platform::Oversize::Head);
        if (read.fault != platform::ReadFault::None && read.fault != platform::ReadFault::TooLarge)
            throw readError(read);
        Ini = fromBytes(read.bytes);

        Form1& board = forms::board();
        frmOption& options = forms::options();
        options.CustomColors = Ini.CustomColors;
        for (int i = 1; i <= kIniDegitCount; ++i) {
            M_Degit* d = board.Degit[i];
            d->setZeroMode(Ini.Degit[i].ZeroMode);
            d->setShift(Ini.Degit[i].Shift);
            d->setFillZero(Ini.Degit[i].FillZero);
            d->setBackColor(Ini.DegitBackColor);
            d->setBaseForeColor(Ini.DegitBaseColor);
            d->setDegitForeColor(Ini.DegitLitColor);
            d->setValue(QStringLiteral(" "));
        }
        for (M_Degit* d : board.TimeDegit) {
            d->setBackColor(Ini.DegitBackColor);
            d->setBaseForeColor(Ini.DegitBaseColor);
            d->setDegitForeColor(Ini.DegitLitColor);
        }
        board.ChimeiCtl->setBackColor(Ini.ChimeiBackColor);
        board.ChimeiCtl->setForeColor(Ini.ChimeiForeColor);

        options.SetOptionInfo();
        frmCtl& ctl = forms::console();
        checkConsoleValues(ctl, Ini);
        ctl.SetCtrlDataInfo();
        board.SetFormInfo();
        options.SetProp();
    } catch (const IniError& e) {
        loadFailed(e);
    }
}

}  // namespace mdlIniIo
