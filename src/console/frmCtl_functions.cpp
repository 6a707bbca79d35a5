// The console's own functions: its load, the backlight, the scroll settings, the preview
// toggle and copy, the settings and version buttons, and its part of the settings record.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "board/Form1.h"
#include "board/forms.h"
#include "formats/DataIo.h"
#include "console/TapeHost.h"
#include "console/frmCtl.h"
#include "options/frmOption.h"
#include "options/mdlIniIo.h"
#include "platform/appinfo.h"
#include "platform/bgr.h"
#include "platform/limits.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/readfile.h"
#include "platform/twips.h"
#include "platform/window.h"
#include "reslib/dialogs.h"
#include "sound/mdlM_Tape.h"
#include "stopname/ChimeiCtl_B.h"

namespace {

// Error numbers of the picture loading, as the backlight box reports them.
constexpr int kErrFileNotFound = 53;
constexpr int kErrPathFileAccess = 75;
constexpr int kErrPathNotFound = 76;
constexpr int kErrInvalidPicture = 481;

QString errorText(int number) {
    switch (number) {
        case 7:
        case 28:
        case 51:
            return QStringLiteral(
                "　内部的なエラーです。かざぐるま舎へ報告してください。エラー場所：frmCtl.Option4_Click()");
        case 53:
        case 75:
        case 76: return QStringLiteral("　画像ファイルが見つからないか、指定している場所が不正です。");
        case 57:
        case 68: return QStringLiteral("　デバイスエラーもしくは準備が出来ていません。");
        case 481: return QStringLiteral("　指定した画像の内容が不正です。この部分では扱えません。");
        default: return {};
    }
}

// A JPEG or bitmap cut short still decodes, the missing part filled in grey: tell it by
// the file. A JPEG's last scan must be followed by its end marker; an uncompressed
// bitmap must hold every row its header promises.
bool cutShort(const QByteArray& b, const QByteArray& format) {
    if (format == "jpeg") {
        const qsizetype scan = b.lastIndexOf("\xFF\xDA");
        return scan < 0 || b.indexOf("\xFF\xD9", scan) < 0;
    }
    if (format == "bmp" && b.size() >= 34) {
        const auto* p = reinterpret_cast<const uchar*>(b.constData());
        const quint32 compression = qFromLittleEndian<quint32>(p + 30);
        if (qFromLittleEndian<quint32>(p + 14) < 40 || (compression != 0 && compression != 3)) return false;
        const qint64 width = qFromLittleEndian<qint32>(p + 18);
        const qint64 height = qFromLittleEndian<qint32>(p + 22);
        const qint64 bits = qFromLittleEndian<quint16>(p + 28);
        const qint64 stride = (std::abs(width) * bits + 31) / 32 * 4;
        return b.size() < qint64(qFromLittleEndian<quint32>(p + 10)) + stride * std::abs(height);
    }
    return false;
}

// Loads a panel picture: bitmap, GIF or JPEG, told by content. 0, or the error number.
int loadPicture(const QString& path, QImage& out) {
    const QFileInfo fi(path);
    if (!fi.exists()) return fi.dir().exists() ? kErrFileNotFound : kErrPathNotFound;
    // Read once, up to the cap, and decoded from memory: a pipe or a device is refused
    // without blocking, and a picture larger than any panel is not read at all.
    platform::ReadResult read = platform::readFile(path, limits::kMaxPictureFileBytes);
    if (read.fault == platform::ReadFault::TooLarge) return kErrInvalidPicture;
    if (!read.ok()) return kErrPathFileAccess;
    QBuffer buffer(&read.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format != "bmp" && format != "gif" && format != "jpeg") return kErrInvalidPicture;
    QImage img = reader.read();
    if (img.isNull() || cutShort(read.bytes, format)) return kErrInvalidPicture;
    out = std::move(img);
    return 0;
}

}  // namespace

// ---- load ------------------------------------------------------------------------------

void frmCtl::ensureVoice() {
    if (voiceStarted_) return;
    voiceStarted_ = true;
    mdlM_Tape::TapeInit();
    updateTips();
}

// The first drawing of the console is what the user waits for; the voice follows it.
bool frmCtl::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Paint && !voiceStarted_ && !voiceScheduled_) {
        voiceScheduled_ = true;
        QTimer::singleShot(0, this, [this] { ensureVoice(); });
    }
    return handled;
}

void frmCtl::Form_Load() {
    forms::board().setWindowTitle(QStringLiteral("ナナホシ - 型番:") + appinfo::modelName());
    const QRegion keyShape = window::roundRectRegion(2, 2, 28, 25, 2, 2);
    for (QPushButton* b : CommandButton1) window::setRegion(b, keyShape);
    mdlM_Tape::setHost(&console::tapeHost());
    updateTips();
    // The bars tell the element only of changes: hand it what they show from the start.
    HScroll1_Change(0);
    HScroll1_Change(1);
    setUpChimeiWindow();
}

// ---- backlight -------------------------------------------------------------------------

bool frmCtl::FileExists(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo fi(path);
    const QString name = fi.fileName();
    if (name.contains(u'*') || name.contains(u'?')) {
        QDir dir = fi.dir();
        return !dir.entryList(QStringList{name}, QDir::Files | QDir::Hidden | QDir::System).isEmpty();
    }
    return QFileInfo(paths::resolveNoCase(path)).isFile();
}

void frmCtl::Option4_Click(int index) {
    if (index < 0 || index > 2) return;
    frmOption& o = forms::options();
    Form1& board = forms::board();
    const int32_t colour = o.labelColor(index);

    // The user-panel choice of each state: OFF, ON1, ON2.
    static constexpr int userPanel[3] = {6, 2, 5};
    int error = 0;
    if (o.Option3[1]->isChecked() && o.Option3[userPanel[index]]->isChecked()) {
        const QString file = o.txtSelectPanel[index]->text();
        if (FileExists(file)) {
            QImage picture;
            error = loadPicture(paths::resolveNoCase(file), picture);
            if (error == 0) board.setPicture(picture);
        }
    } else {
        board.setPicture(board.imgRes[index]);
    }

    if (error != 0)
        platform::msgBox(
            QStringLiteral("エラーです。\r\n\r\nエラーコード：") + QString::number(error) + errorText(error),
            platform::MsgButtons::Ok, platform::MsgIcon::Critical, QStringLiteral("エラー"), this);

    board.setLabelColor(colour);
}

int frmCtl::Backlight() const {
    for (int i = 0; i < 3; ++i)
        if (Option4[i]->isChecked()) return i;
    return 0;
}

// ---- scroll settings, preview ----------------------------------------------------------

void frmCtl::HScroll1_Change(int index) {
    if (index < 0 || index > 1) return;
    Label1[index]->setText(QString::number(HScroll1[index]->value()));
    ChimeiCtl_B* chimei = forms::board().ChimeiCtl;
    chimei->setSpeed(static_cast<int16_t>(HScroll1[0]->value()));
    chimei->setScrollStartWait(HScroll1[1]->value());
}

void frmCtl::Check4_Click() {
    if (Check4->isChecked()) {
        const int wider = twips::px(kWidthOpen - kWidthClosed);
        if (widthTwips() != kWidthOpen) keepOnScreen(wider);
        setWidthTwips(kWidthOpen);
        Check4->setText(QStringLiteral("<<"));
        Check4->setToolTip(QStringLiteral("整理券プレビューを隠します"));
        // The ticket of the stop the bus stands at, not a blank until the next step; the
        // display erase is enabled exactly while a route is set.
        if (Check1->isEnabled() && !Check1->isChecked()) drawPreview(static_cast<int16_t>(DataIo::CurStop + 1));
    } else {
        setWidthTwips(kWidthClosed);
        // Back to where the preview found the console.
        if (previewShift_ > 0) move(pos() + QPoint(previewShift_, 0));
        previewShift_ = 0;
        Check4->setText(QStringLiteral(">>"));
        Check4->setToolTip(QStringLiteral("整理券プレビューを開きます"));
    }
}

void frmCtl::keepOnScreen(int wider) {
    previewShift_ = 0;
    const QScreen* sc = screen();
    if (!sc) return;
    const QRect area = sc->availableGeometry();
    const QRect outer = frameGeometry();
    const int over = outer.x() + outer.width() + wider - (area.x() + area.width());
    // Never past the left edge: a console wider than the screen keeps its left side.
    const int shift = std::min(over, outer.x() - area.x());
    if (shift <= 0) return;
    move(pos() - QPoint(shift, 0));
    previewShift_ = shift;
}

void frmCtl::picSeirikenPrev_MouseDown(Qt::MouseButton button, QPoint pos) {
    if (button == Qt::RightButton) MnuHide->popup(picSeirikenPrev->mapToGlobal(pos));
}

void frmCtl::MnuHideCopy_Click() {
    QClipboard* clip = QApplication::clipboard();
    clip->clear();
    clip->setImage(picSeirikenPrev->image());
}

// ---- settings and version --------------------------------------------------------------

void frmCtl::Command4_Click() {
    Form1& board = forms::board();
    board.setEnabled(false);
    setEnabled(false);
    forms::options().exec();
    board.setEnabled(true);
    setEnabled(true);

    const int row = DataIo::CurStop + 1;
    board.ChimeiCtl->SetChimei(QString());
    if (row >= 1 && row <= DataIo::kRows) board.ChimeiCtl->SetChimei(DataIo::FareTable[row].StopName);
}

QString frmCtl::versionText() const {
    const QString eol = QStringLiteral("\r\n");
    return QStringLiteral("型番：") + appinfo::modelName() + eol + QStringLiteral("バージョン：") +
           appinfo::versionText() + eol + eol + QStringLiteral("ナナホシDor4") + eol + QStringLiteral("(C) ") +
           QString::number(now().date().year()) + eol + eol + QStringLiteral("設定ファイル：") +
           QDir::toNativeSeparators(mdlIniIo::iniFileName()) + eol;
}

void frmCtl::Command8_Click() {
    Form1& board = forms::board();
    board.setEnabled(false);
    reslib::Call_dlg110(this, 1, versionText());
    board.setEnabled(true);
}

// ---- settings record -------------------------------------------------------------------

void frmCtl::GetCtrlDataInfo() {
    IniRecord& r = mdlIniIo::Ini;
    // The client area's place: unlike the frame's, it is known before the window manager
    // has framed the window, so a restored console does not creep by its caption height.
    r.CtlLeft = twips::fromPx(geometry().x());
    r.CtlTop = twips::fromPx(geometry().y());
    r.Scroll[0] = HScroll1[0]->value();
    r.Scroll[1] = HScroll1[1]->value();
    r.EntryMode = EntryMode;
    r.PreviewOpen = iniCheck(Check4->isChecked());
    r.LateNight = iniCheck(Check2->isChecked());
}

void frmCtl::SetCtrlDataInfo() {
    const IniRecord& r = mdlIniIo::Ini;
    setGeometry(QRect(window::ontoScreen(QPoint(twips::px(r.CtlLeft), twips::px(r.CtlTop)), size()), size()));
    HScroll1[0]->setValue(r.Scroll[0]);
    HScroll1[1]->setValue(r.Scroll[1]);
    EntryMode = r.EntryMode == 1 ? 1 : 0;
    Check4->setChecked(r.PreviewOpen == 1);
    Check2->setChecked(r.LateNight == 1);
    Frame1_DblClick(EntryMode);
}
