// The ticket plug-in bridge: each call reads the plug-in afresh, so a file changed or
// removed after it was chosen is noticed at the next call.
#include "reslib/plugin.h"
#include "reslib/plugin_format.h"

#include <QImage>
#include <QPainter>

namespace reslib {

int32_t PlgInfo::field(int i) const {
    switch (i) {
        case 0: return reserved;
        case 1: return width;
        case 2: return height;
        case 3: return printsDate;
        case 4: return printsTime;
        case 5: return printsRoute;
        case 6: return printsStop;
        case 7: return printsBarcode;
        case 8: return barcodeCount;
        case 9: return maxRoute;
        case 10: return barcodeScheme;
        case 11: return firstStop;
        case 12: return lastStop;
        case 13: return companyCount;
        default: return 0;
    }
}

int RQ4_GetPlgInfo(const QString& path, PlgInfo& info) {
    const auto p = plugin::load(path);
    if (!p) return 0;
    info = p->info;
    return 1;
}

int RQ4_DrawSeiriken(const QString& path, QImage& dc, const QString& stopName, const QString& dateText,
                     const QString& timeText, int32_t route, int16_t ticketNo, int16_t stopIndex,
                     int16_t companyIndex) {
    if (dc.isNull()) return 0;
    QPainter painter(&dc);
    if (!painter.isActive()) return 0;
    const auto p = plugin::load(path);
    if (!p) {
        plugin::renderError(painter, dc.rect(), path);
        return 0;
    }
    plugin::TicketData d{stopName, dateText, timeText, route, ticketNo, stopIndex, -1, {}};
    if (companyIndex >= 0 && companyIndex < p->companies.size()) {
        d.companyIndex = companyIndex;
        d.company = p->companies[companyIndex];
    }
    plugin::render(*p, painter, d);
    return 1;
}

}  // namespace reslib
