// The dialog as a window: キャンセル (every control back as it was when the dialog opened,
// nothing applied; the page shown last stays), its tie to the console, split captions
// and the capability list's rows.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWindow>

#include "board/forms.h"
#include "console/frmCtl.h"
#include "degit/M_Degit.h"
#include "options/frmOption.h"

namespace {

QStringList itemsOf(const QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

void putItems(QComboBox* c, const QStringList& items, int index) {
    if (itemsOf(c) != items) {
        c->clear();
        c->addItems(items);
    }
    c->setCurrentIndex(index);
}

// Rows of one fixed height, so the list's height holds a known number of them.
class FixedRows : public QStyledItemDelegate {
public:
    FixedRows(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

private:
    int height_;
};

// A left click released on the label clicks the box, as on the box's own caption.
class CaptionLink : public QObject {
public:
    CaptionLink(QLabel* tail, QCheckBox* box) : QObject(tail), box_(box) { tail->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* me = static_cast<QMouseEvent*>(event);
            const auto* tail = static_cast<QLabel*>(watched);
            if (me->button() == Qt::LeftButton && tail->rect().contains(me->position().toPoint()) && box_->isEnabled())
                box_->click();
        }
        return false;
    }

private:
    QCheckBox* box_;
};

constexpr int kCapabilityRows = 10;

}  // namespace

void frmOption::linkCaption(QLabel* tail, QCheckBox* box) { new CaptionLink(tail, box); }

void frmOption::fitCapabilityList() {
    QFont small = List1->font();
    small.setPixelSize(10);
    List1->setFont(small);
    const int inner = List1->height() - 2 * List1->frameWidth();
    List1->setItemDelegate(new FixedRows(inner / kCapabilityRows, List1));
    List1->setUniformItemSizes(true);
    List1->setSpacing(0);
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void frmOption::setVisible(bool visible) {
    if (visible && forms::hasConsole()) {
        // The window manager keeps a transient dialog with its owner: above it, and never
        // minimised on its own.
        QWidget& ctl = forms::console();
        winId();
        if (windowHandle() && ctl.windowHandle()) windowHandle()->setTransientParent(ctl.windowHandle());
    }
    QDialog::setVisible(visible);
}

void frmOption::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    // The console waits for this dialog: minimised, it could be lost, and the session's
    // settings with it. Bring it straight back.
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) && isVisible())
        QTimer::singleShot(0, this, [this] {
            if (!isVisible()) return;
            setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            show();
            raise();
            activateWindow();
        });
}

void frmOption::takeOpeningState() {
    std::vector<std::function<void()>> r;
    const QList<QAbstractButton*> selectors = option1Group_->buttons() + option5Group_->buttons();
    // Text and lists first; then the boxes, whose change handling sets what depends on them.
    for (QLineEdit* e : findChildren<QLineEdit*>()) r.push_back([e, t = e->text()] { e->setText(t); });
    for (QPlainTextEdit* e : findChildren<QPlainTextEdit*>())
        r.push_back([e, t = e->toPlainText()] { e->setPlainText(t); });
    for (QLabel* l : findChildren<QLabel*>()) r.push_back([l, t = l->text()] { l->setText(t); });
    for (QListWidget* l : findChildren<QListWidget*>()) {
        QStringList items;
        for (int i = 0; i < l->count(); ++i) items << l->item(i)->text();
        r.push_back([l, items] {
            l->clear();
            l->addItems(items);
        });
    }
    for (QComboBox* c : findChildren<QComboBox*>())
        r.push_back([c, items = itemsOf(c), i = c->currentIndex()] { putItems(c, items, i); });
    // The colour buttons by their arrays: they carry no meta-object of their own to be found by.
    std::vector<ColorButton*> colours(Command5.begin(), Command5.end());
    colours.insert(colours.end(), Command8.begin(), Command8.end());
    colours.insert(colours.end(), Command9.begin(), Command9.end());
    for (ColorButton* b : colours) r.push_back([b, c = b->BackColor()] { b->setBackColor(c); });
    for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
        if (!b->isCheckable() || selectors.contains(b)) continue;
        // A selected option button deselects the others of its group.
        if (qobject_cast<QRadioButton*>(b)) {
            if (b->isChecked()) r.push_back([b] { b->setChecked(true); });
        } else {
            r.push_back([b, on = b->isChecked()] { b->setChecked(on); });
        }
    }
    r.push_back([d = M_Degit1, back = M_Degit1->BackColor(), base = M_Degit1->BaseForeColor(),
                 lit = M_Degit1->DegitForeColor()] {
        d->setBackColor(back);
        d->setBaseForeColor(base);
        d->setDegitForeColor(lit);
    });
    r.push_back([this, c = CustomColors] { CustomColors = c; });

    // A plug-in chosen here fills the console's company list and sizes its preview at once.
    if (forms::hasConsole()) {
        frmCtl& ctl = forms::console();
        r.push_back(
            [c = ctl.Combo1, items = itemsOf(ctl.Combo1), i = ctl.Combo1->currentIndex()] { putItems(c, items, i); });
        r.push_back([p = ctl.picSeirikenPrev, s = ctl.picSeirikenPrev->size()] { p->resize(s); });
    }
    openingState_ = std::move(r);
}

void frmOption::cmdCancel_Click() {
    for (const auto& put : openingState_) put();
    openingState_.clear();
    QDialog::reject();
}

void frmOption::reject() { cmdCancel_Click(); }

void frmOption::closeEvent(QCloseEvent* e) {
    e->ignore();
    if (isVisible()) cmdCancel_Click();
}

void frmOption::showEvent(QShowEvent* e) {
    takeOpeningState();
    QDialog::showEvent(e);
}
