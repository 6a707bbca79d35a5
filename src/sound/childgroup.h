#pragma once
// A child process and everything it starts, as one process group that ends with the
// program however the program ends, a SIGKILL included. Linux.
//
// In the child (QProcess::setChildProcessModifier), enter() makes the group and puts a
// keeper in it: a second child of the program, which waits for the program's end (its
// parent-death signal) and then kills the group. The child itself dies with the program
// by its own parent-death signal; what it started would outlive it without the keeper.
#include <QtGlobal>

namespace speech::childgroup {

// In the child, between fork and exec: only async-signal-safe calls. `program` is the
// program's process id, taken before the start.
void enter(qint64 program);

// After the group has been killed and the child reaped by its QProcess: collects the
// keeper (the program's own child), which the group's SIGKILL has ended.
void reap(qint64 group);

}  // namespace speech::childgroup
