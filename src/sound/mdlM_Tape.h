#pragma once
// Spoken announcements: the announcement table of the current route, the speech engine,
// and the console's voice group ("送り", "戻し", "■", "調整").
#include <QString>
#include <functional>

#include "formats/TapeFile.h"

class QWidget;

namespace mdlM_Tape {

void TapeInit();                                            // console load, last step
void TapeLoad(const QString& folder, const QString& route); // route set, before the fare file
void TapeNext();                                            // "送り"
void TapeBack();                                            // "戻し"
void TapeSpeak(int position);
void TapeStop();                                            // "■"
void TapeAdjust();                                          // "調整"
void TapeRelease();                                         // quit, after SndCloseAll
int TapePos();
int TapeCount();
int TapeStepFlag(int position);
int TapeSoundFlag(int position);
bool VoiceReady();

// The console's voice buttons. dataStep is the console's data step (Command2 click with
// index 1 forward, 0 back), run after the announcement when the record reached has step
// flag 1, also when the position stayed at an end.
void cmdTapeNext_Click(const std::function<void(int)>& dataStep);
void cmdTapeBack_Click(const std::function<void(int)>& dataStep);
void cmdTapeStop_Click();  // TapeStop
void cmdTapeSet_Click();   // TapeAdjust

// The pre-announcement sound settings of the options dialog, read when needed.
struct PreSoundOptions {
    bool always = true;    // Option2(2): always txtSelectSound(3); otherwise by the record's flag
    QString alwaysFile;    // txtSelectSound(3)
    QString flagFile[3];   // txtSelectSound(4)..(6) for flags 1..3
    bool sync = true;      // Option7(0)
};

// Where the announcements meet the console and the options dialog.
class Host {
public:
    virtual ~Host() = default;
    virtual PreSoundOptions preSoundOptions() = 0;
    virtual void setGroupCaption(const QString& caption) = 0;  // grpM_Tape
    virtual void setGroupEnabled(bool enabled) = 0;
    virtual void enableButtons() = 0;                          // the four buttons
    virtual QWidget* owner() = 0;                              // the console window
};

// forms::console() and forms::options() unless a test put its own host in place.
Host& host();

class ScopedHost {
public:
    explicit ScopedHost(Host& replacement);
    ~ScopedHost();
    ScopedHost(const ScopedHost&) = delete;
    ScopedHost& operator=(const ScopedHost&) = delete;

private:
    Host* previous_;
};

}  // namespace mdlM_Tape
