#pragma once
// The main module's ticket numbering: writes the 80 ticket-number labels of the board.
#include <cstdint>

// style: numbering style 0..11 (the numbering list's index); pad: non-zero adds a
// leading 0 to one-digit numbers. Other styles change only label 1's font.
void SeirikenNumSet(int16_t& style, int16_t& pad);
