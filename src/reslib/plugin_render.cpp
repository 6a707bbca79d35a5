// Drawing a ticket from a parsed plug-in.
#include "reslib/plugin_format.h"
#include "platform/fonts.h"

#include <QFileInfo>
#include <QPainter>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace reslib::plugin {

namespace {

bool shownFor(const Item& it, int companyIndex) {
    if (it.company < 0) return true;
    if (it.company == 0) return companyIndex < 0;
    return companyIndex == it.company - 1;
}

// The part of a one-line text that can show in a box this wide: no visible character is
// narrower than a pixel, so no more characters than pixels, taken from the side the text
// is aligned to (both ends of centred text lie outside the box; its middle by count).
QString fitToWidth(const QString& text, int width, Qt::Alignment align) {
    qsizetype keep = qsizetype(std::max(width, 0)) + 2;
    if (text.size() <= keep) return text;
    // Centred text keeps its middle where it was when as many characters go on each side.
    if ((text.size() - keep) % 2 != 0) ++keep;
    qsizetype from = 0;
    if (align & Qt::AlignRight)
        from = text.size() - keep;
    else if (align & Qt::AlignHCenter)
        from = (text.size() - keep) / 2;
    qsizetype to = from + keep;
    if (from > 0 && text[from].isLowSurrogate()) ++from;
    if (to < text.size() && text[to].isLowSurrogate()) ++to;
    return text.mid(from, to - from);
}

void drawText(QPainter& p, const Item& it, const TicketData& d) {
    QFont font(it.mincho ? fonts::kMincho : fonts::kGothic);
    font.setPixelSize(it.size);
    font.setBold(it.bold);
    p.setFont(font);
    p.setPen(it.color);
    // drawText clips to the box unless told otherwise; the text is cut to what can show
    // first, so that a stop name of thousands of characters is not laid out whole.
    p.drawText(it.box, int(it.align | Qt::AlignVCenter | Qt::TextSingleLine),
               fitToWidth(expand(it.content, d), it.box.width(), it.align));
}

void drawRect(QPainter& p, const Item& it) {
    const QRect& b = it.box;
    if (it.fill) {
        p.fillRect(b, it.color);
        return;
    }
    // The outline lies inside the box.
    const int t = std::min({it.thickness, b.width(), b.height()});
    p.fillRect(QRect(b.left(), b.top(), b.width(), t), it.color);
    p.fillRect(QRect(b.left(), b.bottom() - t + 1, b.width(), t), it.color);
    p.fillRect(QRect(b.left(), b.top(), t, b.height()), it.color);
    p.fillRect(QRect(b.right() - t + 1, b.top(), t, b.height()), it.color);
}

// Like a rect, the outline lies inside the box; the curve is smoothed.
void drawEllipse(QPainter& p, const Item& it) {
    const QRectF b(it.box);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const double t = it.thickness;
    if (it.fill || 2 * t >= std::min(b.width(), b.height())) {
        p.setPen(Qt::NoPen);
        p.setBrush(it.color);
        p.drawEllipse(b);
    } else {
        p.setPen(QPen(it.color, t));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(b.adjusted(t / 2, t / 2, -t / 2, -t / 2));
    }
    p.restore();
}

// Scaled into its box, keeping its shape and centred unless told to stretch.
void drawPicture(QPainter& p, const Item& it) {
    if (it.picture.isNull()) return;
    QSizeF size = it.picture.size();
    size.scale(QSizeF(it.box.size()), it.stretch ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatio);
    QRectF target(QPointF(), size);
    target.moveCenter(QRectF(it.box).center());
    p.save();
    p.setClipRect(it.box);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(target, it.picture);
    p.restore();
}

void drawLine(QPainter& p, const Item& it) {
    p.setPen(QPen(it.color, it.thickness, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(it.from, it.to);
}

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

void drawBarcodeFault(QPainter& p, const QRect& box) {
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.bottomLeft(), box.topRight());
}

// Bars at a whole number of pixels a module where the box allows, centred in the box;
// a one-row symbol's bars fill the box's height.
void drawBarcode(QPainter& p, const Item& it, const TicketData& d) {
    const QString text = expand(it.content, d);
    const QByteArray data = text.toLatin1();
    std::unique_ptr<zint_symbol, SymbolDeleter> sym(ZBarcode_Create());
    if (!sym || text.isEmpty() || data.size() != text.size() || QString::fromLatin1(data) != text) {
        drawBarcodeFault(p, it.box);
        return;
    }
    sym->symbology = it.symbology;
    sym->show_hrt = 0;
    sym->output_options = BARCODE_NO_QUIET_ZONES;
    sym->input_mode = DATA_MODE;
    if (ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())) >=
            ZINT_ERROR ||
        ZBarcode_Buffer_Vector(sym.get(), 0) >= ZINT_ERROR || !sym->vector || sym->width <= 0 || sym->rows <= 0 ||
        sym->vector->width <= 0) {
        drawBarcodeFault(p, it.box);
        return;
    }
    const QRect& b = it.box;
    const double unit = sym->vector->width / sym->width;  // vector units a module
    const bool linear = sym->rows == 1;
    double mx = double(b.width()) / sym->width;
    if (!linear) mx = std::min(mx, double(b.height()) / sym->rows);
    if (mx >= 1) mx = std::floor(mx);
    const double my = mx;
    const double x0 = b.left() + (b.width() - mx * sym->width) / 2;
    const double y0 = linear ? b.top() : b.top() + (b.height() - my * sym->rows) / 2;
    for (const zint_vector_rect* r = sym->vector->rectangles; r; r = r->next) {
        const QColor c = r->colour == 8 ? QColor(Qt::white) : QColor(Qt::black);
        const double left = x0 + r->x / unit * mx;
        const double right = x0 + (r->x + r->width) / unit * mx;
        double top = b.top(), bottom = b.top() + b.height();
        if (!linear) {
            top = y0 + r->y / unit * my;
            bottom = y0 + (r->y + r->height) / unit * my;
        }
        const QRect px(QPoint(int(std::lround(left)), int(std::lround(top))),
                       QPoint(int(std::lround(right)) - 1, int(std::lround(bottom)) - 1));
        p.fillRect(px & b, c);
    }
}

}  // namespace

void render(const Plugin& plugin, QPainter& p, const TicketData& d) {
    const int companyIndex = d.companyIndex >= 0 && d.companyIndex < plugin.companies.size() ? d.companyIndex : -1;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const Item& it : plugin.items) {
        if (!shownFor(it, companyIndex)) continue;
        switch (it.kind) {
            case Item::Kind::Text: drawText(p, it, d); break;
            case Item::Kind::Line: drawLine(p, it); break;
            case Item::Kind::Rect: drawRect(p, it); break;
            case Item::Kind::Ellipse: drawEllipse(p, it); break;
            case Item::Kind::Picture: drawPicture(p, it); break;
            case Item::Kind::Barcode:
                if (plugin.info.printsBarcode == 1) drawBarcode(p, it, d);
                break;
        }
    }
    p.restore();
}

QString errorText(const QString& path) {
    if (path.isEmpty()) return QStringLiteral("整理券プラグインが設定されていません");
    return QStringLiteral("整理券プラグインを読み込めません\n%1").arg(QFileInfo(path).fileName());
}

void renderError(QPainter& p, const QRect& area, const QString& path) {
    p.save();
    QFont font(fonts::kGothic);
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(QColor(0xC0, 0x00, 0x00));
    p.drawText(area.adjusted(4, 4, -4, -4), int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere), errorText(path));
    p.restore();
}

}  // namespace reslib::plugin
