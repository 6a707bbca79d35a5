#pragma once
// A panel picture of any content: switching the backlight to it either shows it or says
// so in box 481 and keeps the picture the board had.
#include "fuzzsupport.h"

#include <QImage>
#include <QLineEdit>
#include <QRadioButton>

#include "board/Form1.h"
#include "board/forms.h"
#include "console/frmCtl.h"
#include "options/frmOption.h"
#include "platform/msgbox.h"
#include "sound/SpeechEngine.h"

namespace fuzzcheck {

inline void panel(const QByteArray& bytes) {
    static const bool ready = [] {
        static speech::ScopedEngineFactory noSpeech([] { return std::unique_ptr<speech::Engine>(); });
        platform::ScopedMsgBox box;
        forms::options();
        forms::console();
        return true;
    }();
    (void)ready;

    const QString path = fuzzsupport::writeScratch(QStringLiteral("panel.bmp"), bytes);
    frmOption& o = forms::options();
    Form1& board = forms::board();
    o.Option3[1]->setChecked(true);  // a panel for each state
    o.Option3[2]->setChecked(true);  // ON1: the user's panel
    o.txtSelectPanel[1]->setText(path);
    QImage before(8, 8, QImage::Format_RGB32);
    before.fill(qRgb(0, 255, 0));
    board.setPicture(before);

    platform::ScopedMsgBox box;
    forms::console().Option4_Click(1);
    if (box.calls().empty()) {
        FUZZ_CHECK(!board.picture().isNull());
        return;
    }
    FUZZ_CHECK(box.calls().size() == 1);
    FUZZ_CHECK(box.calls()[0].text.contains(QStringLiteral("481")));
    FUZZ_CHECK(board.picture() == before);
}

}  // namespace fuzzcheck
