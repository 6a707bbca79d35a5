#pragma once
// The .4SP reader and the ticket renderer: whatever parses must draw, through the
// bridge as the console calls it, for no company and for each company.
#include "fuzzsupport.h"

#include <QImage>

#include "reslib/plugin.h"
#include "reslib/plugin_format.h"

namespace fuzzcheck {

inline void plugin(const QByteArray& bytes)
{
    namespace pl = reslib::plugin;
    const std::optional<pl::Plugin> p = pl::parse(bytes);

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

    // The preview's own size, kept small enough that a run stays fast; the items are
    // clipped to it either way.
    QImage dc(std::min(info.width, 400), std::min(info.height, 400), QImage::Format_RGB32);
    for (int company = -1; company < std::min(info.companyCount, 3); ++company) {
        dc.fill(Qt::white);
        const int drawn = reslib::RQ4_DrawSeiriken(path, dc, QStringLiteral("駅前ターミナル"),
                                                   QStringLiteral("R08.12.20"), QStringLiteral("12:34"),
                                                   -99999, -32768, 32767, int16_t(company));
        FUZZ_CHECK(drawn == 1);
    }
}

}  // namespace fuzzcheck
