#pragma once
// The .4SP file: parsed model, reader and renderer behind the plug-in bridge.
#include "reslib/plugin.h"

#include <QByteArray>
#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QPainter;

namespace reslib::plugin {

// Largest file read at all; anything longer is not a plug-in.
constexpr qint64 kMaxFileBytes = 256 * 1024;
constexpr int kMaxSize = 2000;      // preview width and height, pixels
constexpr int kMaxItems = 256;      // drawing items in one file
constexpr int kMaxCompanies = 64;
constexpr int kMaxBarcodes = 16;

// A text with placeholders, split once when the file is read.
struct Template {
    enum class Field { Literal, Stop, Date, Time, Route, Ticket, Index, Company };
    struct Piece {
        Field field = Field::Literal;
        QString text;  // Literal only
        int width = 0; // zero-padded width of a number, 0 for none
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
    int companyIndex = -1; // chosen company, 0-based; -1 (or out of range) for none
    QString company;       // its name, empty for none
};

QString expand(const Template& t, const TicketData& d);

struct Item {
    enum class Kind { Text, Line, Rect, Barcode };
    Kind kind = Kind::Text;
    QRect box;           // text, rect, barcode
    QPoint from, to;     // line
    int thickness = 1;   // line, rect outline
    bool fill = false;   // rect
    int size = 12;       // text pixel size
    bool mincho = false; // text face
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft;
    QColor color = Qt::black;
    int symbology = 0;   // barcode: zint symbology
    Template content;    // text template or bar-code data
    int company = -1;    // -1: always; 0: only with no company chosen; k: only with company k (1-based)
};

struct Plugin {
    PlgInfo info;
    QString remarks;
    QStringList companies;
    std::vector<Item> items;
};

// Empty optional for anything that is not a valid plug-in; never throws, never crashes.
std::optional<Plugin> parse(const QByteArray& bytes);
// Reads at most kMaxFileBytes + 1 bytes of the file, then parses.
std::optional<Plugin> load(const QString& path);

// The zint symbology for a name of the format ("codabar", "nw7", ...), 0 when unknown.
int symbologyFor(const QString& name);

// Draws the ticket; bar codes only when the plug-in says it prints them.
void render(const Plugin& p, QPainter& painter, const TicketData& d);

// The short text drawn into the preview when the plug-in cannot be read.
QString errorText(const QString& path);
void renderError(QPainter& painter, const QRect& area, const QString& path);

}  // namespace reslib::plugin
