#pragma once
// The in-memory settings record: the snapshot of every setting that survives a restart,
// in the order the .in4 file holds it. Field numbers in comments are the file's.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

struct IniRecord {
    // Section 1, data folders
    QString FareFolder;  // 1  frmOption Text2(0)
    QString TapeFolder;  // 2  frmOption Text2(1)

    // Section 2, panel and ticket-number labels
    int16_t AutoLabels = 0;       // 3  Check1
    int32_t LabelColor[3] = {};   // 4-6  Command5(0..2).BackColor
    int16_t LabelStyle = 0;       // 7  Combo2.ListIndex
    int16_t LabelPadZero = 0;     // 8  Check2
    int16_t PanelAuto = 0;        // 9  Option3(0)
    int16_t PanelEach = 0;        // 10 Option3(1)
    int16_t PanelOffBuiltin = 0;  // 11 Option3(7)
    int16_t PanelOffUser = 0;     // 12 Option3(6)
    int16_t PanelOn1Builtin = 0;  // 13 Option3(3)
    int16_t PanelOn1User = 0;     // 14 Option3(2)
    int16_t PanelOn2Builtin = 0;  // 15 Option3(4)
    int16_t PanelOn2User = 0;     // 16 Option3(5)
    QString PanelFile[3];         // 17-19 txtSelectPanel(0..2)

    // Section 3, digit colours and information digits
    int32_t DegitBackColor = 0;  // 20 Command8(0)
    int32_t DegitBaseColor = 0;  // 21 Command8(1)
    int32_t DegitLitColor = 0;   // 22 Command8(2)
    int16_t ShowOrder = 0;       // 23 Check3(0)
    int16_t OrderPos = 0;        // 24 Combo4(0)
    int16_t OrderFromZero = 0;   // 25 Check3(4)
    int16_t ShowTicket = 0;      // 26 Check3(1)
    int16_t TicketPos = 0;       // 27 Combo4(1)
    int16_t ShowRoute = 0;       // 28 Check3(2)
    int16_t RoutePos = 0;        // 29 Combo4(2)
    int16_t ShowColumn = 0;      // 30 Check3(3)
    int16_t ColumnNo = 0;        // 31 Combo4(4)
    int16_t ColumnPos = 0;       // 32 Combo4(3)

    // Section 4, stop-name display
    int32_t ChimeiBackColor = 0;  // 33 Command9(0)
    int32_t ChimeiForeColor = 0;  // 34 Command9(1)
    int16_t ChimeiFontMode = 0;   // 35 Combo3
    int16_t ChimeiBold = 0;       // 36 Check4

    // Section 5, sounds
    QString SoundRouteSet;      // 37 txtSelectSound(0)
    QString SoundReset;         // 38 txtSelectSound(1)
    int16_t StepAlways = 0;     // 39 Option2(0)
    int16_t StepByColumn = 0;   // 40 Option2(1)
    int16_t StepSync = 0;       // 41 Option6(0)
    int16_t StepAsync = 0;      // 42 Option6(1)
    QString SoundStep;          // 43 txtSelectSound(7)
    int16_t StepColumn = 0;     // 44 Combo1
    QString SoundStepValue[3];  // 45-47 txtSelectSound(8..10)
    int16_t PreAlways = 0;      // 48 Option2(2)
    int16_t PreByFlag = 0;      // 49 Option2(3)
    int16_t PreSync = 0;        // 50 Option7(0)
    int16_t PreAsync = 0;       // 51 Option7(1)
    QString SoundPre;           // 52 txtSelectSound(3)
    QString SoundPreFlag[3];    // 53-55 txtSelectSound(4..6)

    // Section 6, ticket preview
    int16_t UsePreview = 0;      // 56 chkUseSeiriPrev
    QString PluginPath;          // 57 txtSeiriPlgDir
    int16_t DateAtPrint = 0;     // 58 Option4(0)
    int16_t DateAtRouteSet = 0;  // 59 Option4(1)
    int16_t DateFixed = 0;       // 60 Option4(2)
    QString FixedDate;           // 61 Label10

    // Section 7, console
    int16_t EntryMode = 0;    // 62
    int32_t Scroll[2] = {};   // 63-64 HScroll1(0..1)
    int16_t LateNight = 0;    // 65 Check2
    int16_t PreviewOpen = 0;  // 66 Check4
    int32_t CtlLeft = 0;      // 67 twips
    int32_t CtlTop = 0;       // 68 twips

    // Section 8, fare board position (twips)
    int32_t BoardLeft = 0;
    int32_t BoardTop = 0;

    // Section 9, the colour chooser's custom colours
    std::array<int32_t, 17> CustomColors{};

    // Section 10 holds the entry count of section 11 (always 80)

    // Section 11, digit settings of Degit(1)..Degit(80); index 0 unused
    struct DegitEntry {
        int16_t Shift = 0;
        int16_t ZeroMode = 0;
        int16_t FillZero = 0;
    };
    std::array<DegitEntry, 81> Degit{};

    // Not in the file: the bytes each of the 17 texts was read from and the text they
    // decoded to, in the file's order. A text still equal to what was read is written back
    // as those bytes, so a file with bytes that do not decode comes back byte for byte.
    struct ReadText {
        bool read = false;
        QByteArray bytes;
        QString text;
    };
    static constexpr int kTextCount = 17;
    std::array<ReadText, kTextCount> ReadTexts{};
};

// Check boxes are stored 0/1, option buttons -1/0.
constexpr int16_t iniCheck(bool on) { return on ? 1 : 0; }
constexpr int16_t iniOption(bool on) { return on ? -1 : 0; }
