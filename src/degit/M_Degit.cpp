#include "degit/M_Degit.h"

#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QRegularExpression>
#include <QVarLengthArray>
#include <QMap>
#include <climits>
#include <algorithm>
#include <tuple>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/bgr.h"
#include "platform/fonts.h"
#include "platform/twips.h"
#include "reslib/dialogs.h"

namespace {

struct SizeClass {
    int cellTwips;
    int heightTwips;
    int stretch;  // makes one digit exactly one cell wide (cellTwips / 15 px)
};
// Class 0 also stands for every value that is not 1-3.
constexpr SizeClass kClasses[4] = {{195, 300, 77}, {255, 390, 78}, {285, 435, 79}, {165, 225, 86}};

const SizeClass& sizeClass(int degitSize) { return kClasses[(degitSize >= 1 && degitSize <= 3) ? degitSize : 0]; }

const QString& faceFor(int degitStyle) {
    switch (degitStyle) {
        case 1: return fonts::kDegitB;
        case 2: return fonts::kDegitC;
        default: return fonts::kDegitA;
    }
}

// A writable view of an RGB32 image, taken once per drawing (each QImage::scanLine
// call would check for sharing again).
struct Pixels {
    uchar* bits;
    qsizetype stride;
    int width;
    int height;
    explicit Pixels(QImage& img)
        : bits(img.bits()), stride(img.bytesPerLine()), width(img.width()), height(img.height()) {}
    QRgb* row(int y) const { return reinterpret_cast<QRgb*>(bits + y * stride); }
};

// dst = dst * (1 - a) + color * a for every pixel of the mask, clipped to dst.
void blendMask(const Pixels& dst, int x0, int y0, const QImage& mask, QRgb color) {
    const int r = qRed(color), g = qGreen(color), b = qBlue(color);
    const int xa = std::max(0, -x0), xb = std::min(mask.width(), dst.width - x0);
    const int ya = std::max(0, -y0), yb = std::min(mask.height(), dst.height - y0);
    const uchar* mbits = mask.constBits();
    const qsizetype mstride = mask.bytesPerLine();
    for (int y = ya; y < yb; ++y) {
        const uchar* m = mbits + y * mstride;
        QRgb* d = dst.row(y + y0) + x0;
        for (int x = xa; x < xb; ++x) {
            const int a = m[x];
            if (a == 0) continue;
            const QRgb p = d[x];
            const int na = 255 - a;
            d[x] = qRgb((qRed(p) * na + r * a + 127) / 255, (qGreen(p) * na + g * a + 127) / 255,
                        (qBlue(p) * na + b * a + 127) / 255);
        }
    }
}

// Copies src to dst at x0, 0, clipped.
void copyCell(const Pixels& dst, int x0, const QImage& src) {
    const int w = std::min(src.width(), dst.width - x0);
    const int h = std::min(src.height(), dst.height);
    if (w <= 0 || x0 < 0) return;
    const uchar* sbits = src.constBits();
    const qsizetype sstride = src.bytesPerLine();
    for (int y = 0; y < h; ++y) std::memcpy(dst.row(y) + x0, sbits + y * sstride, size_t(w) * 4);
}

// A number, or a text that reads as one ("12", " -1", "0.5").
std::optional<double> numericOf(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int: return v.toInt();
        case QMetaType::Double: return v.toDouble();
        case QMetaType::QString: {
            static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
            const QString t = v.toString().trimmed();
            if (!re.match(t).hasMatch()) return std::nullopt;
            return t.toDouble();
        }
        default: return std::nullopt;
    }
}

QString textOf(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int: return QString::number(v.toInt());
        case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
        default: return v.toString();
    }
}

// What the element holds: an int, a double or a text.
QVariant held(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::Double:
        case QMetaType::QString: return v;
        case QMetaType::UnknownType: return QVariant(QString());
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::Float: {
            const double d = v.toDouble();
            return (d >= INT_MIN && d <= INT_MAX && d == std::floor(d)) ? QVariant(int(d)) : QVariant(d);
        }
        default: return QVariant(v.toString());
    }
}

bool isEmptyText(const QVariant& v) { return v.typeId() == QMetaType::QString && v.toString().isEmpty(); }

// Whole number, rounded half away from zero, at least `digits` digits, sign first.
QString filled(double d, int digits) {
    const double r = std::round(d);
    QString s = std::fabs(r) < 1e18 ? QString::number(static_cast<long long>(std::fabs(r)))
                                    : QString::number(std::fabs(r), 'f', 0);
    if (s.size() < digits) s.prepend(QString(digits - s.size(), QLatin1Char('0')));
    return r < 0 ? QLatin1Char('-') + s : s;
}

}  // namespace

// One face at one size and weight: a coverage mask per character, one cell each,
// drawn with its top at y = -1 as the element draws its text.
struct M_Degit::FaceMasks {
    QFont font;
    int cellW = 0;
    int cellH = 0;
    int ascent = 0;
    int top = 1;  // how far above the cell the glyph's top stands
    mutable QHash<QChar, QImage> masks;

    const QImage& mask(QChar c) const {
        auto it = masks.constFind(c);
        if (it != masks.constEnd()) return *it;
        QImage img(cellW, cellH, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        if (c != QLatin1Char(' ')) {
            QPainter p(&img);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QPointF(0, ascent - top), QString(c));
        }
        return *masks.insert(c, img.convertToFormat(QImage::Format_Alpha8));
    }
};

M_Degit::M_Degit(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Cells are placed one character each at exact multiples of the cell width, so no
    // extra spacing is wanted; the bold weight gives the thick segments of a bus display
    // and, drawn per cell, cannot push the lit digits off the unlit ones.
    charExtra_ = 0;
    boldDigits_ = true;
    InitProperties();
    resizeToClass(degitSize_);
    image_ = QImage(size(), QImage::Format_RGB32);
    image_.fill(bgr::toRgb(backColor_));
}

M_Degit::~M_Degit() = default;

int M_Degit::cellTwips(int degitSize) { return sizeClass(degitSize).cellTwips; }
int M_Degit::heightTwips(int degitSize) { return sizeClass(degitSize).heightTwips; }

int M_Degit::cellPixels(int degitSize, double scale) {
    return std::max(1, int(std::lround(twips::px(cellTwips(degitSize)) * scale)));
}
int M_Degit::heightPixels(int degitSize, double scale) {
    return std::max(1, int(std::lround(twips::px(heightTwips(degitSize)) * scale)));
}

void M_Degit::setScale(double scale) {
    if (!(scale > 0) || scale == scale_) return;
    scale_ = scale;
    resizeToClass(degitSize_);
    // The characters shown stay as they are: only their pixels are composed again at the
    // new size. The zero rule, fill and shift take effect at the next real redraw.
    stale_ = true;
    update();
}

// The kept image covers the element in device pixels.
QSize M_Degit::deviceSize() const {
    const qreal dpr = devicePixelRatioF();
    return QSize(int(std::ceil(width() * dpr - 0.01)), int(std::ceil(height() * dpr - 0.01)));
}

void M_Degit::InitProperties() {
    baseForeColor_ = kDefaultBaseForeColor;
    degitForeColor_ = kDefaultDegitForeColor;
    fillZero_ = 0;
    zeroMode_ = 0;
    shift_ = 0;
    keta_ = kDefaultKeta;
    degitSize_ = 0;
    degitStyle_ = 0;
    value_ = QVariant(0);
    userSet_ = true;
    backColor_ = kDefaultBackColor;
    dropCells();
}

void M_Degit::dropCells() const {
    unlitCell_ = {};
    litCells_.clear();
}

void M_Degit::setBaseForeColor(int32_t color) {
    baseForeColor_ = color;
    dropCells();
    DrawDegit(value_);
}

void M_Degit::setDegitForeColor(int32_t color) {
    degitForeColor_ = color;
    dropCells();
    DrawDegit(value_);
}

void M_Degit::setFillZero(int n) { fillZero_ = n > keta_ ? keta_ : n; }

void M_Degit::setZeroMode(int mode) { zeroMode_ = mode >= 4 ? 0 : mode; }

void M_Degit::setShift(int n) {
    if (n > keta_ - 1) n = keta_ - 1;
    if (n < 0) n = 0;
    shift_ = n;
}

void M_Degit::setKeta(int n) {
    keta_ = (n <= 0 || n >= 16) ? kDefaultKeta : n;
    resizeToClass(degitSize_);
    DrawDegit(value_);
}

void M_Degit::setDegitSize(int n) {
    degitSize_ = (n >= 1 && n <= 3) ? n : 0;
    resizeToClass(degitSize_);
    DrawDegit(value_);
}

void M_Degit::setDegitStyle(int n) {
    degitStyle_ = n;
    DrawDegit(value_);
}

void M_Degit::setValue(const QVariant& v) {
    value_ = held(v);
    DrawDegit(value_);
}

void M_Degit::setUserSet(bool on) { userSet_ = on; }

void M_Degit::setBackColor(int32_t color) {
    backColor_ = color;
    dropCells();
    image_.fill(bgr::toRgb(backColor_));
    DrawDegit(value_);
}

void M_Degit::ResetDegit(bool lampTest) {
    const int savedShift = shift_, savedZeroMode = zeroMode_, savedFill = fillZero_;
    setShift(0);
    setZeroMode(0);
    setFillZero(0);
    setValue(lampTest ? QString(keta_, QLatin1Char('8')) : QString());
    setShift(savedShift);
    setZeroMode(savedZeroMode);
    setFillZero(savedFill);
}

int M_Degit::ShowSetDlg() {
    int zeroMode = zeroMode_, shift = shift_, fill = fillZero_;
    const int result = reslib::Call_dlg100(this, keta_, zeroMode, shift, fill);
    zeroMode_ = zeroMode;
    shift_ = shift;
    fillZero_ = fill;
    DrawDegit(value_);
    return result;
}

QVariantMap M_Degit::WriteProperties() const {
    QVariantMap m;
    auto put = [&m](const char* name, const QVariant& v, const QVariant& def) {
        if (v != def) m.insert(QString::fromLatin1(name), v);
    };
    put("BaseForeColor", baseForeColor_, kDefaultBaseForeColor);
    put("DegitForeColor", degitForeColor_, kDefaultDegitForeColor);
    put("FillZero", fillZero_, 0);
    put("ZeroMode", zeroMode_, 0);
    put("Shift", shift_, 0);
    put("Keta", keta_, kDefaultKeta);
    put("DegitSize", degitSize_, 0);
    put("DegitStyle", degitStyle_, 0);
    // The integer 0 is the default; the text "0" or the double 0.0 are not.
    if (!(value_.typeId() == QMetaType::Int && value_.toInt() == 0)) m.insert(QStringLiteral("Value"), value_);
    put("UserSet", userSet_, true);
    put("BackColor", backColor_, kDefaultBackColor);
    return m;
}

void M_Degit::ReadProperties(const QVariantMap& p) {
    auto num = [&p](const char* name, int def) {
        const auto it = p.constFind(QString::fromLatin1(name));
        return it == p.constEnd() ? def : it->toInt();
    };
    baseForeColor_ = num("BaseForeColor", kDefaultBaseForeColor);
    degitForeColor_ = num("DegitForeColor", kDefaultDegitForeColor);
    fillZero_ = num("FillZero", 0);
    zeroMode_ = num("ZeroMode", 0);
    shift_ = num("Shift", 0);
    keta_ = num("Keta", kDefaultKeta);
    degitSize_ = num("DegitSize", 0);
    degitStyle_ = num("DegitStyle", 0);
    const auto v = p.constFind(QStringLiteral("Value"));
    value_ = v == p.constEnd() ? QVariant(0) : held(*v);
    userSet_ = p.value(QStringLiteral("UserSet"), true).toBool();
    backColor_ = num("BackColor", kDefaultBackColor);
    dropCells();
    image_.fill(bgr::toRgb(backColor_));
    shownText_.clear();
    drawn_ = false;
    stale_ = false;
    update();
}

void M_Degit::resizeToClass(int sizeClassIndex) {
    resize(keta_ * cellPixels(sizeClassIndex, scale_), heightPixels(sizeClassIndex, scale_));
}

void M_Degit::ensureFaceMasks() const {
    const int cls = degitSize_ >= 1 && degitSize_ <= 3 ? degitSize_ : 0;
    const qreal dpr = devicePixelRatioF();
    // The cells in device pixels: the logical cell at the screen's density.
    const QSize cell(int(std::lround(cellPixels(cls, scale_) * dpr)),
                     int(std::lround(heightPixels(cls, scale_) * dpr)));
    if (masks_ && masks_->cellW == cell.width() && masks_->cellH == cell.height() && masksStyle_ == degitStyle_ &&
        masksClass_ == cls)
        return;
    masks_ = sharedMasks(degitStyle_ == 1 || degitStyle_ == 2 ? degitStyle_ : 0, cls, boldDigits_, cell);
    masksStyle_ = degitStyle_;
    masksClass_ = cls;
    dropCells();
}

const QImage& M_Degit::litCell(QChar c) const {
    auto it = litCells_.constFind(c);
    if (it != litCells_.constEnd()) return *it;
    if (litCells_.size() > 64) litCells_.clear();
    QImage cell = unlitCell_.copy();
    blendMask(Pixels(cell), 0, 0, masks_->mask(c), bgr::toRgb(degitForeColor_));
    return *litCells_.insert(c, cell);
}

void M_Degit::DrawDegit(const QVariant& value) {
    QVariant v = value;

    // Zero rule. A text that reads as a number counts as that number here, as it
    // does for the zero fill.
    const std::optional<double> n = numericOf(v);
    const bool isZero = n && *n == 0, isMinusOne = n && *n == -1, isEmpty = isEmptyText(v);
    const QVariant blank = QVariant(QString()), zero = QVariant(0);
    switch (zeroMode_) {
        case 0:
            if (isZero || isEmpty) v = blank;
            break;
        case 1:
            if (isZero || isEmpty) v = zero;
            break;
        case 2:
            if (isMinusOne)
                v = zero;
            else if (isZero)
                v = blank;
            break;
        case 3:
            if (isZero || isMinusOne || isEmpty) v = zero;
            break;
        default: break;
    }

    QString text;
    if (const auto num = numericOf(v); num && fillZero_ >= 1)
        text = filled(*num, fillZero_);
    else
        text = textOf(v);
    if (shift_ >= 1) text += QString(shift_, QLatin1Char(' '));

    shownText_ = text.right(keta_ > 0 ? keta_ : 0);
    drawn_ = true;
    stale_ = true;
    update();
}

const QImage& M_Degit::image() const {
    compose();
    return image_;
}

// Every pixel follows from the element's state: the size, the colours, the face and the
// characters shown, so composing late draws what composing at once would have.
void M_Degit::compose() const {
    if (!stale_) return;
    stale_ = false;
    const QRgb back = bgr::toRgb(backColor_);
    const qreal dpr = devicePixelRatioF();
    if (image_.size() != deviceSize()) image_ = QImage(deviceSize(), QImage::Format_RGB32);
    image_.setDevicePixelRatio(dpr);
    // Nothing drawn yet (a new or just loaded element): the surface stays clear.
    if (!drawn_) {
        image_.fill(back);
        return;
    }
    ensureFaceMasks();
    const int places = keta_ > 0 ? keta_ : 0;
    const QString& t = shownText_;
    const int cw = masks_->cellW;
    // Where the places cover the surface exactly (the usual case) every pixel is a cell.
    if (image_.width() != places * cw || image_.height() != masks_->cellH) image_.fill(back);

    if (unlitCell_.isNull()) {
        unlitCell_ = QImage(cw, masks_->cellH, QImage::Format_RGB32);
        unlitCell_.fill(back);
        blendMask(Pixels(unlitCell_), 0, 0, masks_->mask(QLatin1Char('8')), bgr::toRgb(baseForeColor_));
    }

    // The unlit row counts places from the left, the value from the right edge. A lit
    // character that falls on a place is drawn with it as one cell; one that does not
    // (a surface resized by hand) is blended over what is there.
    const int drawn = std::min(places, (image_.width() + cw - 1) / cw);
    QVarLengthArray<QChar, 16> cellChar(drawn, QChar());
    const int x0 = image_.width() - int(t.size()) * cw;
    bool offGrid = false;
    for (qsizetype j = 0; j < t.size(); ++j) {
        const int x = x0 + int(j) * cw;
        if (x >= 0 && x % cw == 0 && x / cw < drawn)
            cellChar[x / cw] = t[j];
        else
            offGrid = true;
    }
    const Pixels px(image_);
    for (int i = 0; i < drawn; ++i) {
        const QChar c = cellChar[i];
        // A space is the face's full-width blank: the unlit cell shows.
        copyCell(px, i * cw, (c.isNull() || c == QLatin1Char(' ')) ? unlitCell_ : litCell(c));
    }
    if (offGrid) {
        for (qsizetype j = 0; j < t.size(); ++j) {
            const int x = x0 + int(j) * cw;
            if (x >= 0 && x % cw == 0 && x / cw < drawn) continue;
            if (t[j] == QLatin1Char(' ') || x + cw <= 0 || x >= image_.width()) continue;
            blendMask(px, x, 0, masks_->mask(t[j]), bgr::toRgb(degitForeColor_));
        }
    }
}

void M_Degit::paintEvent(QPaintEvent* e) {
    // Moved to a screen of another density: the same characters composed again for it,
    // not enlarged.
    if (image_.devicePixelRatio() != devicePixelRatioF()) stale_ = true;
    compose();
    QPainter p(this);
    const qreal dpr = image_.devicePixelRatio();
    const QRect r = e->rect();
    // A point and a source rectangle: the plain copy, never the scaling path.
    if (dpr == 1)
        p.drawImage(r.topLeft(), image_, r);
    else
        p.drawImage(QPointF(r.topLeft()), image_, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
}

void M_Degit::resizeEvent(QResizeEvent*) {
    if (image_.size() == deviceSize()) return;
    // The kept image grows and shrinks with the element; new area is background.
    QImage next(deviceSize(), QImage::Format_RGB32);
    next.fill(bgr::toRgb(backColor_));
    if (!image_.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, image_);
    }
    next.setDevicePixelRatio(devicePixelRatioF());
    image_ = std::move(next);
}

void M_Degit::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
    // A double-click is the left button's, as a settings dialog opens only for it.
    if (e->button() == Qt::LeftButton) emit DblClick();
}

// Masks depend only on the face, size class, weight and cell size, so every element of the
// same kind shares them. Sizes no element uses any more are dropped when another is made.
std::shared_ptr<const M_Degit::FaceMasks> M_Degit::sharedMasks(int style, int size, bool bold, QSize cell) {
    using Key = std::tuple<int, int, bool, int, int>;
    static QMap<Key, std::shared_ptr<const FaceMasks>> table;
    const Key key{style, size, bold, cell.width(), cell.height()};
    if (auto it = table.constFind(key); it != table.constEnd()) return *it;
    for (auto it = table.begin(); it != table.end();) {
        if (it->use_count() == 1)
            it = table.erase(it);
        else
            ++it;
    }
    const SizeClass& c = kClasses[size];
    auto m = std::make_shared<FaceMasks>();
    m->cellW = cell.width();
    m->cellH = cell.height();
    const double scale = double(m->cellH) / twips::px(c.heightTwips);
    m->top = std::max(1, int(std::lround(scale)));
    QFont f(faceFor(style));
    f.setPixelSize(m->cellH);
    f.setBold(bold);
    f.setStretch(c.stretch);
    f.setHintingPreference(QFont::PreferNoHinting);
    // The smallest class is only legible without smoothing at its design size.
    if (size == 3 && m->cellH <= twips::px(c.heightTwips)) f.setStyleStrategy(QFont::NoAntialias);
    m->font = f;
    m->ascent = QFontMetrics(f).ascent();
    table.insert(key, m);
    return m;
}
