#include "board/ChimeiWindow.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QPainter>

#include "options/mdlIniIo.h"
#include "platform/appinfo.h"
#include "platform/bgr.h"
#include "platform/paths.h"
#include "platform/sidefile.h"
#include "platform/window.h"
#include "stopname/ChimeiCtl_B.h"

namespace {
std::optional<QString> g_sideFile;
}

ChimeiWindow::ScopedSideFile::ScopedSideFile(const QString& path) : ScopedReplace(g_sideFile, path) {}

QString ChimeiWindow::sideFileName() {
    if (g_sideFile) return *g_sideFile;
    const QString ini = mdlIniIo::iniFileName();
    const QString folder = ini.isEmpty() ? appinfo::exeDir() : QFileInfo(ini).absolutePath();
    return paths::join(folder, appinfo::modelName() + QStringLiteral("chimei.ini"));
}

ChimeiWindow::ChimeiWindow(ChimeiCtl_B* source, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool), source_(source) {
    setWindowTitle(QStringLiteral("停留所名表示器"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(source->width() * kScale + 2 * kMargin, source->height() * kScale + 2 * kMargin);
    window::setRegion(this, window::roundRectRegion(0, 0, width() + 1, height() + 1, 3 * kMargin, 3 * kMargin));
    window::enableDrag(this);
    connect(source, &ChimeiCtl_B::Shown, this, [this] { update(); });
    // A drag moves the window many times; the file is written once it rests.
    saveLater_.setSingleShot(true);
    saveLater_.setInterval(300);
    connect(&saveLater_, &QTimer::timeout, this, &ChimeiWindow::save);
}

// A place not yet written when the window goes is written now.
ChimeiWindow::~ChimeiWindow() {
    if (saveLater_.isActive()) save();
}

void ChimeiWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!source_) return;
    p.fillRect(rect(), QColor(0x30, 0x30, 0x30));  // the rim
    const QWidget* win = source_->Picture2();
    const QWidget* pic = source_->Picture1();
    // What the element shows: its window, clipped to the element, with the name picture in it.
    const QRect shown = QRect(QPoint(0, 0), source_->size()) & win->geometry();
    p.translate(kMargin, kMargin);
    p.scale(kScale, kScale);
    p.setClipRect(shown);
    p.fillRect(shown, bgr::toColor(source_->BackColor()));
    p.drawImage(win->pos() + pic->pos(), source_->Picture1Image());
}

void ChimeiWindow::setShown(bool shown) {
    if (shown == isVisible()) return;
    setVisible(shown);
    if (shown) raise();
    save();
    emit shownChanged(shown);
}

void ChimeiWindow::restore() {
    const platform::SideValues s = platform::readSideFile(sideFileName(), QStringLiteral("General"));
    bool okX = false, okY = false;
    const int x = s.value(QStringLiteral("x")).toInt(&okX);
    const int y = s.value(QStringLiteral("y")).toInt(&okY);
    if (okX && okY) move(x, y);
    // As QVariant reads a text as a truth value.
    const QString v = s.value(QStringLiteral("shown")).trimmed();
    const bool shown = !v.isEmpty() && v != u"0" && v.compare(u"false", Qt::CaseInsensitive) != 0;
    if (shown != isVisible()) {
        setVisible(shown);
        emit shownChanged(shown);
    }
}

void ChimeiWindow::save() {
    saveLater_.stop();
    // Kept as QSettings wrote it, so older files read the same.
    platform::writeSideFile(sideFileName(), QStringLiteral("General"),
                            {{QStringLiteral("shown"), isVisible() ? QStringLiteral("true") : QStringLiteral("false")},
                             {QStringLiteral("x"), QString::number(x())},
                             {QStringLiteral("y"), QString::number(y())}});
}

void ChimeiWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    if (isVisible()) saveLater_.start();
}

// A window manager's close (Alt+F4) switches it off, as the menu does.
void ChimeiWindow::closeEvent(QCloseEvent* e) {
    e->ignore();
    setShown(false);
}
