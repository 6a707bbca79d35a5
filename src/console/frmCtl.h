#pragma once
// The operator console "集中操作盤": route entry, stepping, backlight, scroll settings,
// late-night fare, voice buttons and the numbered-ticket preview.
//
// Controls are public members under their form names; control arrays are indexed as on
// the form (Frame1[0] is the list panel, Frame1[1] the keypad panel, and so on).
#include <QDateTime>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "console/PictureBox.h"
#include "platform/scoped.h"

class ChimeiWindow;
class DiaRun;
class Passengers;
class StopButtonWindow;
class StopLampStrip;
class StopRequest;
class frmDia;
class frmImport;
class frmRoutes;
class QAbstractButton;
class QAction;
class QImage;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollBar;

class frmCtl : public QWidget {
    Q_OBJECT

public:
    explicit frmCtl(QWidget* parent = nullptr);
    ~frmCtl() override;

    // Window width in twips, counted as the form designer does: the outer width, with
    // a fixed dialog border of kBorderTwips on each side. The client area is what is left.
    static constexpr int kWidthClosed = 5385;  // preview closed
    static constexpr int kWidthOpen = 9000;    // preview open
    static constexpr int kBorderTwips = 45;
    static constexpr int kClientHeight = 2595;
    static constexpr int kPreviewLeft = 5370;  // the preview area starts here
    void setWidthTwips(int width);
    int widthTwips() const { return widthTwips_; }

    // Entry panels at the same place: [1] the keypad (in front at start), [0] the lists.
    std::array<QFrame*, 2> Frame1{};

    // Keypad panel Frame1[1].
    QLabel* Label9 = nullptr;                       // the frame around the two displays
    std::array<QLabel*, 3> Label2{};                // [0] route display, [1] "-", [2] section display
    std::array<QPushButton*, 12> CommandButton1{};  // [0]..[9] digits, [10] "系統", [11] "区間"

    // List panel Frame1[0].
    QLabel* Label5 = nullptr;             // "系統設定"
    QLabel* Label6 = nullptr;             // "系　統"
    QLabel* Label7 = nullptr;             // "区間"
    std::array<QListWidget*, 5> List2{};  // route digits, left to right
    PictureBox* Picture1 = nullptr;       // black separator between the two list groups
    std::array<QListWidget*, 3> List3{};  // section digits, left to right

    // "リセット": [0] on the list panel, [1] on the keypad panel.
    std::array<QPushButton*, 2> Command1{};

    QPushButton* Check1 = nullptr;           // "表示消去", checkable
    std::array<QPushButton*, 2> Command2{};  // [0] "データ戻し", [1] "データ送り"

    // Voice group.
    QGroupBox* grpM_Tape = nullptr;
    QPushButton* cmdTapeBack = nullptr;
    QPushButton* cmdTapeNext = nullptr;
    QPushButton* cmdTapeStop = nullptr;
    QPushButton* cmdTapeSet = nullptr;

    // Backlight group: OFF, ON1, ON2 as checkable buttons, one exclusive group (ids 0..2).
    QGroupBox* Frame2 = nullptr;
    std::array<QPushButton*, 3> Option4{};
    QButtonGroup* Option4Group = nullptr;

    // Scroll settings and late-night fare.
    QFrame* Frame6 = nullptr;
    std::array<QLabel*, 2> Label3{};        // "ｽｸﾛｰﾙ速度", "ｽｸﾛｰﾙ間隔"
    std::array<QLabel*, 2> Label1{};        // the bars' values
    std::array<QScrollBar*, 2> HScroll1{};  // inverted: the minimum stands at the right end
    QCheckBox* Check2 = nullptr;            // "深夜料金"

    QPushButton* Command4 = nullptr;  // "設定..."
    QPushButton* Command8 = nullptr;  // "ﾊﾞｰｼﾞｮﾝ"
    QPushButton* Check4 = nullptr;    // ">>" / "<<", checkable: preview open

    // Preview area (right of kPreviewLeft).
    QLabel* Label4 = nullptr;               // "整理券プレビュー"
    PictureBox* picSeirikenPrev = nullptr;  // white, keeps its drawing
    QLabel* lblSeirikenClip = nullptr;      // shown while the ticket is larger than the preview area
    QComboBox* Combo1 = nullptr;            // company names of the ticket plug-in

    // Pop-up menu of the preview.
    QMenu* MnuHide = nullptr;
    QAction* MnuHideCopy = nullptr;

    // Pop-up menu of the console itself (a right click anywhere but on the preview).
    QMenu* MnuCtl = nullptr;
    QAction* MnuCtlChimei = nullptr;  // "停留所名表示器", checkable
    QAction* MnuCtlKeys = nullptr;    // "操作キー一覧..."
    QAction* MnuCtlDia = nullptr;     // "ダイヤ運行..."
    QAction* MnuCtlImport = nullptr;  // "路線データを取り込む..."
    QAction* MnuCtlRoutes = nullptr;  // "系統一覧..."
    QAction* MnuCtlStop = nullptr;    // "降車ボタン", checkable
    QAction* MnuCtlStopSet = nullptr;  // "降車ボタンの設定..."
    // The passengers' stop request, its button window and its settings dialog.
    StopRequest& stopRequest() const { return *stopRequest_; }
    StopButtonWindow* stopButtonWindow() const { return stopButton_; }
    StopLampStrip* stopLampStrip() const { return stopStrip_; }
    void showStopRequestSettings();
    Passengers* passengers() const { return passengers_; }
    // The timetable run window, created when the menu first opens it.
    frmDia* diaWindow();
    // Ends a timetable run, if one is going (the quit sequence).
    void endDiaRun();
    // The route in effect set again as the operator would: the route and this section
    // typed into the panel in front, then its "リセット". True when the route set succeeded.
    bool enterRoute(int16_t section);
    // The route typed on the keypad as an operator types it: 系統, its digits, then the
    // keypad's "リセット". True when the route set succeeded.
    bool typeRoute(const QString& number);
    // The import window and the route list, created when the menu first opens them.
    frmImport* importWindow();
    frmRoutes* routesWindow();
    // The stop-name display window the menu switches; created at load.
    ChimeiWindow* chimeiWindow() const { return chimeiWindow_; }

    // The button an operator key stands for while the console or the board has the
    // focus, or none. Digits and 系統/区間 are the keypad's, リセット the front panel's.
    QAbstractButton* keyButton(int key, Qt::KeyboardModifiers modifiers) const;
    // The keys and what they do, one per line, as the key list shows them.
    static QString keyListText();

    // ---- console state ---------------------------------------------------------------
    int16_t KeyTarget = 0;   // -1: digit keys fill the route display, 0: the section display
    int16_t EntryMode = 0;   // 0: keypad panel in front, 1: list panel in front
    QString HeldTicketDate;  // ticket date taken at route set

    // ---- operations ------------------------------------------------------------------
    // Runs once, right after the console is created: board caption, keypad shapes. The
    // voice comes later (ensureVoice), so the console shows without waiting for it.
    void Form_Load();
    // Starts the speech engine and the sound device (TapeInit) once: just after the console
    // is first drawn, or earlier at the first thing that needs them (a route set, a voice
    // button, the display erase ending).
    void ensureVoice();
    bool voiceStarted() const { return voiceStarted_; }
    // Tooltips that say why a control cannot be used, and what 送り and 戻し would speak;
    // run after every change of route, announcement position or display erase.
    void updateTips();
    // Brings the board in line with stop n (1-based row of the fare table).
    void DispData(int16_t n);
    // The ticket of stop n in the preview as the plug-in draws it (part of DispData);
    // cleared to white while the preview option is off.
    void drawPreview(int16_t n);
    // The backlight switch: 0 OFF, 1 ON1, 2 ON2.
    void Option4_Click(int index);
    // The backlight state the switch shows: 0 OFF, 1 ON1, 2 ON2.
    int Backlight() const;
    // True when path names an existing file; a path with wildcards matches as a folder
    // search does. An empty path is not found.
    static bool FileExists(const QString& path);
    // The console's part of the settings record.
    void GetCtrlDataInfo();
    void SetCtrlDataInfo();
    // The version dialog's text, lines ended by CR LF.
    QString versionText() const;

    // ---- handlers, public so other windows and tests act as a user would ----------
    void CommandButton1_Click(int index);
    void List2_Click(int index);
    void List3_Click(int index);
    void Frame1_DblClick(int index);
    void Command1_Click(int index);
    void Command2_Click(int index);
    void Check1_Click();
    void cmdTapeNext_Click();
    void cmdTapeBack_Click();
    void cmdTapeStop_Click();
    void cmdTapeSet_Click();
    void HScroll1_Change(int index);
    void Check4_Click();
    void picSeirikenPrev_MouseDown(Qt::MouseButton button, QPoint pos);
    void MnuHideCopy_Click();
    void Command4_Click();
    void Command8_Click();

    // ---- replaceable for tests ---------------------------------------------------------
    // The clock the ticket date, the ticket time and the version year come from.
    static QDateTime now();
    class ScopedNow : platform::ScopedReplace<std::function<QDateTime()>> {
    public:
        explicit ScopedNow(std::function<QDateTime()> fn);
    };

    // What the ticket preview hands the plug-in bridge.
    struct TicketDraw {
        QString plugin;
        QString stopName;
        QString date;
        QString time;
        int32_t route = 0;
        int16_t ticketNo = 0;
        int16_t stopIndex = 0;
        int16_t companyIndex = -1;
    };
    // The bridge's RQ4_DrawSeiriken unless a test put its own drawer in place.
    class ScopedTicketDrawer : platform::ScopedReplace<std::function<void(const TicketDraw&, QImage&)>> {
    public:
        explicit ScopedTicketDrawer(std::function<void(const TicketDraw&, QImage&)> fn);
    };

signals:
    // What the operator does, as a timetable run needs to know it.
    void routeSetClicked();           // "リセット", whatever its outcome
    void routeSetDone();              // a route set that succeeded, at its end
    // A route set that succeeded, just before it shows its first stop (which may not
    // return before the next name, while a long one scrolls).
    void routeSetShowing();
    void dataStepped();               // a data step that moved the current stop
    void announcementStepped();       // "送り" or "戻し"
    void displayErased(bool erased);  // "表示消去" on or off
    void dataShown();                 // the fares of the current stop are shown; its name comes next

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void setUpOperatorKeys();
    // Moves the console left when growing by `wider` pixels would cross the screen's
    // right edge; remembers by how much, so closing the preview moves it back.
    void keepOnScreen(int wider);
    int previewShift_ = 0;
    void setUpChimeiWindow();
    void setUpRouteData();
    frmImport* importWindow_ = nullptr;
    frmRoutes* routesWindow_ = nullptr;
    // After the board's size or full screen changed: the stop-name window keeps clear of
    // it on its screen; over a full-screen board the console and its windows stay in front.
    void keepClearOfBoard();
    ChimeiWindow* chimeiWindow_ = nullptr;
    void setUpStopRequest();
    void attachPassengers(DiaRun& run);
    Passengers* passengers_ = nullptr;
    StopRequest* stopRequest_ = nullptr;
    StopButtonWindow* stopButton_ = nullptr;
    StopLampStrip* stopStrip_ = nullptr;
    int stopAtLastStep_ = 0;  // where the last step left the bus: a step beyond it has stopped
    frmDia* diaWindow_ = nullptr;
    bool diaPlaced_ = false;
    bool routeSetOk_ = false;  // the last route set succeeded

    // The route in effect and the entry that set it; a refused route set goes back to it.
    struct SetEntry {
        QString routeText;
        int16_t section = 1;
        QString routeDisplay, sectionDisplay;
        std::array<int, 5> routeRows{-1, -1, -1, -1, -1};
        std::array<int, 3> sectionRows{-1, -1, -1};
    };
    SetEntry takeEntry() const;
    void restoreEntry(const SetEntry& e);
    SetEntry setEntry_;

    void connectHandlers();
    void buildKeypadPanel();
    void buildListPanel();
    void buildVoiceGroup();
    void buildBacklightGroup();
    void buildScrollGroup();
    void buildPreview();

    int widthTwips_ = kWidthClosed;
    bool voiceStarted_ = false;
    bool voiceScheduled_ = false;
    // Whether a backlight button was already chosen when it was pressed.
    std::array<bool, 3> backlightPressedOn_{};
};
