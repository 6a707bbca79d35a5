#pragma once
// The windows' small files beside the settings file (the board's view, the stop-name
// window's place and size): where each lives, and reading and saving them with a fault
// never dropped. A fault is said once on standard error for each file and reason, and
// kept for the console to show until that file reads or saves again.
#include <QObject>
#include <QMap>
#include <QString>
#include <functional>

#include "platform/scoped.h"
#include "platform/sidefile.h"

namespace sidefiles {

// "<folder of the settings file>/<program name><suffix>"; beside the executable while no
// settings file is named.
QString besideSettings(const QString& suffix);

// As platform::readSideFile and writeSideFile, the fault said.
platform::SideValues read(const QString& path, const QString& section);
bool write(const QString& path, const QString& section, const platform::SideValues& values);

// The faults standing now, one line per file ("表示の設定を保存できません: ..."); empty when
// every side file read and saved. changed() follows every change of the text.
class Faults : public QObject {
    Q_OBJECT

public:
    static Faults& instance();
    QString text() const;

    // A fault of one file: `line` for standard error (said unless it is what was said last
    // of that file), `shown` for the console. resolve() drops the file's fault.
    void report(const QString& path, const QString& line, const QString& shown);
    void resolve(const QString& path);

signals:
    void changed();

private:
    QMap<QString, QString> byFile_;
    QMap<QString, QString> said_;  // what standard error last heard of each file
};

// Where the lines for standard error go; a test replaces it for its duration.
class ScopedErrorSink : platform::ScopedReplace<std::function<void(const QString&)>> {
public:
    explicit ScopedErrorSink(std::function<void(const QString&)> sink);
};

}  // namespace sidefiles
