// Route entry, route set, stepping, the board update for a stop and the display erase.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

#include "board/Form1.h"
#include "degit/M_Degit.h"
#include "board/forms.h"
#include "formats/DataIo.h"
#include "console/DigitList.h"
#include <QSignalBlocker>
#include "console/frmCtl.h"
#include "options/frmOption.h"
#include "platform/msgbox.h"
#include "platform/wait.h"
#include "reslib/plugin.h"
#include "sound/mdlM_Tape.h"
#include "sound/mdlSndAPI.h"
#include "stopname/ChimeiCtl_B.h"

using namespace DataIo;

namespace {

// Board elements are numbered from 1 to kBoardElements, so the loops over Degit start at 1 and an
// element number of 0 means none.
constexpr int kBoardElements = Form1::kDegitCount;
constexpr int kRouteDigits = 5;
constexpr int kSectionDigits = 3;
// Milliseconds that Command1_Click holds the elements in their reset state before it sets them to
// 0.
constexpr int kLampTestMs = 3000;

const QString kS1 = QStringLiteral("S1");
const QString kS2 = QStringLiteral("S2");

// While empty, frmCtl::now() falls back to the system clock and drawTicket falls back to the
// ticket plugin.
std::function<QDateTime()> g_now;
std::function<void(const frmCtl::TicketDraw&, QImage&)> g_drawer;

// The system date as the ticket takes it: mm-dd-yyyy.
QString systemDateText() { return frmCtl::now().date().toString(QStringLiteral("MM-dd-yyyy")); }

// A number typed as digits, as the program reads it: the leading digit run, 0 without one.
double leadingValue(const QString& text) {
    // Summed as a double, so a long digit run cannot overflow an integer. The text "12a4" gives
    // 12, while "a12" and an empty text give 0.
    double v = 0;
    for (QChar c : text.trimmed()) {
        if (c < u'0' || c > u'9') break;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

// The selected digits of a row of lists, left to right; a list without a selection adds nothing.
template <size_t N>
QString selectedDigits(const std::array<QListWidget*, N>& lists) {
    QString out;
    for (QListWidget* l : lists) {
        // An unselected list is skipped, not read as 0: the selections 1, none, 3 give "13", so
        // the result may be shorter than the row of lists.
        const QList<QListWidgetItem*> sel = l->selectedItems();
        if (!sel.isEmpty()) out += sel.first()->text();
    }
    return out;
}

// Rows of the fare table count from 1 while CurStop counts from 0, which is why callers pass
// CurStop + 1.
bool validRow(int n) { return n >= 1 && n <= kRows; }

// Whether a fare can be shown whole: it fits the element's 16-bit value, and its digits
// with the sign fit the places left of the shift.
bool fareFits(int v, const M_Degit* d) {
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max()) return false;
    // A negative shift earns no extra places. With 4 places and a shift of 1, three are left: 999
    // and -99 fit, 1000 and -100 do not.
    const int places = d->Keta() - std::max<int>(d->Shift(), 0);
    return QString::number(v).size() <= places;
}

// The element an information digit is aimed at when it is shown, else none.
M_Degit* infoElement(Form1& board, const frmOption& o, frmOption::InfoDigit which) {
    const frmOption::InfoDigitOptions d = o.infoDigit(which);
    // A null result tells DispData to leave that information digit alone; element 0 counts as not
    // assigned.
    return d.shown && d.element >= 1 ? board.Degit[d.element] : nullptr;
}

void drawTicket(const frmCtl::TicketDraw& t, QImage& dc) {
    // A replacement drawer takes over completely: the plugin is not called when one is set.
    if (g_drawer) return g_drawer(t, dc);
    reslib::RQ4_DrawSeiriken(t.plugin, dc, t.stopName, t.date, t.time, t.route, t.ticketNo, t.stopIndex,
                             t.companyIndex);
}

}  // namespace

// ---- replaceable clock and drawer ------------------------------------------------------

QDateTime frmCtl::now() { return g_now ? g_now() : QDateTime::currentDateTime(); }

// now() looks at g_now on each call, so a replaced clock takes effect at once for ticket dates and
// times.
frmCtl::ScopedNow::ScopedNow(std::function<QDateTime()> fn) : ScopedReplace(g_now, std::move(fn)) {}

frmCtl::ScopedTicketDrawer::ScopedTicketDrawer(std::function<void(const TicketDraw&, QImage&)> fn)
    : ScopedReplace(g_drawer, std::move(fn)) {}

// ---- wiring ----------------------------------------------------------------------------

void frmCtl::connectHandlers() {
    // The index is captured by value because the loop variable is gone by the time a click
    // arrives.
    for (int i = 0; i < 12; ++i)
        connect(CommandButton1[i], &QPushButton::clicked, this, [this, i] { CommandButton1_Click(i); });
    // A click is a click: on a new digit it changes the selection, on the chosen one it does not.
    for (int i = 0; i < kRouteDigits; ++i) {
        // This signal also fires when code changes the selection, which is why restoreEntry and
        // enterRoute block the list's signals while they set rows.
        connect(List2[i], &QListWidget::itemSelectionChanged, this, [this, i] { List2_Click(i); });
        if (auto* l = qobject_cast<DigitList*>(List2[i]))
            connect(l, &DigitList::clickedSelected, this, [this, i] { List2_Click(i); });
    }
    for (int i = 0; i < kSectionDigits; ++i) {
        connect(List3[i], &QListWidget::itemSelectionChanged, this, [this, i] { List3_Click(i); });
        if (auto* l = qobject_cast<DigitList*>(List3[i]))
            connect(l, &DigitList::clickedSelected, this, [this, i] { List3_Click(i); });
    }
    // The frames' double clicks are picked up in eventFilter, which works only for widgets
    // registered here.
    for (QFrame* f : Frame1) f->installEventFilter(this);
    for (int i = 0; i < 2; ++i) {
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        connect(Command2[i], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
    }
    // Connected to toggled rather than clicked, so a change of state made from code runs the
    // handler too.
    connect(Check1, &QPushButton::toggled, this, [this] { Check1_Click(); });
    connect(cmdTapeNext, &QPushButton::clicked, this, [this] { cmdTapeNext_Click(); });
    connect(cmdTapeBack, &QPushButton::clicked, this, [this] { cmdTapeBack_Click(); });
    connect(cmdTapeStop, &QPushButton::clicked, this, [this] { cmdTapeStop_Click(); });
    connect(cmdTapeSet, &QPushButton::clicked, this, [this] { cmdTapeSet_Click(); });
    // A click runs the switch, also on the state already chosen (a changed label colour
    // or panel file then applies); a change made from code runs it as well.
    connect(Option4Group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // The group also reports the button that goes off; reacting just to the one going on keeps
        // a switch from running twice.
        if (on) Option4_Click(id);
    });
    for (int i = 0; i < 3; ++i) {
        // The state is noted at the press, because by the time clicked arrives a newly chosen
        // button already reads as checked.
        connect(Option4[i], &QPushButton::pressed, this,
                [this, i] { backlightPressedOn_[i] = Option4[i]->isChecked(); });
        connect(Option4[i], &QPushButton::clicked, this, [this, i] {
            // A button that was on before the press causes no toggle, so the switch is run from
            // here. One that was off has already run it through idToggled.
            if (backlightPressedOn_[i]) Option4_Click(i);
            backlightPressedOn_[i] = false;
        });
    }
    for (int i = 0; i < 2; ++i)
        connect(HScroll1[i], &QScrollBar::valueChanged, this, [this, i] { HScroll1_Change(i); });
    connect(Check4, &QPushButton::toggled, this, [this] { Check4_Click(); });
    connect(picSeirikenPrev, &PictureBox::mouseDown, this,
            [this](Qt::MouseButton b, QPoint pos) { picSeirikenPrev_MouseDown(b, pos); });
    connect(MnuHideCopy, &QAction::triggered, this, [this] { MnuHideCopy_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
}

bool frmCtl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        // Labels and pictures pass their clicks up to the frame, and a disabled frame
        // still sees them: only the enabled frame's own free area swaps the panels.
        const auto* me = static_cast<QMouseEvent*>(event);
        // A double click passed up from a child arrives with its position mapped to the frame, so
        // childAt finds that child and the swap is skipped.
        for (int i = 0; i < 2; ++i)
            if (watched == Frame1[i] && Frame1[i]->isEnabled() && !Frame1[i]->childAt(me->position().toPoint()))
                Frame1_DblClick(i);
    }
    // The filter only watches: the event goes on to the frame whether or not the panels were
    // swapped.
    return QWidget::eventFilter(watched, event);
}

// ---- entry -----------------------------------------------------------------------------

void frmCtl::CommandButton1_Click(int index) {
    mdlSndAPI::SndPlay(forms::options().keySound(), kS1, false, 0);
    if (index >= 0 && index <= 9) {
        // KeyTarget -1 sends digits to the route label, any other value to the section label.
        // Digits append on the right up to the limit of 5 or 3, and further ones are dropped after
        // the key sound.
        QLabel* target = KeyTarget == -1 ? Label2[0] : Label2[2];
        const int limit = KeyTarget == -1 ? kRouteDigits : kSectionDigits;
        if (target->text().size() < limit) target->setText(target->text() + QString::number(index));
    } else if (index == 10) {
        // Keys 10 and 11 choose the label that the next digits go to and clear it, so typing
        // starts a new number instead of extending the old one.
        KeyTarget = -1;
        Label2[0]->clear();
    } else if (index == 11) {
        KeyTarget = 0;
        Label2[2]->clear();
    }
}

// A click on a list just sounds; the selected digits are read later, when Command1_Click(0) sets
// the route.
void frmCtl::List2_Click(int) { mdlSndAPI::SndPlay(forms::options().keySound(), kS1, false, 0); }

void frmCtl::List3_Click(int) { mdlSndAPI::SndPlay(forms::options().routeSetSound(), kS1, false, 0); }

void frmCtl::Frame1_DblClick(int index) {
    if (index < 0 || index > 1) return;
    // The double-clicked frame goes to the back and EntryMode keeps its index. enterRoute relies
    // on this: 0 makes it enter the route through the key labels, 1 through the lists.
    EntryMode = static_cast<int16_t>(index);
    Frame1[index]->lower();
}

// ---- route set -------------------------------------------------------------------------

frmCtl::SetEntry frmCtl::takeEntry() const {
    SetEntry e;
    e.routeText = RouteText;
    e.section = StartSection;
    e.routeDisplay = Label2[0]->text();
    e.sectionDisplay = Label2[2]->text();
    for (int i = 0; i < kRouteDigits; ++i) e.routeRows[size_t(i)] = List2[i]->currentRow();
    for (int i = 0; i < kSectionDigits; ++i) e.sectionRows[size_t(i)] = List3[i]->currentRow();
    // A list can have a current row without a selection. Such a row is stored as -1, in line with
    // selectedDigits, which counts selections and not current rows.
    for (int i = 0; i < kRouteDigits; ++i)
        if (List2[i]->selectedItems().isEmpty()) e.routeRows[size_t(i)] = -1;
    for (int i = 0; i < kSectionDigits; ++i)
        if (List3[i]->selectedItems().isEmpty()) e.sectionRows[size_t(i)] = -1;
    return e;
}

// Puts back just what the widgets show. RouteText and StartSection are not touched here, so the
// caller must restore them itself.
void frmCtl::restoreEntry(const SetEntry& e) {
    Label2[0]->setText(e.routeDisplay);
    Label2[2]->setText(e.sectionDisplay);
    // Put back without the lists' click sound: nobody clicked.
    auto put = [](QListWidget* l, int row) {
        const QSignalBlocker quiet(l);
        if (row < 0) {
            l->clearSelection();
            // Clearing the selection leaves the current row in place, so it is reset separately;
            // NoUpdate keeps this from selecting anything again.
            l->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
        } else {
            l->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        }
        l->viewport()->update();
    };
    for (int i = 0; i < kRouteDigits; ++i) put(List2[i], e.routeRows[size_t(i)]);
    for (int i = 0; i < kSectionDigits; ++i) put(List3[i], e.sectionRows[size_t(i)]);
}

void frmCtl::Command1_Click(int index) {
    // Cleared before anything can fail, so that enterRoute, which returns this flag, reports false
    // when the fare file is refused and true only after the stop has been shown.
    routeSetOk_ = false;
    emit routeSetClicked();
    frmOption& o = forms::options();
    Form1& board = forms::board();
    // The readers put the folder and the file name together with the separator.
    const QString fareFolder = o.Text2[0]->text();
    const QString tapeFolder = o.Text2[1]->text();

    mdlSndAPI::SndPlay(o.routeSetSound(), kS1, false, 0);

    // Starts from the last accepted entry, not from the widgets, which already hold the new and
    // still unchecked digits. The route text and section are taken now because the next lines
    // overwrite them.
    SetEntry before = setEntry_;
    before.routeText = RouteText;
    before.section = StartSection;

    QString sectionText;
    // Index 1 takes the route from the key labels, index 0 from the lists.
    if (index == 1) {
        RouteText = Label2[0]->text();
        sectionText = Label2[2]->text();
    } else {
        RouteText = selectedDigits(List2);
        sectionText = selectedDigits(List3);
    }
    const double section = std::nearbyint(leadingValue(sectionText));
    // Limited to 1..300 before the cast to 16 bits. An empty section reads as 0 and becomes 1,
    // "045" becomes 45, and "999" becomes 300.
    StartSection = static_cast<int16_t>(section < 1 ? 1 : section > 300 ? 300 : section);

    const QString route = RouteNumberText(RouteText);
    // The announcements load whatever the fare file then does.
    ensureVoice();
    mdlM_Tape::TapeLoad(tapeFolder, route);
    updateTips();
    if (const FareFileRead read = ReadFareFile(fareFolder, route, StartSection); !read) {
        platform::msgBox(read.message);
        // The board keeps the route in effect: so do the route text, the section and
        // the entry, so that a later step or ticket never names the refused route.
        RouteText = before.routeText;
        StartSection = before.section;
        restoreEntry(before);
        return;
    }
    // Stored only after the fare file was read, so setEntry_ holds the last accepted entry, ready
    // for the next refusal to go back to.
    setEntry_ = takeEntry();

    board.ChimeiCtl->SetChimei(QStringLiteral("系統選別中"));
    for (int i = 1; i <= kBoardElements; ++i) board.Degit[i]->ResetDegit(true);
    // Lets the message and the reset elements paint before the pause begins.
    platform::doEvents();
    platform::sleepMs(kLampTestMs);
    // DispData writes fares from StartSection on, so elements below it keep this 0 instead of
    // showing fares of the previous route.
    for (int i = 1; i <= kBoardElements; ++i) board.Degit[i]->setValue(0);

    Command2[0]->setEnabled(true);
    Command2[1]->setEnabled(true);
    // An enabled Check1 also serves as the mark that a route is set: updateTips and Check4_Click
    // read it, so it must be enabled before the tips are refreshed.
    Check1->setEnabled(true);
    updateTips();

    // The date is fixed at route set. With Option4[1] chosen, drawPreview keeps using it after
    // midnight, while Option4[0] takes the current date for each ticket.
    HeldTicketDate = (o.Option4[0]->isChecked() || o.Option4[1]->isChecked()) ? systemDateText() : o.Label10->text();

    emit routeSetShowing();
    DispData(static_cast<int16_t>(CurStop + 1));
    routeSetOk_ = true;
    emit routeSetDone();
}

bool frmCtl::enterRoute(int16_t section) {
    // Copied first, because Command1_Click rebuilds RouteText from the widgets filled in here.
    const QString route = RouteText;
    const QString sectionText = QString::number(section);
    if (EntryMode == 0) {
        Label2[0]->setText(route);
        Label2[2]->setText(sectionText);
        Command1_Click(1);
        return routeSetOk_;
    }
    // The lists: digits to the right, the lists left of them without a selection.
    auto put = [](auto& lists, const QString& digits) {
        const qsizetype n = qsizetype(lists.size());
        for (qsizetype i = 0; i < n; ++i) {
            QListWidget* l = lists[size_t(i)];
            const QSignalBlocker quiet(l);
            // Aligns the digits to the right. For "123" in five lists the offset is 2: lists 0 and
            // 1 get -2 and -1 and stay unselected, and list 2 gets digit 0, the "1".
            const qsizetype d = i - (n - digits.size());
            if (d < 0 || !digits[d].isDigit()) {
                l->clearSelection();
                l->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
            } else {
                // The digit's value is used as the row number, so each list must hold its digits
                // in order with 0 in row 0.
                l->setCurrentRow(digits[d].digitValue(), QItemSelectionModel::ClearAndSelect);
            }
            l->viewport()->update();
        }
    };
    put(List2, route.right(kRouteDigits));
    put(List3, sectionText.right(kSectionDigits));
    Command1_Click(0);
    return routeSetOk_;
}

// ---- stepping --------------------------------------------------------------------------

void frmCtl::Command2_Click(int index) {
    // Nothing to step over without a route: the range of CurStop is 0..StopCount - 1.
    if (index == 0) {
        if (CurStop <= 0) return;
        --CurStop;
    } else {
        // Without stops the limit is -1, so even CurStop 0 returns here and no row is read.
        if (CurStop >= StopCount - 1) return;
        ++CurStop;
    }
    emit dataStepped();

    const frmOption::StepSoundOptions sound = forms::options().stepSoundOptions();
    const int k = sound.column;
    // CurStop has already moved, so the sound is chosen by the cell of the stop being entered. A
    // column or row out of range counts as value 0.
    const int v = (k >= 1 && k <= kCells && validRow(CurStop + 1)) ? FareTable[CurStop + 1].Cells[k] : 0;
    const QString file = sound.fileFor(v);
    if (!file.isEmpty()) mdlSndAPI::SndPlay(file, kS2, sound.sync, 0);

    DispData(static_cast<int16_t>(CurStop + 1));
}

void frmCtl::cmdTapeNext_Click() {
    emit announcementStepped();
    ensureVoice();
    mdlM_Tape::TapeNext();
    updateTips();
    // TapePos is read after TapeNext, so the flag belongs to the line just reached; a 1 there
    // steps the board along with the announcement.
    if (mdlM_Tape::TapeStepFlag(mdlM_Tape::TapePos()) == 1) Command2_Click(1);
}

void frmCtl::cmdTapeBack_Click() {
    emit announcementStepped();
    ensureVoice();
    mdlM_Tape::TapeBack();
    updateTips();
    if (mdlM_Tape::TapeStepFlag(mdlM_Tape::TapePos()) == 1) Command2_Click(0);
}

void frmCtl::cmdTapeStop_Click() {
    // The voice normally starts after the first paint; a handler that comes earlier starts it
    // here, and later calls return at once.
    ensureVoice();
    mdlM_Tape::TapeStop();
}

void frmCtl::cmdTapeSet_Click() {
    ensureVoice();
    mdlM_Tape::TapeAdjust();
}

// ---- tooltips --------------------------------------------------------------------------

namespace {

// "3行目「次は、七星駅前です。」", with a note when the line steps the board too.
QString announcementText(int position, const QString& steps) {
    QString text = mdlM_Tape::TapeText(position).simplified();
    // Longer texts keep 59 characters plus the ellipsis, 60 in all.
    if (text.size() > 60) text = text.left(59) + u'…';
    // The text is inserted last, so a percent sign followed by a digit inside an announcement is
    // not taken for a placeholder.
    QString out = QStringLiteral("%1行目「%2」").arg(position).arg(text);
    if (mdlM_Tape::TapeStepFlag(position) == 1) out += steps;
    return out;
}

}  // namespace

void frmCtl::updateTips() {
    const bool routeSet = Check1->isEnabled();
    const bool erased = Check1->isChecked();
    const QString noRoute = QStringLiteral("系統を設定すると使えます");
    const QString whileErased = QStringLiteral("表示消去中は使えません（表示消去をもう一度押すと戻ります）");
    const QString stateTip = !routeSet ? noRoute : erased ? whileErased : QString();
    for (QWidget* w : {static_cast<QWidget*>(Command2[0]), static_cast<QWidget*>(Command2[1])}) w->setToolTip(stateTip);
    Check1->setToolTip(routeSet ? QString() : noRoute);
    // The entry frames and Frame6 are usable without a route, so the erase is the one reason shown
    // on them.
    for (QWidget* w :
         {static_cast<QWidget*>(Frame1[0]), static_cast<QWidget*>(Frame1[1]), static_cast<QWidget*>(Frame6)})
        w->setToolTip(erased ? whileErased : QString());

    // The group's reason shows over its buttons while they have none of their own.
    QString group;
    // The first matching reason wins: a voice that is missing or still starting comes before the
    // erase, a route not set and missing announcement data.
    if (!voiceStarted_)
        group = QStringLiteral("音声合成を準備しています");
    else if (!mdlM_Tape::VoiceReady())
        group = QStringLiteral("音声合成を使えないため、放送は使えません");
    else if (erased)
        group = whileErased;
    else if (!routeSet)
        group = noRoute;
    else if (mdlM_Tape::TapeCount() == 0)
        group = QStringLiteral("この系統の放送データ（%1tp.csv）がありません").arg(RouteNumberText(RouteText));
    grpM_Tape->setToolTip(group);
    if (!group.isEmpty()) {
        // A button's own tip would hide that of the group, so both are emptied while the group has
        // a reason to show.
        for (QPushButton* b : {cmdTapeNext, cmdTapeBack}) b->setToolTip(QString());
        return;
    }
    const int pos = mdlM_Tape::TapePos();
    const int count = mdlM_Tape::TapeCount();
    // Lines count from 1 to count. At position 3 of 3 the next would be 4, so the end is reported
    // instead.
    cmdTapeNext->setToolTip(pos + 1 <= count ? QStringLiteral("次に放送: ") +
                                                   announcementText(pos + 1, QStringLiteral("（データも送ります）"))
                                             : QStringLiteral("最後の放送まで進みました（全 %1 行）").arg(count));
    cmdTapeBack->setToolTip(pos - 1 >= 1 ? QStringLiteral("戻して放送: ") +
                                               announcementText(pos - 1, QStringLiteral("（データも戻します）"))
                                         : QStringLiteral("これより前の放送はありません"));
}

// ---- the board for a stop --------------------------------------------------------------

void frmCtl::DispData(int16_t n) {
    // n is a row number from 1, not CurStop itself. A row outside the table leaves the board as it
    // is.
    if (!validRow(n)) return;
    const StopRecord& row = FareTable[n];
    frmOption& o = forms::options();
    Form1& board = forms::board();

    const bool lateNight = Check2->isChecked();
    for (int i = StartSection; i <= kBoardElements; ++i) {
        // Guards against a StartSection below 1, since element numbers start at 1.
        if (i < 1) continue;
        M_Degit* d = board.Degit[i];
        int v = row.Cells[i];
        // The value -1 is a marker and not a fare, so it is not doubled. 210 becomes 420; 20000
        // becomes 40000 as an int, which fareFits then refuses.
        if (lateNight && v != -1) v *= 2;
        // A fare that does not fit is marked, never wrapped or cut to its last places.
        if (!fareFits(v, d))
            d->setValue(QString(d->Keta(), u'-'));
        else
            d->setValue(v);
    }

    // Information digits, after the fares and in this order, so a later one wins.
    using Info = frmOption::InfoDigit;
    if (M_Degit* d = infoElement(board, o, Info::StopOrder)) d->setValue(o.stopOrderFromZero() ? n - 1 : int(n));
    if (M_Degit* d = infoElement(board, o, Info::TicketNo)) d->setValue(int(row.TicketNo));
    if (M_Degit* d = infoElement(board, o, Info::Route)) d->setValue(RouteText);
    if (M_Degit* d = infoElement(board, o, Info::Column)) {
        const int cell = o.infoColumn();
        // The cell is shown as stored: neither the doubling nor the fit check of the fares applies
        // to it.
        if (cell >= 1 && cell <= kCells) d->setValue(int(row.Cells[cell]));
    }

    drawPreview(n);

    // Paints the fares and digits now, before the stop name is handed over.
    platform::doEvents();
    // Before the name: a long one scrolls inside this call until the next name comes.
    emit dataShown();
    board.ChimeiCtl->SetChimei(row.StopName);
}

void frmCtl::drawPreview(int16_t n) {
    // Checked again because Check4_Click calls this directly, without going through DispData.
    if (!validRow(n)) return;
    const StopRecord& row = FareTable[n];
    frmOption& o = forms::options();
    // The clock is read once, so the date and the time on a ticket belong to the same moment even
    // around midnight.
    const QDateTime at = now();
    QString date;
    if (o.Option4[0]->isChecked())
        date = at.date().toString(QStringLiteral("MM-dd-yyyy"));
    else if (o.Option4[1]->isChecked())
        date = HeldTicketDate;
    else
        date = o.Label10->text();

    // Cleared before the option is checked, so switching the preview off also removes the old
    // ticket at the next stop.
    picSeirikenPrev->clearImage();
    if (o.chkUseSeiriPrev->isChecked()) {
        TicketDraw t;
        t.plugin = o.txtSeiriPlgDir->text();
        t.stopName = row.StopName;
        t.date = date;
        t.time = at.time().toString(QStringLiteral("HH:mm:ss"));
        t.route = RouteNumberValue(RouteText);
        t.ticketNo = row.TicketNo;
        t.stopIndex = n;
        // The index is -1 when no company is selected.
        t.companyIndex = static_cast<int16_t>(Combo1->currentIndex());
        drawTicket(t, picSeirikenPrev->image());
        // The drawer paints straight into the image, so the widget has to be told to repaint.
        picSeirikenPrev->update();
    }
}

// ---- display erase ---------------------------------------------------------------------

void frmCtl::Check1_Click() {
    Form1& board = forms::board();
    const bool erase = Check1->isChecked();
    if (erase) {
        board.ChimeiCtl->SetChimei(QString());
        for (int i = 1; i <= kBoardElements; ++i) board.Degit[i]->ResetDegit(false);
        // The timer stops before the time digits are blanked, so that a tick does not write them
        // again.
        board.Timer1->stop();
        for (M_Degit* d : board.TimeDegit) d->setValue(QString());
    }
    // Check1 is left out of this list on purpose of use: it must stay enabled, as pressing it
    // again ends the erase.
    for (QWidget* w :
         {static_cast<QWidget*>(Frame1[0]), static_cast<QWidget*>(Frame1[1]), static_cast<QWidget*>(Command2[0]),
          static_cast<QWidget*>(Command2[1]), static_cast<QWidget*>(Frame6)})
        w->setEnabled(!erase);
    if (erase) {
        grpM_Tape->setEnabled(false);
        updateTips();
        emit displayErased(true);
        return;
    }
    // The timer restarts only when the time digits are in use, told by the first one not being
    // hidden.
    if (!board.TimeDegit[0]->isHidden()) board.Timer1->start();
    ensureVoice();
    // The announcement buttons come back only if the voice is usable, unlike the other controls,
    // which are enabled without a condition.
    grpM_Tape->setEnabled(mdlM_Tape::VoiceReady());
    updateTips();
    // CurStop is not changed by the erase, so the same stop is written again in full, before
    // displayErased(false) is emitted.
    DispData(static_cast<int16_t>(CurStop + 1));
    emit displayErased(false);
}
