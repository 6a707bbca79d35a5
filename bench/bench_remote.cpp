// The remote interface's round trips against the real program, each beside a bare
// local-socket echo measured in the same run (the floor any local socket has here):
// a command on an open connection, a connection per command, a whole `dor4 --send` process,
// and an event's way to a watcher (from the command that causes it to the watcher's read).
// dor4 runs offscreen in the sample folder with a settings file and runtime folder of its own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <csignal>
#include <vector>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Handed to both posix_spawn calls, so the variables main sets reach dor4 and the --send
// processes.
extern char** environ;

namespace {

// Filled in by main before the benchmarks run: the temporary folder, the socket on which dor4 has
// answered, and the settings path that dor4 and each --send process are given.
std::string g_dir, g_socket, g_settings;
pid_t g_dor4 = -1;

// Returns a connected socket that the caller has to close, or -1. Close-on-exec keeps the open
// connections out of the processes spawned meanwhile.
int connectTo(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Writes a line; false on a closed connection.
bool ask(int fd, const char* line) {
    // The newline ends a command, just as it ends an answer in readLine.
    const std::string out = std::string(line) + '\n';
    return ::write(fd, out.data(), out.size()) == ssize_t(out.size());
}

// Takes the next line, without its newline, from buf, and reads from the socket only when buf
// holds no complete line. A read may bring more than one line, so the rest stays in buf for the
// next call: each connection needs one buf of its own, kept as long as the connection is read.
// With a null line the text is dropped.
bool readLine(int fd, std::string& buf, std::string* line) {
    for (;;) {
        if (const size_t end = buf.find('\n'); end != std::string::npos) {
            if (line) *line = buf.substr(0, end);
            buf.erase(0, end + 1);
            return true;
        }
        pollfd p{fd, POLLIN, 0};
        // The limit holds for each wait for more bytes, not for the line as a whole.
        if (::poll(&p, 1, 5000) != 1) return false;  // nothing for five seconds: give up
        char chunk[4096];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // Zero means the other end closed the connection, a negative value an error.
        if (n <= 0) return false;
        buf.append(chunk, size_t(n));
    }
}

// Takes the next line that arrives as the answer, so it suits a connection on which no other lines
// are waiting.
bool roundTrip(int fd, std::string& buf, const char* line) { return ask(fd, line) && readLine(fd, buf, nullptr); }

// The yardstick: a server that sends every line straight back.
std::string startEcho() {
    const std::string path = g_dir + "/echo.sock";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 16);
    // The socket is listening before this thread starts, so a client that connects at once waits
    // in the queue until accept takes it.
    std::thread([fd] {
        for (;;) {
            const int c = ::accept(fd, nullptr, nullptr);
            if (c < 0) return;
            // One thread per connection, so a connection that stays open does not hold up the
            // next. It sends bytes back as they come, without looking for line ends.
            std::thread([c] {
                char b[4096];
                for (ssize_t n; (n = ::read(c, b, sizeof b)) > 0;)
                    if (::write(c, b, size_t(n)) != n) break;
                ::close(c);
            }).detach();
        }
    }).detach();
    return path;
}

// Runs a program to its end and returns its exit code, or -1 when it could not be started or was
// ended by a signal. args must begin with the program's path, as posix_spawn does not search PATH.
int spawnWait(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& s : args) argv.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child's standard output is dropped to keep its answer out of the benchmark's report; its
    // error output still shows.
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) return -1;
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_EchoOpenConnection(benchmark::State& state) {
    // The library calls this function once per repetition and while it looks for an iteration
    // count; static keeps the server to one start for this benchmark.
    static const std::string echo = startEcho();
    const int fd = connectTo(echo);
    std::string buf;
    for (auto _ : state)
        if (!roundTrip(fd, buf, "state")) state.SkipWithError("echo failed");
    ::close(fd);
}

void BM_CommandOpenConnection(benchmark::State& state) {
    // Connected before the timed loop, so only the command and its answer are measured.
    const int fd = connectTo(g_socket);
    std::string buf;
    for (auto _ : state)
        if (!roundTrip(fd, buf, "state")) state.SkipWithError("dor4 did not answer");
    ::close(fd);
}

void BM_EchoConnectionPerCommand(benchmark::State& state) {
    static const std::string echo = startEcho();
    for (auto _ : state) {
        // Connecting and closing belong to the measured work here, as in the dor4 counterpart
        // below.
        const int fd = connectTo(echo);
        std::string buf;
        if (!roundTrip(fd, buf, "state")) state.SkipWithError("echo failed");
        ::close(fd);
    }
}

void BM_CommandConnectionPerCommand(benchmark::State& state) {
    for (auto _ : state) {
        const int fd = connectTo(g_socket);
        std::string buf;
        if (!roundTrip(fd, buf, "state")) state.SkipWithError("dor4 did not answer");
        ::close(fd);
    }
}

// The whole `dor4 --send state`: a process started, connected, answered and ended.
void BM_SendProcess(benchmark::State& state) {
    for (auto _ : state)
        if (spawnWait({DOR4_EXE, "--settings", g_settings, "--send", "state"}) != 0) state.SkipWithError("--send failed");
}

// From a step sent to its event read by a watcher. The route is set once (its lamp test
// takes three seconds); the steps then go up and down its stops.
void BM_EventToWatcher(benchmark::State& state) {
    // Kept from one repetition to the next: the route stays set in dor4, so the next run has to go
    // on from the stop and direction where the last one ended.
    static int watcher = -1, sender = -1;
    static std::string wbuf, sbuf;
    static bool forward = true;
    static int stop = 1;
    std::string line;
    if (watcher < 0) {
        watcher = connectTo(g_socket);
        sender = connectTo(g_socket);
        // The watcher has to be registered before the route is set, or it could miss the route-set
        // event awaited below.
        roundTrip(watcher, wbuf, "watch");
        ask(sender, "route 1 1");
        if (!readLine(sender, sbuf, &line) || line.find("\"ok\":true") == std::string::npos) {
            state.SkipWithError(("route 1 1 refused: " + line).c_str());
            return;
        }
        // Reads away what the route setting sent to the watcher, so that the first timed step
        // starts after it.
        while (readLine(watcher, wbuf, &line) && line.find("\"route-set\"") == std::string::npos) {}
    }
    for (auto _ : state) {
        // The answer is not awaited here: the time runs until the watcher has read the event,
        // whichever of the two comes first.
        ask(sender, forward ? "step" : "back");
        bool seen = false;
        while (!seen && readLine(watcher, wbuf, &line)) seen = line.find("\"event\":\"step\"") != std::string::npos;
        if (!seen) {
            state.SkipWithError(("no step event after stop " + std::to_string(stop) + ": " + line).c_str());
            break;
        }
        // The sender's answer is read off the clock. It must be read each time, or the answers
        // would pile up on that connection.
        state.PauseTiming();
        readLine(sender, sbuf, nullptr);
        stop += forward ? 1 : -1;
        // Turns round at both ends: 19 steps up from stop 1 to 20, then 19 back. The first 200
        // steps make five such rounds of 38 and end at stop 11, going up.
        if (stop == 20 || stop == 1) forward = !forward;
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_EchoOpenConnection)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommandOpenConnection)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EchoConnectionPerCommand)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommandConnectionPerCommand)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
// A fixed count, since each iteration starts a whole process: 20 times 9 repetitions make 180
// starts.
BENCHMARK(BM_SendProcess)->Iterations(20)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventToWatcher)->Iterations(200)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // A writable array, because mkdtemp puts the folder's real name in place of the X's.
    char tmpl[] = "/tmp/bench_remote-XXXXXX";
    g_dir = ::mkdtemp(tmpl);
    const std::string runtime = g_dir + "/run";
    std::filesystem::create_directory(runtime);
    // Access for the owner alone, as the XDG rules ask of a runtime folder.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    g_settings = g_dir + "/bench.in4";
    // dor4 inherits the working folder, so this has to come before it is spawned.
    if (::chdir(SAMPLE_DIR) != 0) return 1;
    const std::string exe = DOR4_EXE;
    char* dargv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>("--settings"), g_settings.data(), nullptr};
    if (posix_spawn(&g_dor4, dargv[0], nullptr, nullptr, dargv, environ) != 0) return 1;
    // Its socket: the only one in its folder once it listens and answers.
    for (int i = 0; i < 200 && g_socket.empty(); ++i) {
        // 200 rounds of 100 ms give dor4 at least 20 seconds to come up.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // directory_iterator throws when the folder does not exist, and dor4 may not have made it
        // yet.
        if (!std::filesystem::exists(runtime + "/dor4")) continue;
        for (const auto& e : std::filesystem::directory_iterator(runtime + "/dor4"))
            if (e.path().extension() == ".sock") {
                std::string buf;
                const int fd = connectTo(e.path());
                // A socket file alone does not show that the program is ready; the path is taken
                // only after "state" has been answered.
                if (fd >= 0 && roundTrip(fd, buf, "state")) g_socket = e.path();
                if (fd >= 0) ::close(fd);
            }
    }
    if (g_socket.empty()) {
        std::fprintf(stderr, "dor4 did not come up\n");
        ::kill(g_dor4, SIGKILL);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Asks dor4 to quit over a fresh connection. The wait below has to come before the folder is
    // removed, since dor4's socket and settings path lie in it.
    const int fd = connectTo(g_socket);
    std::string buf;
    roundTrip(fd, buf, "quit");
    ::waitpid(g_dor4, nullptr, 0);
    std::filesystem::remove_all(g_dir);
    return 0;
}
