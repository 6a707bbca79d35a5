#include "stopname/ChimeiCtl_B.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/bgr.h"
#include "platform/cp932.h"
#include "platform/fonts.h"
#include "platform/wait.h"
#include "stopname/scrollclock.h"

// A picture box with retained drawing: it paints its background and, when it has one, its kept
// image; a paint never draws dots.
class ChimeiPicture : public QWidget {
public:
    explicit ChimeiPicture(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

    QImage image;  // null for the window, which shows only its background
    QColor back;

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        if (image.isNull())
            p.fillRect(e->rect(), back);
        else
            p.drawImage(e->rect().topLeft(), image, e->rect());
    }
};

namespace {

// Design sizes in pixels.
constexpr int kCtlWidth = 35, kCtlHeight = 192;
constexpr int kWindowWidth = 36, kWindowHeight = 192;
constexpr int kPictureWidth = 37;
constexpr int kScratch = 16;
constexpr int kCell = 32;

// Colours of a control created new, and the defaults when read back.
constexpr int32_t kNewBackColor = 0x404040;
constexpr int32_t kNewForeColor = 0x80C0FF;
constexpr int32_t kDefBackColor = 0x808080;
constexpr int32_t kDefForeColor = 0x00BEFF;
constexpr int16_t kDefSpeed = 5;
constexpr int32_t kDefScrollStartWait = 1500;
constexpr int16_t kDefMode = 2;
constexpr int16_t kDefAppearance = 1;
constexpr int16_t kDefFontMode = 0;

// Scroll: 1000 steps a second; a wake later than this after its frame means the thread was
// blocked (a synchronous sound, a modal box), and the scroll halts for that time.
constexpr int64_t kStepNs = 1'000'000;
constexpr int64_t kLateNs = 50'000'000;
// At high speeds several steps make one frame: no more frames than a screen shows (~120 Hz).
constexpr int64_t kFrameNs = 8'000'000;

// Characters turned for vertical writing: brackets, arrows and signs.
constexpr char16_t kTransposed[] = {
    u'（', u'）', u'『', u'』', u'〔', u'〕', u'「', u'」',     u'［', u'］', u'＜', u'＞', u'｛',
    u'｝', u'〈', u'〉', u'《', u'》', u'【', u'】', u'\uFF5E', u'＝', u'→',  u'←',  u'⇒',  u'⇔',
};
static_assert(std::size(kTransposed) == 26);

bool isOneOf(const QString& s, std::initializer_list<char16_t> chars) {
    return s.size() == 1 && std::find(chars.begin(), chars.end(), s.at(0).unicode()) != chars.end();
}

bool isTransposed(const QString& s) {
    return s.size() == 1 &&
           std::find(std::begin(kTransposed), std::end(kTransposed), s.at(0).unicode()) != std::end(kTransposed);
}

bool isLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// One conversion of the whole text; the slow per-character path only for a text that holds a
// character the code page lacks (it then shows as "?", as LenB_ASCII counts it).
QByteArray toCp932(const QString& s) {
    if (auto b = cp932::tryEncode(s)) return *b;
    return cp932::encodeLossy(s);
}

// The code of the first character of the bytes, as a signed 16-bit number: a double-byte
// character comes out negative.
int codeOf(const QByteArray& b) {
    if (b.isEmpty()) return 0;
    const auto lead = static_cast<uint8_t>(b[0]);
    if (isLeadByte(lead) && b.size() >= 2) return lead * 256 + static_cast<uint8_t>(b[1]) - 65536;
    return lead;
}

int charCode(const QString& s) { return codeOf(toCp932(s)); }

struct Piece {
    QString text;
    int code;
};

// The name cut into pieces of two code page 932 bytes, the last of an odd count one byte:
// exactly MidB_ASCII(name, 2k - 1, 2) for k = 1, 2, ..., but from one conversion of the name.
// A piece that holds whole characters is taken from the text; one that splits a double-byte
// character is decoded from its bytes, as MidB_ASCII does.
QList<Piece> piecesOf(const QString& name, int& byteCount) {
    QByteArray bytes;
    QString text = name;
    if (auto b = cp932::tryEncode(name)) {
        bytes = std::move(*b);
    } else {
        bytes = cp932::encodeLossy(name);
        text = cp932::decode(bytes);
    }
    const int n = static_cast<int>(bytes.size());
    byteCount = n;
    // Byte offset where each character of the text starts.
    QList<int> starts;
    starts.reserve(text.size() + 1);
    int b = 0;
    for (qsizetype i = 0; i < text.size() && b < n; ++i) {
        starts.append(b);
        b += (isLeadByte(static_cast<uint8_t>(bytes[b])) && b + 1 < n) ? 2 : 1;
    }
    const bool mapped = b == n && starts.size() == text.size();
    starts.append(n);

    QList<Piece> pieces;
    pieces.reserve((n + 1) / 2);
    qsizetype ci = 0;  // first character at or after the piece start
    for (int s = 0; s < n; s += 2) {
        const int e = std::min(s + 2, n);
        while (mapped && starts[ci] < s) ++ci;
        qsizetype cj = ci;
        while (mapped && starts[cj] < e) ++cj;
        if (mapped && starts[ci] == s && starts[cj] == e) {
            pieces.append({text.mid(ci, cj - ci), codeOf(bytes.mid(s, e - s))});
        } else {
            const QString t = cp932::decode(bytes.mid(s, e - s));
            pieces.append({t, charCode(t)});
        }
    }
    return pieces;
}

constexpr int kFirstKanji = -30561;     // 0x889F
constexpr int kFullDigitZero = -32177;  // 0x824F
constexpr int kFullSmallZ = -32102;     // 0x829A

bool useMincho(int fontMode, int code) {
    switch (fontMode) {
        case 1: return true;
        case 2: return code < kFirstKanji;
        case 3: return code >= kFirstKanji;
        case 4: return !(code >= kFullDigitZero && code <= kFullSmallZ);
        default: return false;
    }
}

QFont makeScratchFont(const QString& face) {
    QFont f(face);
    f.setPixelSize(16);  // 12 points at 96 dots per inch
    // Every scratch pixel must come out exactly black or white.
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

struct Layout {
    int start;
    int pitch;
};

Layout layoutFor(int c, int mode) {
    switch (c) {
        case 0: return {0, 0};
        case 1: return {80, 0};
        case 2: return mode == 2 ? Layout{48, 64} : Layout{32, 96};
        case 3: return {16, 64};
        case 4: return {8, 48};
        case 5: return {4, 38};
        default: return {0, 32};
    }
}

}  // namespace

struct ChimeiCtl_B::ScrollState {
    double pos = 0;                                             // top of the name picture, in pixels
    int64_t doneNs = 0;                                         // the time up to which steps have been applied
    int64_t frameNs = std::numeric_limits<int64_t>::min() / 2;  // when the picture last moved
};

ChimeiCtl_B::ChimeiCtl_B(QWidget* parent)
    : QWidget(parent),
      Picture1_(nullptr),
      Picture2_(new ChimeiPicture(this)),
      Picture3_(kScratch, kScratch, QImage::Format_RGB32),
      gothic_(makeScratchFont(fonts::kGothic)),
      mincho_(makeScratchFont(fonts::kMincho)),
      foreColor_(kNewForeColor) {
    resize(kCtlWidth, kCtlHeight);
    Picture2_->setGeometry(0, 0, kWindowWidth, kWindowHeight);
    Picture1_ = new ChimeiPicture(Picture2_);
    Picture1_->back = bgr::toColor(kNewBackColor);
    Picture1_->setGeometry(0, 0, kPictureWidth, kWindowHeight);
    Picture1_->image = QImage(kPictureWidth, kWindowHeight, QImage::Format_RGB32);
    clearPicture1();
    // At creation the window takes the name picture's background.
    Picture2_->back = Picture1_->back;
    Picture3_.fill(Qt::white);
}

ChimeiCtl_B::~ChimeiCtl_B() = default;

// ---- properties ----

int32_t ChimeiCtl_B::BackColor() const { return static_cast<int32_t>(bgr::fromColor(Picture1_->back)); }

void ChimeiCtl_B::setBackColor(int32_t color) {
    // A new background erases the picture, as a picture box does; the dots come back with the
    // next name.
    Picture1_->back = bgr::toColor(color);
    clearPicture1();
    Picture2_->back = Picture1_->back;
    Picture2_->update();
    emit PropertyChanged(QStringLiteral("BackColor"));
}

int32_t ChimeiCtl_B::ForeColor() const { return foreColor_; }

void ChimeiCtl_B::setForeColor(int32_t color) {
    foreColor_ = color;
    emit PropertyChanged(QStringLiteral("ForeColor"));
}

int16_t ChimeiCtl_B::Speed() const { return speed_; }

void ChimeiCtl_B::setSpeed(int16_t speed) {
    // Steps already due move at the old speed, so a change counts from the moment it is made.
    if (activeScroll_) advanceScroll(*activeScroll_, chimei::nowNs());
    speed_ = speed;
    emit PropertyChanged(QStringLiteral("Speed"));
}

int32_t ChimeiCtl_B::ScrollStartWait() const { return scrollStartWait_; }

void ChimeiCtl_B::setScrollStartWait(int32_t ms) {
    scrollStartWait_ = ms;
    emit PropertyChanged(QStringLiteral("ScrollStartWait"));
}

int16_t ChimeiCtl_B::Mode() const { return mode_; }

void ChimeiCtl_B::setMode(int16_t mode) {
    mode_ = mode;
    emit PropertyChanged(QStringLiteral("Mode"));
}

int16_t ChimeiCtl_B::Appearance() const { return appearance_; }

void ChimeiCtl_B::setAppearance(int16_t appearance) {
    appearance_ = appearance;
    clearPicture1();
    if (appearance == 0)
        setPicture2Size(35, 185);
    else
        setPicture2Size(37, 195);
    emit PropertyChanged(QStringLiteral("Appearance"));
}

int16_t ChimeiCtl_B::FontMode() const { return fontMode_; }

void ChimeiCtl_B::setFontMode(int16_t mode) {
    fontMode_ = mode;
    emit PropertyChanged(QStringLiteral("FontMode"));
}

bool ChimeiCtl_B::FontBold() const { return fontBold_; }

void ChimeiCtl_B::setFontBold(bool bold) {
    fontBold_ = bold;
    emit PropertyChanged(QStringLiteral("FontBold"));
}

void ChimeiCtl_B::ReadProperties(const QVariantMap& bag) {
    Picture1_->back = bgr::toColor(bag.value(QStringLiteral("BackColor"), kDefBackColor).toInt());
    clearPicture1();
    Picture2_->back = Picture1_->back;
    Picture2_->update();
    foreColor_ = bag.value(QStringLiteral("ForeColor"), kDefForeColor).toInt();
    speed_ = static_cast<int16_t>(bag.value(QStringLiteral("Speed"), kDefSpeed).toInt());
    scrollStartWait_ = bag.value(QStringLiteral("ScrollStartWait"), kDefScrollStartWait).toInt();
    mode_ = static_cast<int16_t>(bag.value(QStringLiteral("Mode"), kDefMode).toInt());
    // Read back, the appearance keeps the window's size.
    appearance_ = static_cast<int16_t>(bag.value(QStringLiteral("Appearance"), kDefAppearance).toInt());
    fontMode_ = static_cast<int16_t>(bag.value(QStringLiteral("FontMode"), kDefFontMode).toInt());
    fontBold_ = bag.value(QStringLiteral("FontBold"), false).toBool();
}

void ChimeiCtl_B::InitProperties() {
    Picture1_->back = bgr::toColor(kNewBackColor);
    clearPicture1();
    Picture2_->back = Picture1_->back;
    Picture2_->update();
    foreColor_ = kNewForeColor;
    speed_ = kDefSpeed;
    scrollStartWait_ = kDefScrollStartWait;
    mode_ = kDefMode;
    appearance_ = kDefAppearance;
    fontMode_ = kDefFontMode;
    fontBold_ = false;
}

QVariantMap ChimeiCtl_B::WriteProperties() const {
    QVariantMap bag;
    auto put = [&bag](const char* name, int value, int def) {
        if (value != def) bag.insert(QString::fromLatin1(name), value);
    };
    put("BackColor", BackColor(), kDefBackColor);
    put("ForeColor", foreColor_, kDefForeColor);
    put("Speed", speed_, kDefSpeed);
    put("ScrollStartWait", scrollStartWait_, kDefScrollStartWait);
    put("Mode", mode_, kDefMode);
    put("Appearance", appearance_, kDefAppearance);
    put("FontMode", fontMode_, kDefFontMode);
    if (fontBold_) bag.insert(QStringLiteral("FontBold"), true);
    return bag;
}

QWidget* ChimeiCtl_B::Picture1() const { return Picture1_; }
QWidget* ChimeiCtl_B::Picture2() const { return Picture2_; }
const QImage& ChimeiCtl_B::Picture1Image() const { return Picture1_->image; }
const QImage& ChimeiCtl_B::Picture3Image() const { return Picture3_; }
int ChimeiCtl_B::Picture1Top() const { return Picture1_->y(); }

// ---- pictures ----

void ChimeiCtl_B::clearPicture1() {
    Picture1_->image.fill(Picture1_->back);
    Picture1_->update();
    emit Shown();
}

void ChimeiCtl_B::resizePicture1(int height) {
    if (Picture1_->image.height() != height) Picture1_->image = QImage(kPictureWidth, height, QImage::Format_RGB32);
    Picture1_->image.fill(Picture1_->back);
    Picture1_->resize(kPictureWidth, height);
}

void ChimeiCtl_B::movePicture1(int top) {
    if (Picture1_->y() == top) return;
    Picture1_->move(Picture1_->x(), top);
    emit Shown();
}

void ChimeiCtl_B::setPicture2Size(int width, int height) { Picture2_->resize(width, height); }

void ChimeiCtl_B::Refresh() {
    Picture1_->repaint();
    emit Shown();
}

const QFont& ChimeiCtl_B::scratchFont(bool mincho) const { return mincho ? mincho_ : gothic_; }

int ChimeiCtl_B::scratchAscent(bool mincho) {
    int& ascent = mincho ? minchoAscent_ : gothicAscent_;
    if (ascent < 0) ascent = QFontMetrics(scratchFont(mincho)).ascent();
    return ascent;
}

// ---- drawing ----

bool ChimeiCtl_B::DrawChimei(const QString& name) {
    clearPicture1();
    Picture2_->back = Picture1_->back;
    Picture2_->update();
    if (name.isEmpty()) {
        movePicture1(0);
        StopScroll = true;
        return false;
    }
    int n = 0;
    const QList<Piece> pieces = piecesOf(name, n);  // n: LenB_ASCII of the name
    const int c = n / 2;
    const Layout lay = layoutFor(c, mode_);
    // The picture is resized (and so cleared) once: 192 tall, or a cell a character for a
    // long name.
    resizePicture1(c >= 7 ? kCell * c : kWindowHeight);
    // A name that fits stands at top 0; a long one waits just below the window.
    movePicture1(c <= 6 ? 0 : Picture2_->height());
    for (qsizetype k = 0; k < pieces.size(); ++k)
        drawPiece(2, lay.start + static_cast<int>(k) * lay.pitch, pieces[k].text, pieces[k].code);
    Picture1_->update();
    emit Shown();
    return c >= 7;
}

void ChimeiCtl_B::DrawDot16(int32_t x, int32_t y, const QString& ch) { drawPiece(x, y, ch, charCode(ch)); }

// DrawDot16 with the piece's character code already known.
void ChimeiCtl_B::drawPiece(int32_t x, int32_t y, const QString& ch, int code) {
    // Black on white, the usual window colours, fixed: a themed palette must not blank the dots.
    Picture3_.fill(Qt::white);
    if (ch.isEmpty()) return;

    QString piece = ch;
    int ox = 0, oy = 0;
    bool transposed = false;
    if (piece == u"ー") {
        // A vertical stroke stands for the long vowel in a column; its face follows the stroke.
        static const int strokeCode = charCode(QStringLiteral("丨"));
        piece = QStringLiteral("丨");
        code = strokeCode;
    } else if (isOneOf(piece, {u'申', u'山'})) {
        if (fontMode_ == 0 || fontMode_ == 2) ox = 1;  // the Gothic glyphs sit a dot left of centre
    } else if (isTransposed(piece)) {
        transposed = true;
    } else if (isOneOf(piece, {u'。', u'、'})) {
        ox = 10;  // to the upper right, where vertical writing puts them
        oy = -10;
    }

    const bool mincho = useMincho(fontMode_, code);
    QFont font = scratchFont(mincho);
    font.setBold(fontBold_);
    {
        QPainter p(&Picture3_);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(ox, oy + scratchAscent(mincho), piece);
    }

    QImage& pic = Picture1_->image;
    const QRgb dot = bgr::toRgb(foreColor_);
    const int w = pic.width(), h = pic.height();
    uchar* const bits = pic.bits();
    const qsizetype stride = pic.bytesPerLine();
    for (int j = 0; j < kScratch; ++j) {
        const auto* row = reinterpret_cast<const QRgb*>(Picture3_.constScanLine(j));
        for (int i = 0; i < kScratch; ++i) {
            if ((row[i] & 0x00FFFFFF) != 0) continue;
            const int px = transposed ? x + 2 * j : x + 2 * i;
            const int py = transposed ? y + 2 * i : y + 2 * j;
            if (px >= 0 && px < w && py >= 0 && py < h) reinterpret_cast<QRgb*>(bits + py * stride)[px] = dot;
        }
    }
}

// ---- scrolling ----

void ChimeiCtl_B::SetChimei(const QString& name) {
    // Events run inside this call; one of them may close the window that holds the element.
    const QPointer<ChimeiCtl_B> alive(this);
    platform::doEvents();
    if (!alive) return;
    const bool scroll = DrawChimei(name);
    if (name.isEmpty()) return;
    platform::doEvents();
    if (!alive) return;
    StopScroll = true;
    if (scroll) {
        StopScroll = false;
        ScrollChimei();
    }
}

void ChimeiCtl_B::ScrollChimei() {
    Refresh();
    Picture2_->repaint();
    const QPointer<ChimeiCtl_B> alive(this);
    // The interface keeps running through the pause; a name set meanwhile ends this scroll.
    chimei::pauseMs(scrollStartWait_, [&] { return !alive || StopScroll; });
    if (!alive) return;
    if (StopScroll) {
        movePicture1(0);
        return;
    }
    if (speed_ == 0) setSpeed(1);
    platform::doEvents();
    if (!alive) return;

    const int h = Picture2_->height();
    ScrollState st;
    st.pos = h;
    movePicture1(h);
    st.doneNs = chimei::nowNs();
    ScrollState* const below = activeScroll_;
    activeScroll_ = &st;

    while (!StopScroll) {
        const int64_t due = nextFrameNs(st);
        const int64_t before = chimei::nowNs();
        chimei::waitEvents(due);  // events run here; a later name may arrive
        if (!alive) return;
        if (StopScroll) break;  // ...and then its picture stays as it was drawn
        const int64_t now = chimei::nowNs();
        if (due != chimei::kNoDeadline) {
            const int64_t late = now - std::max(due, before) - kLateNs;
            if (late > 0) st.doneNs = std::min(st.doneNs + late, now);
        }
        if (advanceScroll(st, now)) {
            st.pos = h;
            movePicture1(h);
            Picture1_->repaint();
            platform::doEvents();
            if (!alive) return;
            if (StopScroll) break;
            chimei::pauseMs(scrollStartWait_, [&] { return !alive || StopScroll; });
            if (!alive) return;
            if (StopScroll) break;
            st.doneNs = chimei::nowNs();
        }
    }

    activeScroll_ = below;
    movePicture1(0);
}

// Applies the steps due up to now and moves the picture when its whole-pixel top changes.
// Returns true when the pass has ended (top + L <= -H); the steps after that wait for the
// next pass.
bool ChimeiCtl_B::advanceScroll(ScrollState& st, int64_t now) {
    const int h = Picture2_->height();
    const int l = Picture1_->height();
    const int oldTop = Picture1_->y();
    int top = oldTop;
    bool ended = false;
    while (st.doneNs + kStepNs <= now) {
        st.doneNs += kStepNs;
        if (speed_ == 0) {
            // Nothing moves; skip straight to the present.
            st.doneNs += (now - st.doneNs) / kStepNs * kStepNs;
            break;
        }
        st.pos -= speed_ / 200.0;
        top = static_cast<int>(std::clamp(std::floor(st.pos + 0.5), -1e9, 1e9));
        if (top + l <= -h) {
            ended = true;
            break;
        }
    }
    if (top != oldTop) {
        movePicture1(top);
        Picture1_->repaint();
        st.frameNs = now;
    }
    return ended;
}

// When the next whole-pixel move falls due at the current speed.
int64_t ChimeiCtl_B::nextFrameNs(const ScrollState& st) const {
    if (speed_ == 0) return chimei::kNoDeadline;
    const double d = speed_ / 200.0;
    const double top = std::floor(st.pos + 0.5);
    const double boundary = d > 0 ? top - 0.5 : top + 0.5;
    const double k = std::max(1.0, std::ceil((st.pos - boundary) / d));
    return std::max(st.doneNs + static_cast<int64_t>(std::min(k, 1e9)) * kStepNs, st.frameNs + kFrameNs);
}
