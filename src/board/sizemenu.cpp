/*
 * Builds a menu of exclusive size entries that keeps no size itself: it asks current for the
 * checked one and hands a pick to choose.
 */
#include "board/sizemenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace boardview {

QMenu* sizeMenu(QWidget* owner, std::function<Size()> current, std::function<void(Size)> choose,
                const QString& fitCaption) {
    auto* menu = new QMenu(QStringLiteral("表示サイズ"), owner);
    auto* group = new QActionGroup(menu);
    auto add = [&](const QString& text, Size size) {
        QAction* a = menu->addAction(text);
        a->setCheckable(true);
        group->addAction(a);
        // The callbacks are captured by copy because they run long after this function returns.
        QObject::connect(a, &QAction::triggered, owner, [choose, size] { choose(size); });
        // Asked again at each opening, so a size changed elsewhere is ticked correctly.
        QObject::connect(menu, &QMenu::aboutToShow, a, [current, a, size] { a->setChecked(current() == size); });
    };
    for (int percent : kMenuPercents) add(QStringLiteral("%1%").arg(percent), {percent, false});
    if (!fitCaption.isEmpty()) add(fitCaption, {100, true});
    return menu;
}

}  // namespace boardview
