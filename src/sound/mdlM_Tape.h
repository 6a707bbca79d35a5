#pragma once
// Spoken announcements: the announcement table of the current route, the speech engine,
// and the console's voice group ("送り", "戻し", "■", "調整").
#include <QString>
#include <functional>

#include "formats/TapeFile.h"
#include "platform/scoped.h"
#include "sound/VoiceSettings.h"

namespace mdlM_Tape {

void TapeInit();  // console load, last step
// Route set, before the fare file; routeNumber as DataIo::RouteNumberText gives it.
void TapeLoad(const QString& folder, const QString& routeNumber);
void TapeNext();  // "送り"
void TapeBack();  // "戻し"
void TapeSpeak(int position);
void TapeStop();     // "■"
void TapeAdjust();   // "調整"
void TapeRelease();  // quit, after SndCloseAll
int TapePos();
int TapeCount();
int TapeStepFlag(int position);
QString TapeText(int position);  // empty outside 1..TapeCount()
int TapeSoundFlag(int position);
bool VoiceReady();
// For a run by the timetable: moves P without playing or speaking (clamped to 0..N),
// and tells whether the engine is still speaking the last announcement.
void TapeSeek(int position);
bool TapeSpeaking();
// Says line `position` as 送り would (its pre-announcement sound, then the text) without
// moving P.
void TapeSay(int position);
// Speaks a text that is no line of the table (a stop request's announcement), cutting what
// is being spoken; nothing while no voice is ready.
void TapeSayText(const QString& text);

// Told of every announcement the engine starts to speak: its line and text. For those who
// follow the board from outside; the speaking itself never depends on them.
using SpeakObserver = std::function<void(int position, const QString& text)>;
int addSpeakObserver(SpeakObserver fn);
void removeSpeakObserver(int id);

// The pre-announcement sound settings of the options dialog, read when needed.
struct PreSoundOptions {
    bool always = true;   // Option2(2): always txtSelectSound(3); otherwise by the record's flag
    QString alwaysFile;   // txtSelectSound(3)
    QString flagFile[3];  // txtSelectSound(4)..(6) for flags 1..3
    bool sync = true;     // Option7(0)
};

// Where the announcements meet the console and the options dialog.
class Host {
public:
    virtual ~Host() = default;
    virtual PreSoundOptions preSoundOptions() = 0;
    virtual void setGroupCaption(const QString& caption) = 0;  // grpM_Tape
    virtual void setGroupEnabled(bool enabled) = 0;
    virtual void enableButtons() = 0;  // the four buttons
    // The voice settings dialog of 調整, owned by the console window.
    virtual std::optional<speech::VoiceSettings> askVoiceSettings(const QString& title,
                                                                  const speech::VoiceAdjust& adjust) = 0;
};

// The host the console installed at its load (or a test's); one that shows nothing
// before that.
Host& host();
void setHost(Host* h);

class ScopedHost : platform::ScopedReplace<Host*> {
public:
    explicit ScopedHost(Host& replacement);
};

}  // namespace mdlM_Tape
