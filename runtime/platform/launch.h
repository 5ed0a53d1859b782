// launch.h — starting other programs: splitting command text into words,
// telling executables from documents, starting a program and waiting for
// its exit code, and starting one that outlives us.
//
// Nothing here goes through a shell unless the caller asks for the command
// interpreter by name (interpreter_argv): argument vectors are passed to the
// new program as they are.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace basic_runtime {

// Words of a command: split at spaces outside double quotes, the quote
// characters themselves removed ("" gives an empty word). Runs of spaces
// separate like one; spaces at either end give no words.
std::vector<std::string> split_command_words(std::string_view text);

// A regular file the process may execute: the name itself when it holds a
// '/', else the first match in the directories of the program's PATH (its
// environment table). Programs are started from the same match.
bool names_executable(const std::string& name);
// An existing file or folder (the name as a path) that is not an executable
// program: something to open with the desktop's opener.
bool names_document(const std::string& name);

// The command interpreter running a command line: /bin/sh -c command.
std::vector<std::string> interpreter_argv(const std::string& command);
// The user's shell for an interactive session: $SHELL, else /bin/sh.
std::string interactive_shell();
// Whether standard input is a terminal, for an interactive session in it.
bool terminal_attached();
// A terminal emulator running the program: x-terminal-emulator, else xterm,
// with "-e"; empty when neither is on PATH.
std::vector<std::string> terminal_argv(const std::vector<std::string>& program);

struct launch_request {
    std::vector<std::string> argv;  // argv[0] is looked up on PATH unless it holds a '/'
    bool hidden = false;            // standard input, output and error on /dev/null
    // Asked between polls while the program runs; once it answers true the
    // program's process group (the program and whatever it started) is sent
    // SIGTERM, and the wait ends when the program has ended or after a short
    // grace (what is left is then left running).
    std::function<bool()> give_up;
};

struct launch_result {
    bool started = false;
    // The exit status, or 128 + the signal that ended the program (as shells
    // report it); -1 when the wait was given up before the end.
    int32_t exit_code = 0;
};

// Starts the program and waits for its end. Programs waited for run in a
// process group of their own in our session; a visible one takes our
// terminal's foreground while it runs (when we have it), as a shell hands
// its terminal to a command.
launch_result run_waiting(const launch_request& request);

// Starts the program in a session of its own and returns at once; it is
// reaped when it ends and is not ended with us. Visible programs keep our
// standard streams; hidden ones get /dev/null.
bool start_detached(const std::vector<std::string>& argv, bool hidden);

// Opens a document or folder with xdg-open, without waiting; false when
// xdg-open cannot be started.
bool open_document(const std::string& path, bool hidden);

}  // namespace basic_runtime
