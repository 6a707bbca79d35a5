#pragma once
// What the announcements see of the console and the options dialog; the console installs
// it at its load.
#include "sound/mdlM_Tape.h"

namespace console {

mdlM_Tape::Host& tapeHost();

}  // namespace console
