#include "options/mdlIniIo.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "board/Form1.h"
#include "degit/M_Degit.h"
#include "board/forms.h"
#include "console/frmCtl.h"
#include "options/frmOption.h"
#include "platform/appinfo.h"
#include "platform/cp932.h"
#include "platform/msgbox.h"
#include "platform/readfile.h"
#include "platform/savefile.h"
#include "stopname/ChimeiCtl_B.h"

#include <QScrollBar>
#include <algorithm>
#include <optional>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mdlIniIo {

IniRecord Ini;

namespace {

QString crlf() { return QStringLiteral("\r\n"); }

void loadFailed(const IniError& e, const QString& kept) {
    platform::msgBox(QStringLiteral("エラー Code:") + QString::number(e.code) + crlf() + QStringLiteral("内容:") +
                     e.description + crlf() + kept + QStringLiteral("モジュール:mdlIniIo.LoadIni()"));
}

// The next save writes start values for everything after a failure: the file as it was
// is kept beside it first, replacing an older copy. Says where, for the load's box.
QString keepFailedFile(const QString& path, const QByteArray& bytes) {
    const QString bak = path + QStringLiteral(".bak");
    const platform::SaveResult saved = platform::saveFile(bak, bytes);
    if (saved.ok)
        return QStringLiteral("読み込めなかった設定ファイルを %1 として残しました。")
                   .arg(QDir::toNativeSeparators(bak)) +
               crlf();
    return QStringLiteral("読み込めなかった設定ファイルを残せませんでした。終了時に上書きされます。(%1)")
               .arg(saved.reason) +
           crlf();
}

// A temporary file of a safe save lives only until its rename: one still there after a
// minute was left by a save that was killed.
void removeStaleTemps(const QString& path) {
    const QFileInfo fi(path);
    const QString prefix = fi.fileName() + u'.';
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-60);
    for (const QFileInfo& t :
         QDir(fi.absolutePath())
             .entryInfoList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const QString tail = t.fileName().mid(prefix.size());
        const bool random =
            std::all_of(tail.begin(), tail.end(), [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; });
        if (random && t.lastModified().toUTC() < before) QFile::remove(t.absoluteFilePath());
    }
}

// A failure as the error number and text that the settings messages show.
IniError fileError(QFileDevice::FileError err, const QString& detail) {
    switch (err) {
        case QFileDevice::OpenError:
        case QFileDevice::PermissionsError: return {75, QStringLiteral("パス名が無効です。(%1)").arg(detail)};
        case QFileDevice::ResourceError:
            return {61, QStringLiteral("ディスクの空き容量が不足しています。(%1)").arg(detail)};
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

namespace {

// Writes over the file in place, for a folder that refuses the temporary file of a safe
// save while the file itself may be written (a prepared file in a shared install). The
// old bytes are overwritten, never truncated first, and the end is cut only after every
// byte is down and flushed.
void writeInPlace(const QString& path, const QByteArray& bytes) {
    // Opened without blocking and checked on the descriptor: nothing but a regular file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw fileError(QFileDevice::OpenError, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw fileError(QFileDevice::OpenError, platform::saveRefusal(path));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw fileError(file.error(), file.errorString());
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) throw fileError(file.error(), file.errorString());
        done += n;
    }
    if (!file.resize(bytes.size()) || !file.flush()) throw fileError(file.error(), file.errorString());
    if (::fsync(file.handle()) != 0)
        throw fileError(QFileDevice::WriteError, QString::fromLocal8Bit(std::strerror(errno)));
    file.close();
    if (file.error() != QFileDevice::NoError) throw fileError(file.error(), file.errorString());
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // The old file stays whole until the new one is complete, and only a regular file is
    // ever replaced: a link to a device or a pipe is refused, not followed.
    platform::SaveFile file(path);
    // Unbuffered, so that a short write shows here: a buffered one that comes up short
    // at the commit is taken as complete.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (file.refused()) throw fileError(QFileDevice::OpenError, file.errorString());
        const IniError e = fileError(file.error(), file.errorString());
        const QFileInfo fi(path);
        if (fi.isFile() && fi.isWritable() && !QFileInfo(fi.absolutePath()).isWritable())
            return writeInPlace(path, bytes);
        throw e;
    }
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
    if (!file.commit()) throw fileError(file.refused() ? QFileDevice::OpenError : file.error(), file.errorString());
}

}  // namespace

std::optional<IniError> WriteIni() {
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
        writeFile(path, bytes);
        return std::nullopt;
    } catch (const IniError& e) { return e; }
}

bool SaveIni() {
    const std::optional<IniError> e = WriteIni();
    if (!e) return true;
    const platform::MsgResult answer = platform::msgBox(
        QStringLiteral("エラー Code:") + QString::number(e->code) + crlf() + QStringLiteral("内容:") + e->description +
            crlf() + QStringLiteral("ファイル:") + QDir::toNativeSeparators(iniFileName()) + crlf() + crlf() +
            QStringLiteral("設定を保存せずに終了しますか？") + crlf() +
            QStringLiteral("（「いいえ」でナナホシに戻ります。保存できるようにしてから、もう一度終了してください。）"),
        platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation);
    return answer == platform::MsgResult::Yes;
}

void LoadIni() {
    const QString path = iniFileName();
    if (path.isEmpty()) return;
    removeStaleTemps(path);
    if (!platform::isRegularFile(path)) return;
    std::optional<QByteArray> bytes;  // once read
    try {
        // Bytes beyond the most the fields can take are not read.
        platform::ReadResult read = platform::readFile(path, kMaxIniFileSize, platform::Oversize::Head);
        if (read.fault != platform::ReadFault::None && read.fault != platform::ReadFault::TooLarge)
            throw readError(read);
        bytes = std::move(read.bytes);
        Ini = fromBytes(*bytes);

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
    } catch (const IniError& e) { loadFailed(e, bytes ? keepFailedFile(path, *bytes) : QString()); }
}

}  // namespace mdlIniIo
