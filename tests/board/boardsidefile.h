#pragma once
// The board's side file (its view: size, full screen, screen) in a folder of the test
// program's own, for all its cases: what one case saves, the next may read.
#include <QString>
#include <QTemporaryDir>
#include <optional>

#include "board/boardview.h"

struct BoardSideFile {
    QTemporaryDir dir;
    std::optional<boardview::ScopedSideFile> side;

    // From initTestCase; false where no folder could be made.
    bool open() {
        if (!dir.isValid()) return false;
        side.emplace(path());
        return true;
    }
    QString path() const { return dir.filePath(QStringLiteral("board.ini")); }
};
