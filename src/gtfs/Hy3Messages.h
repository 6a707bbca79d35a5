#pragma once
// The .hy3 reader's and writer's messages in the user's language.
#include "formats/hy3file.h"

#include <QString>

namespace hy3 {

// describe(e) with its words translated; a message not known here stays as it is.
QString describeLocalized(const Hy3Error& e);

}  // namespace hy3
