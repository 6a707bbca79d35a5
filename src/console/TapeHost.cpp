/*
 * Gives the announcement code a way to reach the console and the options dialog without holding
 * either window. Each override looks its window up when called and passes the request on. Since
 * forms::console() builds a console when none exists, a call made after a teardown creates and
 * loads a new one.
 */
#include "console/TapeHost.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "board/forms.h"
#include "console/VoiceSettingsDialog.h"
#include "console/frmCtl.h"
#include "options/frmOption.h"

namespace console {

namespace {

// Reaches the windows through their accessors each time, so it outlives a torn-down console.
class FormsHost final : public mdlM_Tape::Host {
public:
    mdlM_Tape::PreSoundOptions preSoundOptions() override { return forms::options().preSoundOptions(); }
    void setGroupCaption(const QString& caption) override { forms::console().grpM_Tape->setTitle(caption); }
    void setGroupEnabled(bool enabled) override { forms::console().grpM_Tape->setEnabled(enabled); }
    void enableButtons() override {
        frmCtl& c = forms::console();
        // These buttons were disabled one by one, so enabling their group alone would leave them
        // grey.
        for (QPushButton* b : {c.cmdTapeNext, c.cmdTapeBack, c.cmdTapeStop, c.cmdTapeSet}) b->setEnabled(true);
    }
    std::optional<speech::VoiceSettings> askVoiceSettings(const QString& title,
                                                          const speech::VoiceAdjust& adjust) override {
        return speech::askVoiceSettings(&forms::console(), title, adjust);
    }
};

}  // namespace

mdlM_Tape::Host& tapeHost() {
    static FormsHost host;
    return host;
}

}  // namespace console
