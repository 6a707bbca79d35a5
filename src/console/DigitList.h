#pragma once
// A digit list of the list panel: once a digit is chosen one always stays chosen (a
// Ctrl+click cannot clear it), and a click on the digit already chosen is still a click.
#include <QListWidget>

class DigitList : public QListWidget {
    Q_OBJECT

public:
    explicit DigitList(QWidget* parent = nullptr);

signals:
    // A press on the item that was already selected: no selection change follows.
    void clickedSelected();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void mousePressEvent(QMouseEvent* e) override;
};
