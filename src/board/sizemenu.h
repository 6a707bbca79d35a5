#pragma once
// The 表示サイズ menu of a window beside the board: an entry a menu size, checked at the
// size the window has when the menu opens; a choice goes to choose.
#include <QString>
#include <functional>

#include "board/boardview.h"

class QMenu;
class QWidget;

namespace boardview {

// fitCaption, when not empty, adds the entry that fits the screen last.
QMenu* sizeMenu(QWidget* owner, std::function<Size()> current, std::function<void(Size)> choose,
                const QString& fitCaption = {});

}  // namespace boardview
