/*
 * Changes Qt's single selection so that a pick cannot be undone and a repeated pick is still
 * reported. selectionCommand turns a deselect or toggle into a fresh selection, and
 * mousePressEvent emits clickedSelected for a left press on the selected item.
 */
#include "console/DigitList.h"

#include <QMouseEvent>

DigitList::DigitList(QWidget* parent) : QListWidget(parent) { setSelectionMode(QAbstractItemView::SingleSelection); }

QItemSelectionModel::SelectionFlags DigitList::selectionCommand(const QModelIndex& index, const QEvent* event) const {
    // A digit is chosen, never toggled off: every pick replaces the one before.
    if (!index.isValid()) return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
    if (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return flags;
}

void DigitList::mousePressEvent(QMouseEvent* e) {
    const QModelIndex at = indexAt(e->position().toPoint());
    // Read before the base class handles the press, since that may select the item.
    const bool already = at.isValid() && selectionModel()->isSelected(at);
    QListWidget::mousePressEvent(e);
    if (already && e->button() == Qt::LeftButton) emit clickedSelected();
}
