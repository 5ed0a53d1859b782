// launch_posix.cpp — starting programs with posix_spawn and waiting with
// waitpid. Children get default handling of every signal (SIGPIPE and
// SIGXFSZ included, which the runtime itself ignores), an empty signal mask,
// the program's environment table, and none of our descriptors beyond the
// three standard streams. Programs waited for run in a process group of
// their own, so a stop reaches everything they started.
#include "runtime/platform/launch.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "runtime/platform/environment.h"
#include "runtime/platform/process.h"

namespace basic_runtime {

namespace {

// How long a program sent SIGTERM because the wait was given up may take to end.
constexpr long long give_up_grace_ms = 2000;

bool executable_file(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// The file a program name starts: the name itself when it holds a '/', else
// the first executable match in the directories of the program's PATH; ""
// when there is none.
std::string program_file(const std::string& name) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return executable_file(name) ? name : std::string();
    std::string directories;
    if (!environment_value("PATH", directories)) directories = "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        const size_t end = directories.find(':', start);
        std::string candidate(directories, start, end == std::string::npos ? end : end - start);
        // An empty entry is the current directory, as the exec functions read it.
        if (candidate.empty()) candidate.push_back('.');
        candidate.push_back('/');
        candidate.append(name);
        if (executable_file(candidate)) return candidate;
        if (end == std::string::npos) return {};
        start = end + 1;
    }
}

// Collects the child's exit status once it ends, so it never stays a zombie.
void reap_later(pid_t pid) {
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
}

// The status as a shell reports it: the exit status, or 128 + the signal.
int32_t exit_code_of(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

// The terminal on our standard input, when our process group has it in the
// foreground; -1 otherwise. A visible program waited for gets it while it
// runs, as a shell hands its terminal to the command it runs.
int foreground_terminal() {
    if (!isatty(STDIN_FILENO)) return -1;
    return tcgetpgrp(STDIN_FILENO) == getpgrp() ? STDIN_FILENO : -1;
}

// Gives the terminal's foreground to a process group. A group in the
// background may only do so with SIGTTOU blocked (else the kernel stops it);
// the mask is this thread's, and only for the call.
void hand_terminal_to(int terminal, pid_t group) {
    sigset_t ttou, previous;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &ttou, &previous);
    tcsetpgrp(terminal, group);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// The spawn itself can hand the terminal to the child (glibc 2.35 and later).
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 35))
#define SPAWN_HANDS_TERMINAL 1
#else
#define SPAWN_HANDS_TERMINAL 0
#endif

enum class process_place {
    own_group,    // a process group of its own in our session (programs waited for)
    own_session,  // a session of its own (programs that outlive us)
};

// Starts argv; answers the child's pid, or -1 when it could not be started.
// `terminal` (or -1) is the terminal whose foreground the child's group takes.
pid_t spawn(const std::vector<std::string>& argv, bool hidden, process_place place, int terminal) {
    if (argv.empty()) return -1;
    const std::string program = program_file(argv[0]);
    if (program.empty()) return -1;
    std::vector<char*> arguments;
    arguments.reserve(argv.size() + 1);
    for (const std::string& word : argv) arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);
    const std::vector<std::string> environment = environment_block();
    std::vector<char*> variables;
    variables.reserve(environment.size() + 1);
    for (const std::string& entry : environment)
        variables.push_back(const_cast<char*>(entry.c_str()));
    variables.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    if (hidden) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Our descriptors are opened close-on-exec; this also covers any a
    // library opened without it.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
#if SPAWN_HANDS_TERMINAL
    // The child takes the terminal before it runs anything that reads it.
    if (terminal >= 0) posix_spawn_file_actions_addtcsetpgrp_np(&actions, terminal);
#endif
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    // Every signal to its default: what the runtime ignores (SIGPIPE,
    // SIGXFSZ) or catches must not reach the new program as ignored.
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setpgroup(&attributes, 0);
    const int flags =
        POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
        (place == process_place::own_session ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setflags(&attributes, static_cast<short>(flags));

    pid_t pid = -1;
    const int failure = posix_spawn(&pid, program.c_str(), &actions, &attributes, arguments.data(),
                                    variables.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failure != 0) return -1;
    if (terminal >= 0 && !SPAWN_HANDS_TERMINAL) {
        // Without the spawn's own hand-over: give it now, and wake the group
        // in case it was stopped for reading the terminal before.
        hand_terminal_to(terminal, pid);
        kill(-pid, SIGCONT);
    }
    return pid;
}

// Waits for the child; once give_up answers true its whole process group is
// sent SIGTERM, and the wait ends when it has ended or after the grace.
launch_result wait_for(pid_t pid, const std::function<bool()>& give_up) {
    long long given_up_at = -1;
    int pause_ms = 1;
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) return {true, exit_code_of(status)};
        if (ended < 0 && errno != EINTR) return {true, 1};
        if (given_up_at < 0 && give_up && give_up()) {
            kill(-pid, SIGTERM);
            given_up_at = monotonic_ms();
        }
        if (given_up_at >= 0 && monotonic_ms() - given_up_at > give_up_grace_ms) {
            reap_later(pid);
            return {true, -1};
        }
        sleep_ms(pause_ms);
        if (pause_ms < 20) pause_ms *= 2;
    }
}

}  // namespace

std::vector<std::string> split_command_words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
            in_word = true;
        } else if (c == ' ' && !quoted) {
            if (in_word) words.push_back(std::move(word));
            word.clear();
            in_word = false;
        } else {
            word.push_back(c);
            in_word = true;
        }
    }
    if (in_word) words.push_back(std::move(word));
    return words;
}

bool names_executable(const std::string& name) { return !program_file(name).empty(); }

bool names_document(const std::string& name) {
    struct stat info {};
    if (name.empty() || stat(name.c_str(), &info) != 0) return false;
    if (S_ISDIR(info.st_mode)) return true;
    return S_ISREG(info.st_mode) && !executable_file(name);
}

std::vector<std::string> interpreter_argv(const std::string& command) {
    return {"/bin/sh", "-c", command};
}

std::string interactive_shell() {
    std::string shell;
    return environment_value("SHELL", shell) && !shell.empty() ? shell : "/bin/sh";
}

bool terminal_attached() { return isatty(STDIN_FILENO) != 0; }

std::vector<std::string> terminal_argv(const std::vector<std::string>& program) {
    std::vector<std::string> argv;
    for (const char* terminal : {"x-terminal-emulator", "xterm"}) {
        if (!names_executable(terminal)) continue;
        argv = {terminal, "-e"};
        argv.insert(argv.end(), program.begin(), program.end());
        break;
    }
    return argv;
}

launch_result run_waiting(const launch_request& request) {
    const int terminal = request.hidden ? -1 : foreground_terminal();
    const pid_t pid = spawn(request.argv, request.hidden, process_place::own_group, terminal);
    if (pid < 0) return {};
    const launch_result result = wait_for(pid, request.give_up);
    if (terminal >= 0) hand_terminal_to(terminal, getpgrp());
    return result;
}

bool start_detached(const std::vector<std::string>& argv, bool hidden) {
    const pid_t pid = spawn(argv, hidden, process_place::own_session, -1);
    if (pid < 0) return false;
    reap_later(pid);
    return true;
}

bool open_document(const std::string& path, bool hidden) {
    // A name that starts with '-' must not read as an option of xdg-open.
    const std::string operand = !path.empty() && path[0] == '-' ? "./" + path : path;
    return start_detached({"xdg-open", operand}, hidden);
}

}  // namespace basic_runtime
