#include "options/mdlIniIo.h"

namespace mdlIniIo {

IniRecord Ini;

}  // namespace mdlIniIo
