// launch_posix.cpp — starting programs with posix_spawnp and waiting with
// waitpid. Children get default signal handling and an empty signal mask,
// and none of our descriptors beyond the three standard streams.
#include "runtime/platform/launch.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "runtime/platform/process.h"

extern char** environ;

namespace basic_runtime {

namespace {

// How long a program sent SIGTERM because the wait was given up may take to end.
constexpr long long give_up_grace_ms = 2000;

bool executable_file(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// Collects the child's exit status once it ends, so it never stays a zombie.
void reap_later(pid_t pid) {
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// The status as a shell reports it: the exit status, or 128 + the signal.
int32_t exit_code_of(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

// Starts argv; answers the child's pid, or -1 when it could not be started.
pid_t spawn(const std::vector<std::string>& argv, bool hidden, bool new_session) {
    if (argv.empty() || argv[0].empty()) return -1;
    std::vector<char*> arguments;
    arguments.reserve(argv.size() + 1);
    for (const std::string& word : argv) arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);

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
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    const int flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                      (new_session ? POSIX_SPAWN_SETSID : 0);
    posix_spawnattr_setflags(&attributes, static_cast<short>(flags));

    pid_t pid = -1;
    const int failure =
        posix_spawnp(&pid, arguments[0], &actions, &attributes, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return failure == 0 ? pid : -1;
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

bool names_executable(const std::string& name) {
    if (name.empty()) return false;
    if (name.find('/') != std::string::npos) return executable_file(name);
    const char* path = std::getenv("PATH");
    const std::string directories = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        const size_t end = directories.find(':', start);
        std::string candidate(directories, start, end == std::string::npos ? end : end - start);
        // An empty entry is the current directory, as the exec functions read it.
        if (candidate.empty()) candidate.push_back('.');
        candidate.push_back('/');
        candidate.append(name);
        if (executable_file(candidate)) return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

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
    const char* shell = std::getenv("SHELL");
    return shell && *shell ? shell : "/bin/sh";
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
    const pid_t pid = spawn(request.argv, request.hidden, false);
    if (pid < 0) return {};
    long long given_up_at = -1;
    int pause_ms = 1;
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) return {true, exit_code_of(status)};
        if (ended < 0 && errno != EINTR) return {true, 1};
        if (given_up_at < 0 && request.give_up && request.give_up()) {
            kill(pid, SIGTERM);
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

bool start_detached(const std::vector<std::string>& argv, bool hidden) {
    const pid_t pid = spawn(argv, hidden, true);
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
