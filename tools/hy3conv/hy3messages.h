#pragma once
// The fare file messages live in the import library, which the program shares with this tool.
#include "gtfs/Hy3Messages.h"
