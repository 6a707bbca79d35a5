#pragma once
// What the web server shows and does; the program connects it to its remote interface.
// Qt's core types only: the program hands it to the web module without linking Qt's
// network library itself.
#include <QJsonObject>
#include <QString>
#include <functional>

namespace web {

struct Reply {
    bool ok = false;
    QString text;
};

struct Source {
    std::function<QJsonObject()> state;                // GET /state, and the pages
    // POST /command: carries out one line and calls done with the reply, at once or later
    // (a command that arrives while another is being carried out waits for it).
    std::function<void(const QString& line, std::function<void(const Reply&)> done)> execute;
    std::function<QJsonObject()> look;                 // what else the pages draw (may be empty)
};

}  // namespace web
