#pragma once
// The .4SP reader and the ticket renderer: whatever parses must draw, through the
// bridge as the console calls it, for no company and for each company; whatever is
// refused names at least one fault, each on a line of the file. [image] items find a
// good, a spoilt and a text "picture" beside the file.
#include "fuzzsupport.h"

#include <QBuffer>
#include <QImage>

#include "reslib/plugin.h"
#include "reslib/plugin_format.h"

namespace fuzzcheck {

// The pictures beside the fuzzed file, written once.
inline void writePictures() {
    static const bool written = [] {
        QByteArray png;
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        QImage img(12, 8, QImage::Format_ARGB32);
        img.fill(QColor(200, 0, 0, 128));
        img.save(&b, "PNG");
        fuzzsupport::writeScratch(QStringLiteral("mark.png"), png);
        fuzzsupport::writeScratch(QStringLiteral("cut.png"), png.left(png.size() / 2));
        fuzzsupport::writeScratch(QStringLiteral("notes.png"), "not a picture\n");
        return true;
    }();
    (void)written;
}

inline void plugin(const QByteArray& bytes) {
    namespace pl = reslib::plugin;
    writePictures();
    std::vector<pl::Fault> faults;
    const std::optional<pl::Plugin> p = pl::parse(bytes, &faults, fuzzsupport::scratchDir());
    FUZZ_CHECK(p.has_value() == faults.empty());
    const qsizetype lines = bytes.count('\n') + 1;
    for (const pl::Fault& f : faults) {
        FUZZ_CHECK(f.line >= 0 && f.line <= lines);
        FUZZ_CHECK(!f.text.isEmpty() && !pl::faultText(f).isEmpty());
    }
    FUZZ_CHECK(faults.size() <= 101);

    const QString path = fuzzsupport::writeScratch(QStringLiteral("fuzz.4SP"), bytes);
    reslib::PlgInfo info;
    info.reserved = 12345;
    const int got = reslib::RQ4_GetPlgInfo(path, info);
    FUZZ_CHECK(got == (p ? 1 : 0));
    if (!p) {
        FUZZ_CHECK(info.reserved == 12345);  // untouched
        return;
    }
    FUZZ_CHECK(info == p->info);
    FUZZ_CHECK(info.width >= 1 && info.width <= pl::kMaxSize);
    FUZZ_CHECK(info.height >= 1 && info.height <= pl::kMaxSize);
    FUZZ_CHECK(info.companyCount == p->companies.size() && info.companyCount <= pl::kMaxCompanies);
    FUZZ_CHECK(p->items.size() <= size_t(pl::kMaxItems));
    for (const pl::Item& it : p->items)
        if (it.kind == pl::Item::Kind::Picture)
            FUZZ_CHECK(!it.picture.isNull() && it.picture.width() <= 4000 && it.picture.height() <= 4000);

    // The preview's own size, kept small enough that a run stays fast; the items are
    // clipped to it either way.
    QImage dc(std::min(info.width, 400), std::min(info.height, 400), QImage::Format_RGB32);
    for (int company = -1; company < std::min(info.companyCount, 3); ++company) {
        dc.fill(Qt::white);
        const int drawn =
            reslib::RQ4_DrawSeiriken(path, dc, QStringLiteral("駅前ターミナル"), QStringLiteral("R08.12.20"),
                                     QStringLiteral("12:34"), -99999, -32768, 32767, int16_t(company));
        FUZZ_CHECK(drawn == 1);
    }
}

}  // namespace fuzzcheck
