// ENVIRON and ENVIRON$, the operating-system description and the special
// folders, these with a home directory and XDG settings of the test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "runtime/api/program.h"
#include "runtime/api/system.h"
#include "runtime/io/file_system_statements.h"
#include "runtime/platform/environment.h"
#include "runtime/platform/launch.h"
#include "support/string_text.h"

// The test reads the process environment through this array, to show that ENVIRON never changes
// it.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The program's environment is a table of the runtime's own, taken from the
// process environment; ENVIRON changes the table, never the process
// environment that other threads read.
class Environment : public ::testing::Test {
  protected:
    // The variable is removed from the process before the table is taken, so each test starts with
    // a runtime table that lacks it.
    void SetUp() override {
        pending_error = 0;
        unsetenv("BASIC_RUNTIME_TEST_VARIABLE");
        take_process_environment();
    }
    // The variable is removed and the table taken again, so a test's setenv or ENVIRON cannot leak
    // into the next test; the error and event flag are cleared together, as take_error does.
    void TearDown() override {
        unsetenv("BASIC_RUNTIME_TEST_VARIABLE");
        take_process_environment();
        pending_error = 0;
        event_flag = 0;
    }
    // Reading and then clearing means each check sees only the error of the statement just before
    // it; 0 means none.
    static uint32_t take_error() {
        const uint32_t number = pending_error.load();
        pending_error = 0;
        event_flag = 0;
        return number;
    }
    // This reads the runtime's table, not the process environment; a missing name gives "", as the
    // checks after each removal show.
    static std::string value(const char* name) { return text_of(environ_value(temp_of(name))); }
    // Copies each NAME=value string in order, up to the terminating null, so two snapshots can be
    // compared whole.
    static std::vector<std::string> process_environment() {
        std::vector<std::string> entries;
        for (char** entry = environ; *entry; ++entry) entries.emplace_back(*entry);
        return entries;
    }
    // The exit code of a shell command started with the program's environment.
    static int32_t run(const std::string& command) {
        // The shell's exit code carries the result of the test command run in the child's
        // environment, so 0 means the condition held there.
        return run_waiting({interpreter_argv(command), true, {}}).exit_code;
    }
};

// Only the first '=' splits name from value, so the value keeps its later equals signs; getenv
// still returning null shows the process environment was not touched.
TEST_F(Environment, SetThenReadByNameLeavesTheProcessEnvironmentAlone) {
    const std::vector<std::string> before = process_environment();
    environ_set(temp_of("BASIC_RUNTIME_TEST_VARIABLE=some value=with equals"));
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(value("BASIC_RUNTIME_TEST_VARIABLE"), "some value=with equals");
    EXPECT_EQ(std::getenv("BASIC_RUNTIME_TEST_VARIABLE"), nullptr);
    // An empty value removes the variable, as the classic ENVIRON does.
    environ_set(temp_of("BASIC_RUNTIME_TEST_VARIABLE="));
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(value("BASIC_RUNTIME_TEST_VARIABLE"), "");
    EXPECT_EQ(process_environment(), before);
}

// A text without '=', one with an empty name, and the empty text each raise error 5.
TEST_F(Environment, SetRefusesTextsThatAreNoAssignment) {
    for (const char* text : {"NO_EQUALS_SIGN", "=value", ""}) {
        SCOPED_TRACE(text);
        environ_set(temp_of(text));
        EXPECT_EQ(take_error(), 5u);
    }
    // The view is 31 bytes long: the 27-character name, '=', then 'a', a zero byte and 'b'. The
    // embedded zero makes it an error, and nothing is stored.
    environ_set(temp_of(std::string_view("BASIC_RUNTIME_TEST_VARIABLE=a\0b", 31)));
    EXPECT_EQ(take_error(), 5u);
    EXPECT_EQ(value("BASIC_RUNTIME_TEST_VARIABLE"), "");
}

TEST_F(Environment, ByNumberWalksTheEnvironmentInOrder) {
    // Taken from the process environment in its order; a new variable comes
    // last, a changed one keeps its place.
    std::vector<std::string> expected = process_environment();
    ASSERT_FALSE(expected.empty());
    // This is the name of the first entry, up to its first '='. Changing it must leave that entry
    // at number 1.
    const std::string first = expected.front().substr(0, expected.front().find('='));
    environ_set(temp_of("BASIC_RUNTIME_TEST_VARIABLE=numbered"));
    environ_set(temp_of(first + "=changed"));
    EXPECT_EQ(take_error(), 0u);
    expected.front() = first + "=changed";
    expected.push_back("BASIC_RUNTIME_TEST_VARIABLE=numbered");
    // ENVIRON$ counts from 1, so number i + 1 must equal expected[i].
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(text_of(environ_entry(static_cast<int64_t>(i + 1))), expected[i]) << i + 1;
    // One past the last entry gives "" and raises no error, unlike numbers below 1.
    EXPECT_EQ(text_of(environ_entry(static_cast<int64_t>(expected.size() + 1))), "");
    EXPECT_EQ(take_error(), 0u);
    // Removing a variable shortens the environment: the last number now gives "".
    environ_set(temp_of("BASIC_RUNTIME_TEST_VARIABLE="));
    EXPECT_EQ(text_of(environ_entry(static_cast<int64_t>(expected.size()))), "");
    EXPECT_EQ(text_of(environ_entry(static_cast<int64_t>(expected.size() - 1))),
              expected[expected.size() - 2]);
}

// Programs the runtime starts get the program's environment, and their names
// are looked up on its PATH.
TEST_F(Environment, StartedProgramsGetTheProgramsEnvironment) {
    // A setenv reaches the runtime's table only when the table is taken again.
    setenv("BASIC_RUNTIME_TEST_VARIABLE", "from the process", 1);
    take_process_environment();
    EXPECT_EQ(run("test \"$BASIC_RUNTIME_TEST_VARIABLE\" = 'from the process'"), 0);
    environ_set(temp_of("BASIC_RUNTIME_TEST_VARIABLE=from the program"));
    EXPECT_EQ(run("test \"$BASIC_RUNTIME_TEST_VARIABLE\" = 'from the program'"), 0);
    environ_set(temp_of("BASIC_RUNTIME_TEST_VARIABLE="));
    // ${VAR+set} expands only when the variable is defined, so this passes only if the removed
    // variable is absent from the child's environment, not merely empty.
    EXPECT_EQ(run("test -z \"${BASIC_RUNTIME_TEST_VARIABLE+set}\""), 0);

    // mkdtemp fills in the XXXXXX and creates the directory. The script exits with 9, so that exit
    // code proves this very script ran.
    char pattern[] = "/tmp/environment_test_XXXXXX";
    const std::string directory = mkdtemp(pattern);
    const std::string script = directory + "/only-here";
    std::ofstream(script) << "#!/bin/sh\nexit 9\n";
    chmod(script.c_str(), 0755);
    // The name is looked up on the program's PATH: it is not found until environ_set puts the
    // directory first.
    EXPECT_FALSE(names_executable("only-here"));
    environ_set(temp_of("PATH=" + directory + ":/usr/bin:/bin"));
    EXPECT_TRUE(names_executable("only-here"));
    // The first argument is a bare name, resolved through that PATH.
    EXPECT_EQ(run_waiting({{"only-here"}, true, {}}).exit_code, 9);
    EXPECT_EQ(take_error(), 0u);
    std::filesystem::remove_all(directory);
}

// Numbers 0 and -1 both give "" and raise error 5.
TEST_F(Environment, ByNumberBelowOneIsAnIllegalCall) {
    for (int64_t n : {0, -1}) {
        EXPECT_EQ(text_of(environ_entry(n)), "");
        EXPECT_EQ(take_error(), 5u);
    }
}

TEST_F(Environment, OperatingSystemDescription) {
    EXPECT_EQ(text_of(os_string()), "[LINUX][64BIT]");
}

// ---- Special folders --------------------------------------------------------------

class SpecialFolders : public ::testing::Test {
  protected:
    // Saves HOME and the two XDG variables, with nullopt for those that are unset. It points HOME
    // at a new temporary directory, unsets the XDG variables, and takes the table again, so
    // special_folder sees only this test's home.
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            if (const char* value = std::getenv(name))
                saved_.emplace_back(name, value);
            else
                saved_.emplace_back(name, std::nullopt);
        char pattern[] = "/tmp/folders_test_XXXXXX";
        home_ = mkdtemp(pattern);
        setenv("HOME", home_.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        take_process_environment();
        pending_error = 0;
    }
    // Restores each saved variable, or unsets it if it had no value. It then takes the table again
    // and deletes the temporary home with every folder the test made.
    void TearDown() override {
        for (const auto& [name, value] : saved_)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        take_process_environment();
        fs::remove_all(home_);
    }
    // Writes the user-dirs.dirs settings under home_/config; a test with its own XDG_CONFIG_HOME
    // passes another directory name.
    void user_dirs(const std::string& text, const std::string& config = ".config") const {
        fs::create_directories(home_ + "/" + config);
        std::ofstream(home_ + "/" + config + "/user-dirs.dirs") << text;
    }
    static std::string folder(const char* word) { return text_of(special_folder(temp_of(word))); }

    std::string home_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// These settings exercise the parsing. A comment line and leading spaces are skipped. $HOME is
// expanded. A trailing slash, as in Musik/, does not double. Escaped quotes become plain quotes.
// An absolute path is taken as it stands. A relative path is ignored.
TEST_F(SpecialFolders, WordsFindTheUserDirectoriesOfTheSettings) {
    const std::string pictures = home_ + "/elsewhere/pics";
    user_dirs(
        "# written by hand\n"
        "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
        "XDG_MUSIC_DIR=\"$HOME/Musik/\"\n"
        "  XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n"
        "XDG_PICTURES_DIR=\"" +
        pictures +
        "\"\n"
        "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n"
        "XDG_TEMPLATES_DIR=\"relative/ignored\"\n");
    // Only these folders exist; Filme is absent, and so is the templates folder.
    for (const char* made : {"Schreibtisch", "Musik", "My \"Docs\""})
        fs::create_directory(home_ + "/" + made);
    fs::create_directories(pictures);
    // No Filme directory: videos fall back to the desktop.
    struct word_case {
        const char* word;
        std::string folder;
    };
    // Words match regardless of case, and several words name one folder. Every result ends in
    // exactly one '/'. An unknown word, and the empty word, both give the desktop. With no XDG
    // variables set, the data folders are .config and .local/share under home.
    const word_case cases[] = {
        {"Music", home_ + "/Musik/"},
        {"my music", home_ + "/Musik/"},
        {"SOUNDS", home_ + "/Musik/"},
        {"My Documents", home_ + "/My \"Docs\"/"},
        {"text", home_ + "/My \"Docs\"/"},
        {"dcim", pictures + "/"},
        {"Images", pictures + "/"},
        {"video", home_ + "/Schreibtisch/"},
        {"desktop", home_ + "/Schreibtisch/"},
        {"appdata", home_ + "/.config/"},
        {"Program Data", home_ + "/.config/"},
        {"LOCAL DATA", home_ + "/.local/share/"},
        {"localappdata", home_ + "/.local/share/"},
        {"no such folder", home_ + "/Schreibtisch/"},
        {"", home_ + "/Schreibtisch/"},
    };
    for (const word_case& c : cases) EXPECT_EQ(folder(c.word), c.folder) << c.word;
}

// With no settings file, the plain folder names under home are used: Music exists, while documents
// falls back to Desktop.
TEST_F(SpecialFolders, DefaultsWithoutSettings) {
    fs::create_directory(home_ + "/Music");
    fs::create_directory(home_ + "/Desktop");
    EXPECT_EQ(folder("MUSIC"), home_ + "/Music/");
    EXPECT_EQ(folder("documents"), home_ + "/Desktop/");  // no ~/Documents
    // Downloads is made when missing.
    EXPECT_EQ(folder("Downloads"), home_ + "/Downloads/");
    EXPECT_TRUE(fs::is_directory(home_ + "/Downloads"));
    // Without a desktop folder the home directory is the desktop.
    fs::remove(home_ + "/Desktop");
    EXPECT_EQ(folder("desktop"), home_ + "/");
}

// An absolute XDG_CONFIG_HOME is both APPDATA and the place the settings file is read from. A
// relative XDG_DATA_HOME is ignored. An absolute one is returned as given, though nothing creates
// /var/data-home.
TEST_F(SpecialFolders, BaseDirectoriesComeFromTheXdgVariables) {
    const std::string config = home_ + "/conf";
    user_dirs("XDG_MUSIC_DIR=\"$HOME/Tunes\"\n", "conf");
    fs::create_directory(home_ + "/Tunes");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
    take_process_environment();
    EXPECT_EQ(folder("APPDATA"), config + "/");
    EXPECT_EQ(folder("LOCALAPPDATA"), home_ + "/.local/share/");
    EXPECT_EQ(folder("music"), home_ + "/Tunes/");  // settings read from XDG_CONFIG_HOME
    setenv("XDG_DATA_HOME", "/var/data-home", 1);
    take_process_environment();
    EXPECT_EQ(folder("local application data"), "/var/data-home/");
}

}  // namespace
