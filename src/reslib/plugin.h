#pragma once
// The numbered-ticket plug-in bridge. A .4SP plug-in is a declarative text file
// (docs/4SP.md): the library reads it and draws what it describes; it never runs
// anything from it.
#include <QString>
#include <cstdint>

class QComboBox;
class QImage;
class QPlainTextEdit;
class QTextEdit;

namespace reslib {

// What a plug-in can do, fourteen signed 32-bit fields in this order.
struct PlgInfo {
    int32_t reserved = 0;       // 0: not read
    int32_t width = 0;          // 1: preview width in pixels
    int32_t height = 0;         // 2: preview height in pixels
    int32_t printsDate = 0;     // 3: 1 = prints the date
    int32_t printsTime = 0;     // 4: 1 = prints the time
    int32_t printsRoute = 0;    // 5: 1 = prints the route number
    int32_t printsStop = 0;     // 6: 1 = prints the stop name
    int32_t printsBarcode = 0;  // 7: 1 = prints bar codes
    int32_t barcodeCount = 0;   // 8: number of bar codes
    int32_t maxRoute = 0;       // 9: highest route number that can be set
    int32_t barcodeScheme = 0;  // 10: 1 = sequential numbering, 2 = route number plus direction flag
    int32_t firstStop = 0;      // 11: first stop number recognised
    int32_t lastStop = 0;       // 12: last stop number recognised
    int32_t companyCount = 0;   // 13: number of company names (0: no company switch)

    static constexpr int kFields = 14;
    // Field i (0..13) as numbered above; 0 for any other i.
    int32_t field(int i) const;
    bool operator==(const PlgInfo&) const = default;
};
static_assert(sizeof(PlgInfo) == PlgInfo::kFields * sizeof(int32_t));

// 1 and the record filled for a usable plug-in; 0 and the record untouched for a missing
// file, a file not in the format, or one with an invalid value.
int RQ4_GetPlgInfo(const QString& path, PlgInfo& info);

// The next two fill widgets, so they are reslib's; the others are reslibplugin's, which
// links no widget.
// Writes the plug-in's remarks into the box (replacing its text). 0 and the box
// untouched when the plug-in cannot be read.
int RQ4_SetPlgComment(const QString& path, QPlainTextEdit* box);
int RQ4_SetPlgComment(const QString& path, QTextEdit* box);

// Adds the plug-in's company names to the list, leaving its choice as it was (an empty
// list keeps no choice); returns how many were added.
int RQ4_SetCorpAddList(const QString& path, QComboBox* list);

// Draws the ticket into the image (the preview's own pixels; the caller clears it first).
// A plug-in that cannot be read draws a short error text instead and returns 0; nothing
// here opens a box. companyIndex is the chosen entry of the company list, -1 for none.
int RQ4_DrawSeiriken(const QString& path, QImage& dc, const QString& stopName, const QString& dateText,
                     const QString& timeText, int32_t route, int16_t ticketNo, int16_t stopIndex, int16_t companyIndex);

}  // namespace reslib
