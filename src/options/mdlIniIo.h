#pragma once
// The settings file: one snapshot of every option, written at quit and read at start.
#include "options/IniRecord.h"

namespace mdlIniIo {

// The record the windows export to and import from.
extern IniRecord Ini;

void SaveIni();
void LoadIni();

}  // namespace mdlIniIo
