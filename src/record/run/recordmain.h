#pragma once
// dor4 --record ...: the whole program in its recording mode, without a window.

namespace recordrun {

// Whether the command line asks for a recording.
bool wanted(int argc, char** argv);
// Makes the application, records, and returns the exit code (0, 1 for a refusal or a
// failure, 2 for a bad command line).
int main(int argc, char** argv);

}  // namespace recordrun
