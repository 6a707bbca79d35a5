#pragma once
// The options dialog "オプション". Its controls are the live store of every option:
// the console, the board update, the sounds, the announcements and the ticket preview
// read them by name when they need them. OK applies them; キャンセル puts them back.
//
// Control arrays are indexed as on the form; members of an index the form does not use
// exist hidden so that a loop over an array never meets a null.
#include <QDialog>
#include <QPushButton>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class M_Degit;
namespace mdlM_Tape {
struct PreSoundOptions;
}

// A button whose face colour is the option it holds (0x00BBGGRR, red in the low byte).
class ColorButton : public QPushButton {
public:
    explicit ColorButton(QWidget* parent = nullptr);
    int32_t BackColor() const { return color_; }
    void setBackColor(int32_t color);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int32_t color_ = 0;
};

class frmOption : public QDialog {
    Q_OBJECT

public:
    explicit frmOption(QWidget* parent = nullptr);
    ~frmOption() override;

    // ---- frame of the dialog -------------------------------------------------------
    // Page selectors (push-like, one exclusive group) and the six overlapping pages.
    std::array<QPushButton*, 6> Option1{};
    std::array<QGroupBox*, 6> Frame1{};
    QPushButton* Command4 = nullptr;   // "OK"
    QPushButton* cmdCancel = nullptr;  // "キャンセル": back to the state the dialog opened with

    // ---- page 0: data folders --------------------------------------------------------
    std::array<QLabel*, 2> Label3{};
    std::array<QLineEdit*, 2> Text2{};        // [0] fare data, [1] announcement data
    std::array<QPushButton*, 2> Command3{};   // "..." folder choosers
    std::array<QPushButton*, 2> Command10{};  // open the folder in the file manager

    // ---- page 1: panel and ticket-number labels -------------------------------------
    QCheckBox* Check1 = nullptr;  // automatic ticket-number labels
    QGroupBox* Frame3 = nullptr;  // enabled while Check1 is checked
    QLabel* Label15 = nullptr;
    std::array<QLabel*, 6> Label4{};         // [1]..[5]
    std::array<ColorButton*, 3> Command5{};  // label colour at OFF, ON1, ON2
    QComboBox* Combo2 = nullptr;             // numbering style
    QCheckBox* Check2 = nullptr;             // pad one-digit numbers with 0
    QGroupBox* Frame4 = nullptr;             // "本体パネル"
    // [0] built-in automatically, [1] one by one; per state: OFF [7] built-in / [6] user,
    // ON1 [3] / [2], ON2 [4] / [5].
    std::array<QRadioButton*, 8> Option3{};
    std::array<QGroupBox*, 3> Frame6{};  // per-state picture choice, OFF, ON1, ON2
    std::array<QLineEdit*, 3> txtSelectPanel{};
    std::array<QPushButton*, 3> Command6{};  // "..." picture choosers
    std::array<QLabel*, 2> Label5{};         // [1]
    QLabel* Label12 = nullptr;               // yellow band under Label5[1]

    // ---- page 2: digit colours and information digits ------------------------------
    std::array<QGroupBox*, 2> Frame5{};
    std::array<ColorButton*, 3> Command8{};  // element background, unlit, lit
    std::array<QLabel*, 4> Label6{};
    M_Degit* M_Degit1 = nullptr;  // preview of the three colours
    // [0] stop order, [1] ticket number, [2] route number, [3] data column, [4] count from 0
    std::array<QCheckBox*, 5> Check3{};
    // [0]..[3] price element 1..80 for Check3[0]..[3]; [4] the data column 1..150
    std::array<QComboBox*, 5> Combo4{};
    QLabel* Label7 = nullptr;

    // ---- page 3: stop-name display (its selector stays disabled) -------------------
    std::array<ColorButton*, 2> Command9{};  // background, text
    std::array<QLabel*, 2> Label8{};
    QLabel* Label9 = nullptr;
    QComboBox* Combo3 = nullptr;  // face rule, nothing selected at first
    QCheckBox* Check4 = nullptr;  // bold

    // ---- page 4: sounds --------------------------------------------------------------
    // [0] route set, [1] reset, [7] step always, [8]..[10] step by value 1..3,
    // [3] pre-announcement always, [4]..[6] by flag 1..3; [2] unused.
    std::array<QLineEdit*, 11> txtSelectSound{};
    std::array<QPushButton*, 11> cmdSelectSound{};
    std::array<QLabel*, 12> Label1{};
    std::array<QPushButton*, 2> Option5{};  // bring Frame2[1] / Frame2[0] to the front
    std::array<QGroupBox*, 2> Frame2{};     // [1] data step, [0] pre-announcement
    QGroupBox* Frame8 = nullptr;
    std::array<QRadioButton*, 2> Option6{};  // data step: [0] sync, [1] async
    // [0] step always, [1] step by column, [2] pre always, [3] pre by flag
    std::array<QRadioButton*, 4> Option2{};
    QComboBox* Combo1 = nullptr;  // data column 1..150
    QGroupBox* Frame9 = nullptr;
    std::array<QRadioButton*, 2> Option7{};  // pre-announcement: [0] sync, [1] async

    // ---- page 5: ticket preview ------------------------------------------------------
    QCheckBox* chkUseSeiriPrev = nullptr;
    QGroupBox* Frame10 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtSeiriPlgDir = nullptr;
    QPushButton* Command1 = nullptr;   // choose a plug-in
    QPushButton* Command11 = nullptr;  // clear the plug-in
    QLabel* Label11 = nullptr;
    QListWidget* List1 = nullptr;  // the plug-in's capabilities
    QLabel* Label13 = nullptr;
    QPlainTextEdit* txtPlginComment = nullptr;  // the plug-in's remarks
    QGroupBox* Frame7 = nullptr;
    std::array<QRadioButton*, 3> Option4{};  // date: [0] at printing, [1] at route set, [2] fixed
    QLabel* Label14 = nullptr;
    QLabel* Label10 = nullptr;        // the fixed date "yyyy/mm/dd"
    QPushButton* Command7 = nullptr;  // "日付選択..."

    // The colour chooser's custom colours (the settings file keeps a copy).
    std::array<int32_t, 17> CustomColors{};

    // ---- typed readers: what the other windows read from the controls ---------------
    // The keypad and list click sound (txtSelectSound(1)) and the route-set sound ((0)).
    QString keySound() const;
    QString routeSetSound() const;

    // The data-step sound settings (Option2(0)/(1), txtSelectSound(7)..(10), Combo1, Option6).
    struct StepSoundOptions {
        bool always = true;    // Option2(0): always alwaysFile; otherwise by a fare column
        QString alwaysFile;    // txtSelectSound(7)
        int column = 1;        // Combo1: the fare column 1..150 that chooses the sound
        QString valueFile[3];  // txtSelectSound(8)..(10) for the values 1..3
        bool sync = false;     // Option6(0)
        // The file for a column value: the always file, or by value 1..3; empty for none.
        QString fileFor(int columnValue) const;
    };
    StepSoundOptions stepSoundOptions() const;

    // The information digits drawn over the fares, in the order they are written.
    enum class InfoDigit { StopOrder = 0, TicketNo = 1, Route = 2, Column = 3 };
    struct InfoDigitOptions {
        bool shown = false;  // Check3(k)
        int element = 0;     // Combo4(k): the price element 1..80, 0 when none is chosen
    };
    InfoDigitOptions infoDigit(InfoDigit which) const;
    bool stopOrderFromZero() const;  // Check3(4)
    int infoColumn() const;          // Combo4(4): the fare column 1..150, 0 when none

    // The pre-announcement sound settings (Option2(2)/(3), txtSelectSound(3)..(6), Option7).
    mdlM_Tape::PreSoundOptions preSoundOptions() const;

    // The ticket-number label colour for a backlight state (0 OFF, 1 ON1, 2 ON2).
    int32_t labelColor(int backlight) const;

    // ---- operations ------------------------------------------------------------------
    // Pushes the display options to the board, its elements and labels, the stop-name
    // element and the console's backlight.
    void SetProp();
    // Fills the numbering list and selects its first entry.
    void AddComboItem();
    // The folder the user picked, or an empty text.
    QString GetPathString();
    // Lets the user pick the button's colour, starting from it.
    void GetBtnColor(ColorButton* objBtn);
    // Export to and import from the settings record (defined with the settings file).
    void GetOptionInfo();
    void SetOptionInfo();
    // True when every text box can be saved; else names the first that cannot, by its
    // caption and page, shows and focuses it, and returns false (OK keeps the dialog open).
    bool TextsFitFile();
    // Asks the plug-in library about the file and lists what it can do.
    bool SetPlgin(const QString& plgFile);

    // ---- handlers, public so other windows and tests act as a user would ----------
    void Option1_Click(int index);
    void Option5_Click(int index);
    void Check1_Click();
    void Check3_Click(int index);
    void Option3_Click(int index);
    void Command3_Click(int index);
    void Command10_Click(int index);
    void cmdSelectSound_Click(int index);
    void Command6_Click(int index);
    void Command5_Click(int index);
    void Command8_Click(int index);
    void Command9_Click(int index);
    void Command4_Click();
    void cmdCancel_Click();
    void Command1_Click();
    void Command11_Click();
    void Command7_Click();
    void chkUseSeiriPrev_Click();

    // The page in front (0..5).
    int currentPage() const { return page_; }

public slots:
    // Esc and the window's close cancel.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

public:
    // Shown, the dialog is transient for the console, whose input it blocks.
    void setVisible(bool visible) override;

private:
    void buildPage0();
    void buildPage1();
    void buildPage2();
    void buildPage3();
    void buildPage4();
    void buildRouteSetSounds(QGroupBox* page);
    void buildStepSounds(QGroupBox* frame);
    void buildAnnouncementSounds(QGroupBox* frame);
    void buildPage5();
    void connectHandlers();
    void explainDisabled();

    // Clicking the rest of a check box's caption (after a list) clicks the box.
    void linkCaption(QLabel* tail, QCheckBox* box);
    // The capability list: ten lines of one height, no horizontal bar.
    void fitCapabilityList();
    // Puts each control back as the dialog opened with it; taken when it is shown.
    void takeOpeningState();
    std::vector<std::function<void()>> openingState_;

    QButtonGroup* option1Group_ = nullptr;
    QButtonGroup* option5Group_ = nullptr;
    int page_ = 0;
    // The remarks of the plug-in in use, as its file gave them: a refused file's fault is
    // shown after them, never in their place.
    QString plgRemarks_;
};
