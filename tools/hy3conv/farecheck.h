#pragma once
// The fare checks live in the import library, which the program shares with this tool.
#include "gtfs/FareCheck.h"
