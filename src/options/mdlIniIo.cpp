#include "options/mdlIniIo.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include "board/Form1.h"
#include "board/M_Degit.h"
#include "board/forms.h"
#include "console/frmCtl.h"
#include "options/frmOption.h"
#include "platform/appinfo.h"
#include "platform/cp932.h"
#include "platform/msgbox.h"
#include "stopname/ChimeiCtl_B.h"

#include <QScrollBar>
#include <algorithm>
#include <optional>

namespace mdlIniIo {

IniRecord Ini;

namespace {

constexpr int16_t kDegitCount = 80;
// Seventeen texts of at most 65535 bytes each, and the fixed fields.
constexpr qint64 kMaxFileSize = 718 + 17 * 65535;

// Every field of the file in its order, for reading and writing alike.
template <class F>
void visit(IniRecord& r, F& f) {
    // 1 data folders
    f.text(r.FareFolder, "Text2(0)");
    f.text(r.TapeFolder, "Text2(1)");
    // 2 panel and ticket-number labels
    f.i16(r.AutoLabels);
    for (int32_t& c : r.LabelColor) f.i32(c);
    f.i16(r.LabelStyle);
    f.i16(r.LabelPadZero);
    f.i16(r.PanelAuto);
    f.i16(r.PanelEach);
    f.i16(r.PanelOffBuiltin);
    f.i16(r.PanelOffUser);
    f.i16(r.PanelOn1Builtin);
    f.i16(r.PanelOn1User);
    f.i16(r.PanelOn2Builtin);
    f.i16(r.PanelOn2User);
    f.text(r.PanelFile[0], "txtSelectPanel(0)");
    f.text(r.PanelFile[1], "txtSelectPanel(1)");
    f.text(r.PanelFile[2], "txtSelectPanel(2)");
    // 3 digit colours and information digits
    f.i32(r.DegitBackColor);
    f.i32(r.DegitBaseColor);
    f.i32(r.DegitLitColor);
    f.i16(r.ShowOrder);
    f.i16(r.OrderPos);
    f.i16(r.OrderFromZero);
    f.i16(r.ShowTicket);
    f.i16(r.TicketPos);
    f.i16(r.ShowRoute);
    f.i16(r.RoutePos);
    f.i16(r.ShowColumn);
    f.i16(r.ColumnNo);
    f.i16(r.ColumnPos);
    // 4 stop-name display
    f.i32(r.ChimeiBackColor);
    f.i32(r.ChimeiForeColor);
    f.i16(r.ChimeiFontMode);
    f.i16(r.ChimeiBold);
    // 5 sounds
    f.text(r.SoundRouteSet, "txtSelectSound(0)");
    f.text(r.SoundReset, "txtSelectSound(1)");
    f.i16(r.StepAlways);
    f.i16(r.StepByColumn);
    f.i16(r.StepSync);
    f.i16(r.StepAsync);
    f.text(r.SoundStep, "txtSelectSound(7)");
    f.i16(r.StepColumn);
    f.text(r.SoundStepValue[0], "txtSelectSound(8)");
    f.text(r.SoundStepValue[1], "txtSelectSound(9)");
    f.text(r.SoundStepValue[2], "txtSelectSound(10)");
    f.i16(r.PreAlways);
    f.i16(r.PreByFlag);
    f.i16(r.PreSync);
    f.i16(r.PreAsync);
    f.text(r.SoundPre, "txtSelectSound(3)");
    f.text(r.SoundPreFlag[0], "txtSelectSound(4)");
    f.text(r.SoundPreFlag[1], "txtSelectSound(5)");
    f.text(r.SoundPreFlag[2], "txtSelectSound(6)");
    // 6 ticket preview
    f.i16(r.UsePreview);
    f.text(r.PluginPath, "txtSeiriPlgDir");
    f.i16(r.DateAtPrint);
    f.i16(r.DateAtRouteSet);
    f.i16(r.DateFixed);
    f.text(r.FixedDate, "Label10");
    // 7 console
    f.i16(r.EntryMode);
    f.i32(r.Scroll[0]);
    f.i32(r.Scroll[1]);
    f.i16(r.LateNight);
    f.i16(r.PreviewOpen);
    f.i32(r.CtlLeft);
    f.i32(r.CtlTop);
    // 8 fare board
    f.i32(r.BoardLeft);
    f.i32(r.BoardTop);
    // 9 custom colours
    for (int32_t& c : r.CustomColors) f.i32(c);
    // 10 the entry count: written, read and dropped
    f.count(kDegitCount);
    // 11 digit settings
    for (int i = 1; i <= kDegitCount; ++i) {
        f.i16(r.Degit[i].Shift);
        f.i16(r.Degit[i].ZeroMode);
        f.i16(r.Degit[i].FillZero);
    }
}

struct Writer {
    QByteArray out;

    template <class T>
    void put(T v) {
        char b[sizeof(T)];
        qToLittleEndian(v, b);
        out.append(b, sizeof(T));
    }
    void i16(int16_t& v) { put(v); }
    void i32(int32_t& v) { put(v); }
    void count(int16_t n) { put(n); }
    void text(QString& s, const char* control) {
        const std::optional<QByteArray> bytes = cp932::tryEncode(s);
        if (!bytes)
            throw IniError{5, QStringLiteral("%1 の文字列には、設定ファイルに保存できない文字が含まれています。")
                                  .arg(QLatin1String(control))};
        if (bytes->size() > 0xFFFF)
            throw IniError{5, QStringLiteral("%1 の文字列が長すぎます。").arg(QLatin1String(control))};
        put(static_cast<uint16_t>(bytes->size()));
        out.append(*bytes);
    }
};

// Reads as if the file went on with zero bytes; a text cut by the end keeps what is there.
struct Reader {
    const QByteArray& in;
    qsizetype pos = 0;

    template <class T>
    T get() {
        char b[sizeof(T)] = {};
        for (size_t k = 0; k < sizeof(T) && pos < in.size(); ++k) b[k] = in[pos++];
        return qFromLittleEndian<T>(b);
    }
    void i16(int16_t& v) { v = get<int16_t>(); }
    void i32(int32_t& v) { v = get<int32_t>(); }
    void count(int16_t) { get<int16_t>(); }
    void text(QString& s, const char*) {
        const qsizetype n = get<uint16_t>();
        const qsizetype take = std::min(n, in.size() - pos);
        s = cp932::decode(in.mid(pos, take));
        pos += take;
    }
};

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

namespace {
std::optional<QString> g_fileName;
}

ScopedIniFileName::ScopedIniFileName(const QString& path)
    : previous_(g_fileName.value_or(QString())), hadPrevious_(g_fileName.has_value()) {
    g_fileName = path;
}

ScopedIniFileName::~ScopedIniFileName() {
    if (hadPrevious_) g_fileName = previous_;
    else g_fileName.reset();
}

QString iniFileName() {
    if (g_fileName) return *g_fileName;
    const QString dir = appinfo::exeDir();
    const QString name = appinfo::modelName();
    if (dir.isEmpty() || name.isEmpty()) return {};
    return dir.endsWith(u'/') ? dir + name + QStringLiteral(".in4") : dir + u'/' + name + QStringLiteral(".in4");
}

QByteArray toBytes(const IniRecord& rec) {
    IniRecord copy = rec;
    Writer w;
    visit(copy, w);
    return w.out;
}

IniRecord fromBytes(const QByteArray& bytes) {
    IniRecord rec;
    Reader r{bytes};
    visit(rec, r);
    return rec;
}

void SaveIni() {
    try {
        Form1& board = forms::board();
        for (int i = 1; i <= kDegitCount; ++i) {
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
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    try {
        QByteArray bytes;
        {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) throw fileError(file.error(), file.errorString());
            bytes = file.read(kMaxFileSize);
            if (file.error() != QFileDevice::NoError) throw fileError(file.error(), file.errorString());
        }
        Ini = fromBytes(bytes);

        Form1& board = forms::board();
        frmOption& options = forms::options();
        options.CustomColors = Ini.CustomColors;
        for (int i = 1; i <= kDegitCount; ++i) {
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
