/*
 * Fills the board's ticket-number labels for a numbering style. SeirikenNumSet first sets label
 * 1's font and, from style 2 on, its word, then one of four loops writes the numbers through
 * setLabel. A missing label or a standard exception ends in a message box instead of reaching the
 * caller, and labels written before it keep their new text.
 */
#include "board/SeirikenNumSet.h"

#include <QFont>
#include <QLabel>
#include <exception>

#include "board/Form1.h"
#include "board/forms.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"

namespace {

// A run-time failure with its error number and description, reported in the box.
struct RunError {
    int code;
    QString description;
};

// An empty slot throws RunError with code 91; an index above 80 makes at() throw
// std::out_of_range, which is reported as code 5.
QLabel* label(int index) {
    QLabel* lbl = forms::board().lblSeiriNum.at(static_cast<size_t>(index));
    if (!lbl) throw RunError{91, QStringLiteral("オブジェクト変数または With ブロック変数が設定されていません。")};
    return lbl;
}

// Half-width digits to full-width ones ("0" → "０").
QString toWide(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s) out += (c >= u'0' && c <= u'9') ? QChar(c.unicode() - u'0' + 0xFF10) : c;
    return out;
}

// Padding only affects one-digit numbers: 7 gives "０７" with pad and "７" without. The digits are
// full-width either way.
QString numberText(int n, bool pad) {
    return toWide(pad ? QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) : QString::number(n));
}

// The word label 1 carries from style 2 on (empty for 10, 11 and beyond).
QString firstWord(int style) {
    switch (style) {
        case 2:
        case 3: return QStringLiteral("な し");
        case 4:
        case 5: return QStringLiteral("無 券");
        case 6:
        case 7: return QStringLiteral("券なし");
        case 8:
        case 9: return QStringLiteral("券無し");
        default: return {};
    }
}

void setLabel(int index, const QString& text) { label(index)->setText(text); }

void showError(int code, const QString& description) {
    const QString crlf = QStringLiteral("\r\n");
    const QString text = QStringLiteral("エラーです！") + crlf + crlf + QStringLiteral("コード：") +
                         QString::number(code) + crlf + crlf + QStringLiteral("内容：") + description + crlf + crlf +
                         QStringLiteral("モジュール：IniIO-SeirikenNumSet( )");
    platform::msgBox(text, platform::MsgButtons::Ok, platform::MsgIcon::Critical, QStringLiteral("エラー！"));
}

}  // namespace

void SeirikenNumSet(int16_t& style, int16_t& pad) {
    try {
        QLabel* first = label(1);
        QFont f = first->font();
        f.setFamily(fonts::kPGothic);
        if (style < 2) {
            f.setPointSizeF(11);
        } else {
            first->setText(firstWord(style));
            f.setPointSizeF(10);
        }
        first->setFont(f);

        // By now a style above 11 has blanked label 1, while a negative one has changed only its
        // font.
        if (style < 0 || style > 11) return;

        const bool wide = pad != 0;
        if (style == 0) {
            for (int n = 1; n <= Form1::kDegitCount; ++n) setLabel(n, numberText(n, wide));
        } else if (style == 1) {
            // Counts from zero: label 1 shows 0 and label 80 shows 79.
            for (int n = 0; n <= 79; ++n) setLabel(n + 1, numberText(n, wide));
        } else if (style % 2 == 0) {
            // Label 1 holds the word, so counting starts at label 2 with 1 and ends at label 80
            // with 79.
            for (int n = 1; n <= 79; ++n) setLabel(n + 1, numberText(n, wide));
        } else {
            // Each number equals its label's index: label 2 shows 2, label 80 shows 80.
            for (int n = 1; n <= 79; ++n) setLabel(n + 1, numberText(n + 1, wide));
        }
    } catch (const RunError& e) { showError(e.code, e.description); } catch (const std::exception& e) {
        showError(5, QString::fromLocal8Bit(e.what()));
    }
}
