#pragma once
// The companion library's dialogs and choosers. An owner is the calling window.
// Every function here can be replaced by a test for the replacement's lifetime
// (ScopedDlg100 ... ScopedFolderDlg below): the call is recorded and the handler answers.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

namespace reslib {

// The 16-byte date record, laid out as the Windows SYSTEMTIME.
struct SystemTime {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;
    uint16_t wDayOfWeek = 0;  // 0 = Sunday
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};
static_assert(sizeof(SystemTime) == 16);

// The 68-byte custom-colour block: seventeen 0x00BBGGRR colours kept by the caller.
using CustomColors = std::array<int32_t, 17>;

// The digit settings dialog: zero rule, shift (0..keta-1) and zero fill (0..keta).
// Returns 1 for OK and 0 for cancel. The three values are written back either way
// (on cancel as they came in).
int Call_dlg100(QWidget* owner, int keta, int& zeroMode, int& shift, int& fillZero);

// A modal box with the text (lines joined by CR LF) and an OK button. kind is 1.
int Call_dlg110(QWidget* owner, int kind, const QString& text);

// A modal calendar. On OK fills year, month, day and day of week of the record
// (starting at its date when it holds a valid one, else today) and returns 1; 0 when
// cancelled, the record untouched.
int Call_dlg111(QWidget* owner, SystemTime& date);

// The colour chooser, starting at color. Entries 0..15 of the block are the chooser's
// sixteen custom colours, read before and written back after; entry 16 is left as it is.
// Returns 1 and sets color when a colour was chosen, 0 when cancelled.
int Rq3ChooseColor(QWidget* owner, int32_t& color, CustomColors& custom);

// The file chooser. filter holds description/pattern pairs in order, the pairs that
// the library takes NUL-separated: {"Waveサウンド(*.wav)", "*.wav", ...}; a pattern may
// list several masks separated by ";". Masks match regardless of case. flags (0) and
// initial (empty) are passed as the library takes them. Returns the chosen path, or
// empty when cancelled.
QString Rq3FileDlg(QWidget* owner, int32_t flags, const QStringList& filter, const QString& initial,
                   const QString& title);

// The folder chooser. Returns the chosen folder, or empty when cancelled.
QString Rq3FolderDlg(QWidget* owner, const QString& title);

// Records of the calls, as they came in.
struct Dlg100Call {
    QWidget* owner = nullptr;
    int keta = 0;
    int zeroMode = 0;  // in/out: what the handler leaves is written back
    int shift = 0;
    int fillZero = 0;
};
struct Dlg110Call {
    QWidget* owner = nullptr;
    int kind = 0;
    QString text;
};
struct Dlg111Call {
    QWidget* owner = nullptr;
    SystemTime date;  // in/out
};
struct ChooseColorCall {
    QWidget* owner = nullptr;
    int32_t color = 0;      // in/out
    CustomColors custom{};  // in/out
};
struct FileDlgCall {
    QWidget* owner = nullptr;
    int32_t flags = 0;
    QStringList filter;
    QString initial;
    QString title;
};
struct FolderDlgCall {
    QWidget* owner = nullptr;
    QString title;
};

// Replaces one dialog while alive. The handler gets the call (its in/out fields may be
// changed; they are written back) and returns the result. Without a handler the answer
// is "cancelled": 0, or the empty text. Replacements nest; the newest wins.
template <class Call, class Result>
class ScopedDialog {
public:
    using Handler = std::function<Result(Call&)>;
    explicit ScopedDialog(Handler handler = {}) : handler_(std::move(handler)), previous_(current_) { current_ = this; }
    ~ScopedDialog() { current_ = previous_; }
    ScopedDialog(const ScopedDialog&) = delete;
    ScopedDialog& operator=(const ScopedDialog&) = delete;

    const std::vector<Call>& calls() const { return calls_; }
    void setHandler(Handler h) { handler_ = std::move(h); }
    void clear() { calls_.clear(); }

    // Used by the library: the active replacement, or null.
    static ScopedDialog* current() { return current_; }
    Result answer(Call& call) {
        calls_.push_back(call);
        return handler_ ? handler_(call) : Result{};
    }

private:
    Handler handler_;
    std::vector<Call> calls_;
    ScopedDialog* previous_ = nullptr;
    static inline ScopedDialog* current_ = nullptr;
};

using ScopedDlg100 = ScopedDialog<Dlg100Call, int>;
using ScopedDlg110 = ScopedDialog<Dlg110Call, int>;
using ScopedDlg111 = ScopedDialog<Dlg111Call, int>;
using ScopedChooseColor = ScopedDialog<ChooseColorCall, int>;
using ScopedFileDlg = ScopedDialog<FileDlgCall, QString>;
using ScopedFolderDlg = ScopedDialog<FolderDlgCall, QString>;

}  // namespace reslib
