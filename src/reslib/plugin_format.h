#pragma once
// The .4SP file: parsed model, reader and renderer behind the plug-in bridge.
#include "reslib/plugin.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/limits.h"

class QPainter;

namespace reslib::plugin {

// Largest file read at all; anything longer is not a plug-in.
constexpr qint64 kMaxFileBytes = limits::kMaxPluginFileBytes;
constexpr int kMaxSize = 2000;  // preview width and height, pixels
constexpr int kMaxItems = 256;  // drawing items in one file
constexpr int kMaxCompanies = 64;
constexpr int kMaxBarcodes = 16;
constexpr qint64 kMaxPictureBytes = 1024 * 1024;  // one [image] file
// What the console shows of the preview: the picture box's width, and its height down to
// the company list. A larger ticket is clipped there.
constexpr int kUsableWidth = 220;
constexpr int kUsableHeight = 118;

// A text with placeholders, split once when the file is read.
struct Template {
    enum class Field {
        Literal,
        Stop,
        Date,
        Time,
        Route,
        Ticket,
        Index,
        Company,
        Year,
        Month,
        Day,
        Era,
        EraYear,
        Weekday,
        Hour,
        Minute,
        Second
    };
    struct Piece {
        Field field = Field::Literal;
        QString text;   // Literal only
        int width = 0;  // zero-padded width of a number, 0 for none
    };
    std::vector<Piece> pieces;
};

// What one ticket drawing is given.
struct TicketData {
    QString stopName;
    QString dateText;
    QString timeText;
    int32_t route = 0;
    int ticketNo = 0;
    int stopIndex = 0;
    int companyIndex = -1;  // chosen company, 0-based; -1 (or out of range) for none
    QString company;        // its name, empty for none
};

QString expand(const Template& t, const TicketData& d);

// The parts of the ticket date and time, read from either date form the console passes
// (mm-dd-yyyy or yyyy/mm/dd) and hh:mm:ss; parts that cannot be read stay empty/-1.
struct DateParts {
    int year = -1, month = -1, day = -1;
    QString era;       // 令和, 平成, 昭和, 大正, 明治; empty before 明治
    int eraYear = -1;  // 1 for the first year
    QString weekday;   // 日 月 火 水 木 金 土
    int hour = -1, minute = -1, second = -1;
};
DateParts dateParts(const QString& dateText, const QString& timeText);

struct Item {
    enum class Kind { Text, Line, Rect, Barcode, Ellipse, Picture };
    Kind kind = Kind::Text;
    QRect box;             // text, rect, ellipse, picture, barcode
    QPoint from, to;       // line
    int thickness = 1;     // line, rect outline
    bool fill = false;     // rect, ellipse
    bool stretch = false;  // picture: fill the box instead of keeping the picture's shape
    QImage picture;        // picture
    int size = 12;         // text pixel size
    bool mincho = false;   // text face
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft;
    QColor color = Qt::black;
    int symbology = 0;  // barcode: zint symbology
    Template content;   // text template or bar-code data
    int company = -1;   // -1: always; 0: only with no company chosen; k: only with company k (1-based)
};

struct Plugin {
    PlgInfo info;
    QString remarks;
    QStringList companies;
    std::vector<Item> items;
};

// A fault in a plug-in file: where it is, which key, and what was expected there.
struct Fault {
    int line = 0;  // 1-based; 0 for the file as a whole
    QString key;   // the key, section or placeholder at fault; may be empty
    QString text;  // what was expected
    bool operator==(const Fault&) const = default;
};
// 「12行目 align: left, center, right のどれかを書いてください」
QString faultText(const Fault& f);

// Empty optional for anything that is not a valid plug-in; never throws, never crashes.
// faults, when given, receives every fault found, in line order. Pictures of [image]
// items are read from folder (the plug-in's own); with no folder they are faults.
std::optional<Plugin> parse(const QByteArray& bytes, std::vector<Fault>* faults = nullptr, const QString& folder = {});
// Reads at most kMaxFileBytes + 1 bytes of the file, then parses.
std::optional<Plugin> load(const QString& path, std::vector<Fault>* faults = nullptr);
// The text of the first fault of the file, empty when it loads.
QString firstFault(const QString& path);

// The zint symbology for a name of the format ("codabar", "nw7", ...), 0 when unknown.
int symbologyFor(const QString& name);

// Draws the ticket; bar codes only when the plug-in says it prints them.
void render(const Plugin& p, QPainter& painter, const TicketData& d);

// The short text drawn into the preview when the plug-in cannot be read.
QString errorText(const QString& path);
void renderError(QPainter& painter, const QRect& area, const QString& path);

}  // namespace reslib::plugin
