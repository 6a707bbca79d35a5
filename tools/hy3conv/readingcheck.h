#pragma once
// The reading check live in the import library, which the program shares with this tool.
#include "gtfs/ReadingCheck.h"
