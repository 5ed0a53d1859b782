// KILL, NAME, MKDIR, RMDIR, CHDIR, FILES and the existence tests, in a
// scratch directory made current for each case.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <vector>

#include "io/file_fixture.h"
#include "runtime/frame/process_context.h"
#include "runtime/io/file_system_statements.h"

namespace {

namespace fs = std::filesystem;

// Builds on TextFixture rather than FileFixture because it makes the scratch directory the current
// one, so every relative name in these tests refers to root_.
class FileSystemStatements : public TextFixture {
  protected:
    void SetUp() override {
        TextFixture::SetUp();
        reset_file_handles();
        init_file_statements();
        // The previous directory is saved before changing it, so TearDown can go back.
        previous_ = fs::current_path();
        char pattern[] = "/tmp/fs_test_XXXXXX";
        root_ = mkdtemp(pattern);
        fs::current_path(root_);
    }
    // TearDown returns to the previous directory before removing root_, so the process does not
    // stay in a directory that has been deleted.
    void TearDown() override {
        reset_file_handles();
        fs::current_path(previous_);
        fs::remove_all(root_);
        TextFixture::TearDown();
    }

    // Empties the current directory.
    static void clear() {
        // This also removes hidden entries and subdirectories, since directory_iterator lists dot
        // files.
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    }
    // The default content "x" makes each file non-empty.
    static void put(const std::string& name, const std::string& bytes = "x") {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    static std::string bytes_of(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Every file and directory below the current one, relative, directories with "/".
    static std::set<std::string> tree() {
        std::set<std::string> names;
        // Directories get a trailing "/", so "sub/" and "sub/c.txt" appear as separate entries.
        for (const auto& entry : fs::recursive_directory_iterator("."))
            names.insert(entry.path().lexically_relative(".").string() +
                         (entry.is_directory() ? "/" : ""));
        return names;
    }

    // The scratch path from mkdtemp, which is the current directory during each test.
    std::string root_;
    // The directory that was current before SetUp.
    fs::path previous_;
};

// ---- KILL ---------------------------------------------------------------------

struct kill_case {
    // Pattern handed to KILL.
    const char* file_pattern;
    uint32_t error;
    // Paths, in tree() form, that the pattern must remove.
    std::set<std::string> deleted;
};

TEST_F(FileSystemStatements, KillDeletesTheFilesItsPatternMatches) {
    // A pattern that matches no file raises error 53 and removes nothing.
    const kill_case cases[] = {
        {"*.txt", 0, {"a.txt"}},                    // case counts, hidden files stay
        {"a?c.*", 0, {"abc", "abc.dat", "axc.d"}},  // "NAME.*" also takes NAME
        {"*", 0, {"a.txt", "b.TXT", "abc", "abc.dat", "axc.d", "abcd.e", "a*b", "*lead"}},
        {"*.*", 0, {"a.txt", "b.TXT", "abc", "abc.dat", "axc.d", "abcd.e", "a*b", "*lead"}},
        {"abc", 0, {"abc"}},
        {"a*b", 0, {"a*b"}},  // a name holding "*" is matched too
        {".*", 0, {".hidden.txt"}},
        {"sub/*.txt", 0, {"sub/c.txt"}},
        {"sub/*", 0, {"sub/c.txt", "sub/*star", "sub/**"}},  // names that begin with "*" too
        {"*d", 0, {"*lead", "axc.d"}},
        {"*.zip", 53, {}},
        {"*.TMP", 53, {}},  // only a directory matches: directories are skipped
        {"sub", 53, {}},
        {"s*b/c.txt", 53, {}},  // the directory part is a name, not a pattern
        {"nodir/*", 53, {}},
    };
    // Each pattern starts from the same rebuilt tree: nine files in the root, including a hidden
    // one and names holding "*", plus sub with three files and an empty directory d.TMP.
    for (const kill_case& c : cases) {
        SCOPED_TRACE(c.file_pattern);
        clear();
        for (const char* name :
             {"a.txt", "b.TXT", "abc", "abc.dat", "axc.d", "abcd.e", ".hidden.txt", "a*b", "*lead"})
            put(name);
        fs::create_directory("sub");
        fs::create_directory("d.TMP");
        for (const char* name : {"sub/c.txt", "sub/*star", "sub/**"}) put(name);
        // The expected tree is the snapshot minus the listed names, so the test also catches any
        // extra deletion.
        const std::set<std::string> before = tree();

        kill_files(temp_of(c.file_pattern));

        EXPECT_EQ(take_error(), c.error);
        std::set<std::string> expected;
        for (const std::string& name : before)
            if (!c.deleted.count(name)) expected.insert(name);
        EXPECT_EQ(tree(), expected);
    }
}

// KILL while #1 has gathered output: the bytes reach log.txt before it runs, and #1 stays open.
TEST_F(FileSystemStatements, KillWritesOutGatheredOutputFirstAndClosesNothing) {
    file_open(temp_of("log.txt"), 4 /* OUTPUT */, 0, 0, 1, -1);
    // Flags 4 end the line, giving "kept\r\n".
    file_print(1, temp_of("kept"), 4);
    put("other.tmp");
    kill_files(temp_of("*.tmp"));
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(bytes_of("log.txt"), "kept\r\n");
    // The close works, which shows KILL left #1 open.
    file_close(1);
}

// ---- NAME ---------------------------------------------------------------------

struct name_case {
    // Source name.
    const char* from;
    // Target name.
    const char* to;
    // Expected error.
    uint32_t error;
    // The whole tree afterwards, in tree() form.
    std::set<std::string> after;
};

// NAME renames files and directories and moves a file into a subdirectory. An existing target,
// file or directory, raises error 75. A missing source, or a target in a missing directory, raises
// 53.
TEST_F(FileSystemStatements, NameRenamesAndNeverReplaces) {
    const name_case cases[] = {
        {"a.txt", "z.txt", 0, {"z.txt", "c.txt", "sub/"}},
        {"sub", "moved", 0, {"a.txt", "c.txt", "moved/"}},
        {"a.txt", "sub/a.txt", 0, {"c.txt", "sub/", "sub/a.txt"}},
        {"nope", "z.txt", 53, {"a.txt", "c.txt", "sub/"}},
        {"a.txt", "c.txt", 75, {"a.txt", "c.txt", "sub/"}},  // the target exists
        {"a.txt", "sub", 75, {"a.txt", "c.txt", "sub/"}},
        {"a.txt", "nodir/z.txt", 53, {"a.txt", "c.txt", "sub/"}},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " AS " + c.to);
        clear();
        put("a.txt", "first");
        put("c.txt", "second");
        fs::create_directory("sub");

        name_file(temp_of(c.from), temp_of(c.to));

        EXPECT_EQ(take_error(), c.error);
        EXPECT_EQ(tree(), c.after);
        // The content follows the file to its new name.
        if (c.error == 0 && std::string(c.from) == "a.txt") { EXPECT_EQ(bytes_of(c.to), "first"); }
        // On any error c.txt keeps its content.
        if (c.error != 0) { EXPECT_EQ(bytes_of("c.txt"), "second"); }
    }
}

TEST_F(FileSystemStatements, AFileTheProgramHasOpenCannotBeRenamedOrKilled) {
    // OUTPUT, INPUT, and RANDOM under a lock clause and a LOCK range: the
    // file stays, keeps its name, and what the program wrote reaches it.
    struct open_case {
        const char* what;
        int32_t mode, lock;
        bool range_lock;
    };
    const open_case cases[] = {
        {"OUTPUT", 4, 0, false},
        {"INPUT", 3, 0, false},
        {"RANDOM, LOCK READ WRITE", 1, 2, false},
        {"RANDOM with a LOCK range", 1, 0, true},
    };
    for (const open_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Recreated empty each round, because the previous round removed it under its new name.
        put("old.txt", "");
        file_open(temp_of("old.txt"), c.mode, 0, c.lock, 1, -1);
        // Locks records 1 to 2, with both ends given.
        if (c.range_lock) file_lock(1, 1, 2, lock_start_given | lock_end_given);
        if (c.mode == 4) file_print(1, temp_of("line"), 4);
        ASSERT_EQ(take_error(), 0u);
        name_file(temp_of("old.txt"), temp_of("new.txt"));
        EXPECT_EQ(take_error(), 55u);
        kill_files(temp_of("old.txt"));
        EXPECT_EQ(take_error(), 55u);
        // The refusal with error 55 also holds when the open file is only reached through a
        // pattern.
        kill_files(temp_of("*.txt"));
        EXPECT_EQ(take_error(), 55u);
        EXPECT_TRUE(fs::exists("old.txt"));
        EXPECT_FALSE(fs::exists("new.txt"));
        file_close(1);
        name_file(temp_of("old.txt"), temp_of("new.txt"));
        EXPECT_EQ(take_error(), 0u);
        EXPECT_EQ(bytes_of("new.txt"), c.mode == 4 ? "line\r\n" : "");
        kill_files(temp_of("new.txt"));
        EXPECT_EQ(take_error(), 0u);
    }
    // A link to an open file is not the file: it goes, the file stays.
    put("kept.txt", "");
    // link.txt points to kept.txt. Opening the link opens kept.txt, so KILL of the link succeeds,
    // KILL of kept.txt is refused with 55, and PRINT # 1 still writes into kept.txt.
    ASSERT_EQ(symlink("kept.txt", "link.txt"), 0);
    file_open(temp_of("link.txt"), 4, 0, 0, 1, -1);
    kill_files(temp_of("link.txt"));
    EXPECT_EQ(take_error(), 0u);
    kill_files(temp_of("kept.txt"));
    EXPECT_EQ(take_error(), 55u);
    file_print(1, temp_of("still"), 4);
    file_close(1);
    EXPECT_EQ(bytes_of("kept.txt"), "still\r\n");
}

// The test runs only when /dev/shm lies on another device (a different st_dev), so the move must
// cross file systems. The content and the permission bits 0640 arrive with the file.
TEST_F(FileSystemStatements, NameMovesAFileToAnotherFileSystem) {
    struct stat here {
    }, shm{};
    if (stat(".", &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    put("a.txt", "moved bytes");
    chmod("a.txt", 0640);
    // The process id gives each process its own name under the shared /dev/shm.
    const std::string target = "/dev/shm/fs_test_" + std::to_string(getpid());
    name_file(temp_of("a.txt"), temp_of(target));
    EXPECT_EQ(take_error(), 0u);
    EXPECT_FALSE(fs::exists("a.txt"));
    EXPECT_EQ(bytes_of(target), "moved bytes");
    struct stat moved {};
    ASSERT_EQ(stat(target.c_str(), &moved), 0);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
    // type bits.
    EXPECT_EQ(moved.st_mode & 07777, 0640u);
    // Back again onto an existing name: refused, nothing lost.
    put("b.txt", "stays");
    name_file(temp_of(target), temp_of(root_ + "/b.txt"));
    // A cross-device move onto an existing name is refused like a local one, and both files keep
    // their bytes.
    EXPECT_EQ(take_error(), 75u);
    EXPECT_EQ(bytes_of("b.txt"), "stays");
    EXPECT_EQ(bytes_of(target), "moved bytes");
    fs::remove(target);
}

// ---- MKDIR, RMDIR, CHDIR --------------------------------------------------------

TEST_F(FileSystemStatements, DirectoryStatementsAndTheirErrors) {
    struct directory_case {
        // The statement under test, taken as a plain function pointer.
        void (*statement)(rt_string*);
        const char* path;
        uint32_t error;
        std::set<std::string> after;
    };
    // MKDIR on an existing directory or file gives 75, and under a missing parent 76. RMDIR of a
    // non-empty directory gives 75, and of a missing path or a file 76. CHDIR to a missing path or
    // a file gives 76.
    const directory_case cases[] = {
        {make_dir, "new", 0, {"full/", "full/f", "empty/", "file", "new/"}},
        {make_dir, "full", 75, {"full/", "full/f", "empty/", "file"}},
        {make_dir, "file", 75, {"full/", "full/f", "empty/", "file"}},
        {make_dir, "nodir/new", 76, {"full/", "full/f", "empty/", "file"}},
        {remove_dir, "empty", 0, {"full/", "full/f", "file"}},
        {remove_dir, "full", 75, {"full/", "full/f", "empty/", "file"}},
        {remove_dir, "nodir", 76, {"full/", "full/f", "empty/", "file"}},
        {remove_dir, "file", 76, {"full/", "full/f", "empty/", "file"}},
        {change_dir, "nodir", 76, {"full/", "full/f", "empty/", "file"}},
        {change_dir, "file", 76, {"full/", "full/f", "empty/", "file"}},
    };
    for (const directory_case& c : cases) {
        SCOPED_TRACE(c.path);
        clear();
        fs::create_directory("full");
        put("full/f");
        fs::create_directory("empty");
        put("file");

        c.statement(temp_of(c.path));

        EXPECT_EQ(take_error(), c.error);
        EXPECT_EQ(tree(), c.after);
        // No case here leaves the current directory changed, failed CHDIR included.
        EXPECT_EQ(fs::current_path(), fs::path(root_));
    }
}

TEST_F(FileSystemStatements, ChangeDirMovesTheCurrentDirectoryThatCurrentDirReports) {
    fs::create_directory("inner");
    change_dir(temp_of("inner"));
    EXPECT_EQ(take_error(), 0u);
    // current_dir gives the absolute path, built on root_.
    EXPECT_EQ(text_of(current_dir()), root_ + "/inner");
    change_dir(temp_of(".."));
    EXPECT_EQ(text_of(current_dir()), root_);
}

// start_dir reports process_context.startup_directory. It is saved and restored so later tests see
// the real value.
TEST_F(FileSystemStatements, StartDirIsTheDirectoryAtStartUp) {
    rt_string* saved = process_context.startup_directory;
    process_context.startup_directory = variable_of("/where/it/started");
    EXPECT_EQ(text_of(start_dir()), "/where/it/started");
    process_context.startup_directory = saved;
}

// file_exists gives -1 only for a file, and dir_exists -1 only for a directory; a link to a
// directory counts as a directory. A path through a file, a missing name and the empty string give
// 0 for both.
TEST_F(FileSystemStatements, ExistenceTests) {
    put("file");
    fs::create_directory("dir");
    fs::create_symlink("dir", "link_to_dir");
    struct exists_case {
        const char* path;
        int32_t file, directory;
    };
    const exists_case cases[] = {
        {"file", -1, 0},   {"dir", 0, -1},        {"link_to_dir", 0, -1},
        {"missing", 0, 0}, {"file/inside", 0, 0}, {"", 0, 0},
    };
    for (const exists_case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(file_exists(temp_of(c.path)), c.file);
        EXPECT_EQ(dir_exists(temp_of(c.path)), c.directory);
    }
    // A name with an embedded zero byte is not cut at it: "file\0x" does not find "file".
    EXPECT_EQ(file_exists(temp_of(std::string_view("file\0x", 6))), 0);
}

// With error 5 pending, KILL, MKDIR and NAME do nothing and file_exists gives 0 for a file that
// exists. The pending error is neither replaced nor cleared.
TEST_F(FileSystemStatements, StatementsDoNothingWhileAnErrorIsPending) {
    put("a.txt");
    pending_error = 5;
    kill_files(temp_of("*"));
    make_dir(temp_of("new"));
    name_file(temp_of("a.txt"), temp_of("b.txt"));
    EXPECT_EQ(file_exists(temp_of("a.txt")), 0);
    EXPECT_EQ(take_error(), 5u);
    EXPECT_EQ(tree(), std::set<std::string>{"a.txt"});
}

// ---- FILES --------------------------------------------------------------------

// The listing of one entry: the current directory on row 1, the entry on row 2,
// the free bytes on row 3.
TEST_F(FileSystemStatements, FilesLaysOutEachEntry) {
    struct layout_case {
        const char* name;
        bool directory;
        const char* shown;
    };
    // A name in 8.3 form takes 8 columns for the base and 10 for the dot and extension, 18 in all.
    // A name without a dot is padded to 18. A directory fills 12 columns and then "<DIR> ". Other
    // names with dots are followed by six spaces.
    const layout_case cases[] = {
        {"README.TXT", false, "README  .TXT      "},
        {"AB.TXT", false, "AB      .TXT      "},
        {"x.c", false, "x       .c        "},
        {"Makefile", false, "Makefile          "},
        {"configure", false, "configure         "},
        {"subdir", true, "subdir      <DIR> "},
        {"notes.text", false, "notes.text      "},  // an extension past 3: as it is
        {"a.b.c", false, "a.b.c      "},            // two dots: as it is
        {"long_name_here.txt", false, "long_name_here.txt      "},
    };
    for (const layout_case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        if (c.directory)
            fs::create_directory(c.name);
        else
            put(c.name);
        put(".hidden");  // "*" never lists hidden entries
        // Resetting the screen and clearing it for each case makes the listing start on row 1.
        screen(0);
        clear_screen(0, 0, 0);  // the listing starts on the top row each time

        // No pattern lists everything visible, which leaves out .hidden.
        files_statement(nullptr, 0);

        EXPECT_EQ(take_error(), 0u);
        // Row 1 holds the current directory padded to 80 columns.
        EXPECT_EQ(row_text(1), root_ + std::string(80 - root_.size(), ' '));
        const std::string shown = c.shown;
        EXPECT_EQ(row_text(2), shown + std::string(80 - shown.size(), ' '));
        EXPECT_TRUE(std::regex_match(row_text(3), std::regex(" [0-9]+ Bytes free *")))
            << row_text(3);
        // The three rows are done and the cursor waits at the start of row 4.
        EXPECT_EQ(image_table.destination_image->cursor_row, 4);
        EXPECT_EQ(image_table.destination_image->cursor_col, 1);
    }
}

TEST_F(FileSystemStatements, FilesPutsFourEntriesOnAnEightyColumnLine) {
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT", "E.TXT"}) put(name);
    screen(0);
    // The 1 goes with a given pattern, and 0 with the null pattern in the layout test.
    files_statement(temp_of("*.TXT"), 1);
    EXPECT_EQ(take_error(), 0u);
    // 18 characters each: four fill 72 columns, the fifth needs a new line.
    std::set<std::string> listed;
    // The entries are gathered into a set, so their order is not checked.
    for (int32_t i = 0; i < 4; ++i) listed.insert(row_text(2, 1 + 18 * i, 18 * (i + 1)));
    listed.insert(row_text(3, 1, 18));
    EXPECT_EQ(listed, (std::set<std::string>{"A       .TXT      ", "B       .TXT      ",
                                             "C       .TXT      ", "D       .TXT      ",
                                             "E       .TXT      "}));
    EXPECT_EQ(row_text(2, 73, 80), std::string(8, ' '));
    // The entries take rows 2 and 3, which puts the free-bytes line on row 4.
    EXPECT_TRUE(std::regex_match(row_text(4), std::regex(" [0-9]+ Bytes free *")));
}

TEST_F(FileSystemStatements, FilesWithADirectoryListsInsideIt) {
    fs::create_directory("sub");
    put("sub/IN.DAT");
    put("OUT.DAT");
    screen(0);
    // A trailing "/" lists inside sub: only IN.DAT shows, and OUT.DAT next to sub does not.
    files_statement(temp_of("sub/"), 1);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(row_text(2, 1, 18), "IN      .DAT      ");
    EXPECT_EQ(row_text(2, 19, 36), std::string(18, ' '));
}

TEST_F(FileSystemStatements, FilesWithoutAMatchRaisesFileNotFound) {
    put("a.txt");
    screen(0);
    files_statement(temp_of("*.zip"), 1);
    EXPECT_EQ(take_error(), 53u);
    // Row 1 still shows the directory, written before the search finds nothing.
    EXPECT_EQ(row_text(1, 1, static_cast<int32_t>(root_.size())), root_);
}

// ---- Wildcards ------------------------------------------------------------------

TEST(Wildcards, MatchNamesByTheClassicRules) {
    struct match_case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // Matching is case-sensitive, and "*" and "?" skip names that start with a dot unless the
    // pattern starts with ".". "*.*" matches names without a dot, and "NAME.*" matches NAME
    // itself.
    const match_case cases[] = {
        {"*", "anything.at.all", true},
        {"*", ".profile", false},
        {".*", ".profile", true},
        {"*.txt", "a.txt", true},
        {"*.txt", "a.TXT", false},
        {"*.txt", "a.txt.bak", false},
        {"?", "a", true},
        {"?", "ab", false},
        {"?", "", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a*c", "ac", true},
        {"a*c", "abxbc", true},
        {"a*c", "abxbd", false},
        {"*.*", "Makefile", true},
        {"abc.*", "abc", true},
        {"abc.*", "abc.d", true},
        {"abc.*", "abcd", false},
        {"a?c.*", "axc", true},
        {"abc", "abc", true},
        {"abc", "abcd", false},
        {"**a", "a", true},
        {"*a*", "bab", true},
        {"x*", "x", true},
        // A "*" in the name is one more character for the pattern's "*".
        {"*", "*", true},
        {"*", "*abc", true},
        {"*c", "*abc", true},
        {"*b", "*abc", false},
        {"a*", "a*", true},
        {"a*c", "a*x*c", true},
        {"*x*", "**x**", true},
        {"?*", "*", true},
        {"*.txt", "*.txt", true},
        {"*.txt", "**.txt", true},
    };
    // Each mismatch prints its pattern and name.
    for (const match_case& c : cases)
        EXPECT_EQ(wildcard_match(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

}  // namespace
