/*
 * Converts the board's size and full-screen choice to and from text, works out drawing scales and
 * matches a kept screen to the connected ones. Loading passes the side file's values through
 * fromValues, and saving runs the other way through toValues. Both take their path from
 * sideFileName, so an override in g_sideFile redirects them together.
 */
#include "board/boardview.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "board/sidefiles.h"

namespace boardview {

namespace {
std::optional<QString> g_sideFile;
const QString kSection = QStringLiteral("board");

std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}
}  // namespace

std::optional<Size> parseSize(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("fit"), Qt::CaseInsensitive) == 0) return Size{100, true};
    // One trailing percent sign goes, with any spaces before it: "150 %" gives 150, but "150%%"
    // still fails the number check.
    const QString digits = t.endsWith(u'%') ? t.chopped(1).trimmed() : t;
    const std::optional<int> n = wholeNumber(digits);
    if (!n || *n < kMinPercent || *n > kMaxPercent) return std::nullopt;
    return Size{*n, false};
}

QString sizeText(Size size) { return size.fit ? QStringLiteral("fit") : QString::number(size.percent); }

double fitScale(QSize area, QSize design) {
    if (design.isEmpty() || area.isEmpty()) return 1.0;
    // The tighter axis decides: a 1920 x 1080 area and a 737 x 307 design give min(2.605, 3.518),
    // so width limits the scale.
    return std::min(double(area.width()) / design.width(), double(area.height()) / design.height());
}

double scaleOf(Size size, QSize area, QSize design) {
    if (size.fit) return fitScale(area, design);
    // A Size can be built without parseSize, so the range is enforced again here; 100.0 keeps 150
    // at 1.5 rather than 1.
    return std::clamp(size.percent, kMinPercent, kMaxPercent) / 100.0;
}

platform::SideValues toValues(const State& s) {
    return {{QStringLiteral("size"), sizeText(s.size)},
            {QStringLiteral("fullscreen"), s.fullScreen ? QStringLiteral("1") : QStringLiteral("0")},
            {QStringLiteral("screen"), QString::number(s.screen)},
            {QStringLiteral("screenname"), s.screenName}};
}

State fromValues(const platform::SideValues& values) {
    State s;
    if (const auto size = parseSize(values.value(QStringLiteral("size")))) s.size = *size;
    s.fullScreen = values.value(QStringLiteral("fullscreen")) == u"1";
    if (const auto n = wholeNumber(values.value(QStringLiteral("screen"))); n && *n >= 0 && *n <= 64) s.screen = *n;
    s.screenName = values.value(QStringLiteral("screenname"));
    return s;
}

ScopedSideFile::ScopedSideFile(const QString& path) : ScopedReplace(g_sideFile, path) {}

QString sideFileName() { return g_sideFile ? *g_sideFile : sidefiles::besideSettings(QStringLiteral("board.ini")); }

State load() { return fromValues(sidefiles::read(sideFileName(), kSection)); }

bool save(const State& state) { return sidefiles::write(sideFileName(), kSection, toValues(state)); }

QScreen* screenFor(const State& state) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    // A kept name rules out the number, which may by now belong to a different screen.
    if (!state.screenName.isEmpty()) {
        for (QScreen* s : screens)
            if (s->name() == state.screenName) return s;
    } else if (state.screen >= 1 && state.screen <= screens.size()) {
        return screens[state.screen - 1];
    }
    return QGuiApplication::primaryScreen();
}

int screenNumber(const QScreen* screen) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    // The cast only matches the list's element type; the screen is compared, not modified.
    const qsizetype i = screens.indexOf(const_cast<QScreen*>(screen));
    return i < 0 ? 0 : int(i) + 1;
}

}  // namespace boardview
