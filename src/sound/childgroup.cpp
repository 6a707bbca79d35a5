#include "sound/childgroup.h"

#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>

namespace speech::childgroup {

namespace {

// The kernel's signal set: a bit a signal.
constexpr long kSetBytes = 8;
constexpr std::uint64_t bit(int sig) { return std::uint64_t(1) << (sig - 1); }

// The keeper is a copy of the child taken while other threads of the program ran: plain
// system calls only, no lock, no allocation. It waits, a second at a time, for the
// program's end; it also goes when the child has gone and nobody ended the group.
[[noreturn]] void keep(pid_t program, pid_t child) {
    const std::uint64_t all = ~std::uint64_t(0);
    ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &all, nullptr, kSetBytes);
    ::syscall(SYS_prctl, PR_SET_PDEATHSIG, SIGTERM, 0, 0, 0);
    // The child's pipes and files are not the keeper's to hold open (Qt waits for the end
    // of one to know the child has started); one by one where the kernel has no close_range.
    if (::syscall(SYS_close_range, 0U, ~0U, 0U) != 0) {
        rlimit files{};
        ::syscall(SYS_getrlimit, RLIMIT_NOFILE, &files);
        for (rlim_t fd = 0; fd < files.rlim_cur && fd < (rlim_t(1) << 20); ++fd) ::syscall(SYS_close, long(fd));
    }
    const std::uint64_t term = bit(SIGTERM);
    const timespec second{1, 0};
    while (::syscall(SYS_getppid) == program) {
        if (::syscall(SYS_rt_sigtimedwait, &term, nullptr, &second, kSetBytes) == SIGTERM) break;
        if (::syscall(SYS_kill, child, 0) != 0) break;
    }
    ::syscall(SYS_kill, 0, SIGKILL);  // the group, the keeper with it
    ::syscall(SYS_exit_group, 0);
    __builtin_unreachable();
}

}  // namespace

void enter(qint64 program) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != pid_t(program)) ::_exit(127);  // the program has ended already
    const pid_t child = ::getpid();
    // Not sharing this child's memory, which under vfork is the program's own; the
    // program's child (CLONE_PARENT), so that the program collects it.
    if (::syscall(SYS_clone, CLONE_PARENT, nullptr, nullptr, nullptr, nullptr) == 0) keep(pid_t(program), child);
}

void reap(qint64 group) {
    if (group <= 0) return;
    // The child is reaped already: what is left of the program's own in the group is the
    // keeper, killed with the group, so the wait is short.
    while (::waitpid(pid_t(-group), nullptr, 0) > 0 || errno == EINTR) {
    }
}

}  // namespace speech::childgroup
