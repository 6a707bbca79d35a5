// Drawing the ticket preview, which happens on every stop change.
#include <benchmark/benchmark.h>

#include "platform/fonts.h"
#include "reslib/plugin.h"
#include "reslib/plugin_format.h"
#include "widgetbench.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

QString samplePath(const char* name) {
    // The path starts from this source file's own folder as the compiler recorded it, so the
    // samples are looked for in the source tree and not beside the program.
    return QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../sample/plugins/%1").arg(name));
}

QImage preview(const reslib::PlgInfo& info) {
    QImage img(info.width, info.height, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so it is filled before anything is drawn on it.
    img.fill(Qt::white);
    return img;
}

// What the console does once per stop: read the plug-in and draw the whole ticket
// (the full sample: eleven texts, two NW-7 bar codes).
void BM_DrawFullTicket(benchmark::State& state) {
    const QString path = samplePath("full.4SP");
    reslib::PlgInfo info;
    // Read once ahead of the loop for the ticket's size, and to skip the benchmark when the sample
    // is missing instead of timing failed draws.
    if (!reslib::RQ4_GetPlgInfo(path, info)) {
        state.SkipWithError("sample plug-in not found");
        return;
    }
    QImage img = preview(info);
    int16_t stop = 1;
    for (auto _ : state) {
        // Clears the ticket of the pass before; the fill is part of the measured time.
        img.fill(Qt::white);
        reslib::RQ4_DrawSeiriken(path, img, QStringLiteral("市役所前"), QStringLiteral("12-20-2026"),
                                 QStringLiteral("08:15:30"), 12, stop, stop, 1);
        // The stop runs from 1 to 80 and then starts over (80 % 80 + 1 = 1), so successive passes
        // draw different tickets.
        stop = int16_t(stop % 80 + 1);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_DrawFullTicket)->Unit(benchmark::kMicrosecond);

void BM_DrawPlainTicket(benchmark::State& state) {
    const QString path = samplePath("plain.4SP");
    reslib::PlgInfo info;
    if (!reslib::RQ4_GetPlgInfo(path, info)) {
        state.SkipWithError("sample plug-in not found");
        return;
    }
    QImage img = preview(info);
    // The arguments stay the same here, so every pass repeats one ticket, unlike the full ticket's
    // moving stop.
    for (auto _ : state) {
        img.fill(Qt::white);
        reslib::RQ4_DrawSeiriken(path, img, QStringLiteral("市役所前"), QStringLiteral("12-20-2026"),
                                 QStringLiteral("08:15:30"), 12, 7, 5, -1);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_DrawPlainTicket)->Unit(benchmark::kMicrosecond);

// The parts: reading and checking the file, and drawing an already parsed ticket.
void BM_ParseFull(benchmark::State& state) {
    QFile f(samplePath("full.4SP"));
    if (!f.open(QIODevice::ReadOnly)) {
        state.SkipWithError("sample plug-in not found");
        return;
    }
    // The bytes are read once before the loop, so the figure covers parsing from memory and no
    // disk access.
    const QByteArray bytes = f.readAll();
    for (auto _ : state) benchmark::DoNotOptimize(reslib::plugin::parse(bytes));
}
BENCHMARK(BM_ParseFull)->Unit(benchmark::kMicrosecond);

void BM_RenderFullParsed(benchmark::State& state) {
    // Loading happens once, outside the measured loop, which leaves only the fill, the painter and
    // the rendering in the figure.
    const auto p = reslib::plugin::load(samplePath("full.4SP"));
    if (!p) {
        state.SkipWithError("sample plug-in not found");
        return;
    }
    QImage img = preview(p->info);
    // value(0) gives a default-constructed entry when the plug-in lists no companies, where an
    // index would be out of range.
    const reslib::plugin::TicketData d{
        QStringLiteral("市役所前"), QStringLiteral("12-20-2026"), QStringLiteral("08:15:30"), 12, 7, 5, 0,
        p->companies.value(0)};
    for (auto _ : state) {
        img.fill(Qt::white);
        // Made anew in each pass, after the fill, and destroyed at the end of the pass, so no
        // painter is active on the image when the next fill comes.
        QPainter painter(&img);
        reslib::plugin::render(*p, painter, d);
    }
}
BENCHMARK(BM_RenderFullParsed)->Unit(benchmark::kMicrosecond);

}  // namespace

// The BENCHMARK lines have registered their functions during static initialisation, so nothing
// needs to be listed here.
int main(int argc, char** argv) { return widgetbench::run(argc, argv); }
