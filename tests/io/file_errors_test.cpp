// What the file statements refuse and with which error, that a refusal leaves
// nothing open, locks between opens and between processes, FREEFILE, closing
// everything, and BSAVE and BLOAD.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "io/file_fixture.h"
#include "runtime/api/errors.h"
#include "runtime/api/files.h"
#include "runtime/api/memory.h"
#include "runtime/legacy/low_memory.h"

namespace {

class FileErrorsTest : public FileFixture {};

// One row per case: a label for SCOPED_TRACE, the statement as a closure, and the error number
// expected once it runs, with 0 where the statement must succeed.
struct refusal {
    const char* what;
    std::function<void()> statement;
    uint32_t error;
};

// Numbers 1 to 4 are opened FOR INPUT, OUTPUT, RANDOM with 8-byte records, and BINARY. The cases
// run in order against them. Each case's error is taken before the next, since a pending error
// would make the next statement do nothing.
TEST_F(FileErrorsTest, BadNumbersModesAndArgumentsRaiseTheirErrors) {
    put_file("data.txt", "1,2,3\r\n");
    open("data.txt", input, 1);
    open("out.txt", output, 2);
    open("rec.dat", random, 3, 8);
    open("bin.dat", binary, 4);
    ASSERT_EQ(take_error(), 0u);
    rt_string* v = variable_of("");
    int32_t x = 0;
    const refusal cases[] = {
        {"PRINT # to an unbound number", [] { file_print(9, temp_of("x"), 0); }, 52},
        {"PRINT # to number 0", [] { file_print(0, temp_of("x"), 0); }, 52},
        {"PRINT # to an INPUT file", [] { file_print(1, temp_of("x"), 0); }, 54},
        {"INPUT # from an OUTPUT file", [&] { file_input_string(2, v); }, 54},
        {"LINE INPUT # on a RANDOM file", [&] { file_line_input(3, v); }, 54},
        {"GET from an INPUT file", [&] { file_get(1, 1, 1, &x, 4); }, 54},
        {"GET at record 0", [&] { file_get(3, 0, 1, &x, 4); }, 63},
        {"GET at byte 0", [&] { file_get(4, 0, 1, &x, 4); }, 63},
        {"GET wider than the record",
         [&] {
             // Nine bytes cannot come from an 8-byte record, so this raises 59.
             char wide[9];
             file_get(3, 1, 1, wide, 9);
         },
         59},
        {"INPUT$ from an OUTPUT file", [] { input_chars(1, 2, 1); }, 62},
        {"INPUT$ of a negative count", [] { input_chars(-1, 1, 1); }, 52},
        {"OPEN an open number", [this] { open("other.txt", output, 1); }, 55},
        {"OPEN number 0", [this] { open("other.txt", output, 0); }, 52},
        {"OPEN with LEN 0", [this] { open("other.txt", random, 5, 0); }, 5},
        {"OPEN a missing file FOR INPUT", [this] { open("missing.txt", input, 5); }, 53},
        {"OPEN in a missing directory", [this] { open("no/such/dir.txt", output, 5); }, 76},
        {"OPEN a directory", [this] { open("", output, 5); }, 70},
        {"OPEN a name with a zero byte",
         [this] {
             // A zero byte inside the name raises 53, not a path error.
             file_open(temp_of(path("a") + std::string(1, '\0') + "b"), output, 0, 0, 5, -1);
         },
         53},
        {"OPEN with a mode letter that means nothing",
         [this] { file_open_old(temp_of("X"), 5, temp_of(path("x")), -1); }, 54},
        {"OPEN with an empty mode",
         [this] { file_open_old(temp_of(""), 5, temp_of(path("x")), -1); }, 54},
        {"OPEN a malformed COM option string",
         [] { file_open(temp_of("COM1:9600,Q,8,1"), random, 0, 0, 5, -1); }, 64},
        {"FIELD on a BINARY file", [] { field_begin(4); }, 54},
        {"FIELD on number 0", [] { field_begin(0); }, 52},
        {"FIELD wider than the record",
         [&] {
             // Adding a 9-byte field to an 8-byte record raises 50.
             field_begin(3);
             field_add(v, 9);
         },
         50},
        {"record GET of a number that is not bound", [] { field_get(8, 1, 0); }, 52},
        {"SEEK to record 0", [] { file_seek(3, 0); }, 63},
        {"SEEK to byte 0", [] { file_seek(4, 0); }, 63},
        {"LOCK from record 0", [] { file_lock(3, 0, 0, lock_start_given); }, 5},
        {"LOF of an unbound number", [] { file_lof(7); }, 52},
        {"EOF of an unbound number", [] { file_eof(7); }, 52},
        {"BSAVE offset out of range", [this] { bsave(temp_of(path("m.bin")), 65536, 1); }, 6},
        {"BSAVE length out of range", [this] { bsave(temp_of(path("m.bin")), 0, 65537); }, 6},
        {"BLOAD of a missing file", [this] { bload(temp_of(path("none.bin")), 0, 0); }, 53},
        {"BLOAD of a file without the mark",
         [this] {
             put_file("plain.bin", "ABCDEFGHIJ");
             bload(temp_of(path("plain.bin")), 0, 0);
         },
         54},
        {"DEF SEG out of range", [] { select_segment(65536, 1); }, 6},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.what);
        c.statement();
        EXPECT_EQ(take_error(), c.error);
    }
    // Every statement returns at once while an error is pending.
    raise_error(error_code::overflow);
    // Because overflow is still pending, the PRINT writes nothing and number 6 stays unbound. The
    // pending error is still 6 afterwards, and out.txt is left empty once it is closed.
    file_print(2, temp_of("never"), file_print_new_line);
    open("later.txt", output, 6);
    EXPECT_EQ(take_error(), 6u);
    EXPECT_EQ(file_index_of(6), -1);
    file_close_all();
    EXPECT_EQ(file_bytes("out.txt"), "");
}

// After each case, number 5 must be unbound. Cases that open it therefore close it again, or must
// be refused.
TEST_F(FileErrorsTest, TheLargestAndSmallestSizesOfEveryArgument) {
    put_file("data.txt", "1,2,3\r\n");
    open("data.txt", input, 1);
    open("rec.dat", random, 3, 8);
    put_file("bin.dat", "0123456789");
    open("bin.dat", binary, 4);
    ASSERT_EQ(take_error(), 0u);
    rt_string* v = variable_of("");
    int32_t x = 0;
    const refusal cases[] = {
        {"OPEN with LEN -2", [this] { open("o.dat", random, 5, -2); }, 5},
        {"OPEN with LEN 2^31", [this] { open("o.dat", random, 5, int64_t{1} << 31); }, 5},
        {"OPEN with the largest LEN", [this] { open("o.dat", random, 5, INT64_MAX); }, 5},
        {"OPEN with LEN 1",
         [this] {
             // LEN 1 is the smallest record length accepted; -2, 2^31 and INT64_MAX all raise 5.
             open("o.dat", random, 5, 1);
             file_close(5);
         },
         0},
        {"OPEN number 32767",
         [this] {
             // 32767 is the largest file number accepted; 32768 raises 52.
             open("o.dat", output, 32767);
             file_close(32767);
         },
         0},
        {"OPEN number 32768", [this] { open("o.dat", output, 32768); }, 52},
        {"OPEN the largest number", [this] { open("o.dat", output, INT32_MAX); }, 52},
        {"OPEN the smallest number", [this] { open("o.dat", output, INT32_MIN); }, 52},
        {"PRINT # to the largest number", [] { file_print(INT32_MAX, temp_of("x"), 0); }, 52},
        {"INPUT$ of the largest count from a text file", [] { input_chars(INT32_MAX, 1, 1); }, 62},
        {"INPUT$ of the largest count from a BINARY file",
         [] { EXPECT_EQ(input_chars(INT32_MAX, 4, 1)->length, 10); }, 0},
        {"GET at the largest record", [&] { file_get(3, INT64_MAX, 1, &x, 4); }, 63},
        {"GET at the largest byte", [&] { file_get(4, INT64_MAX, 1, &x, 4); }, 0},
        {"PUT at the largest byte", [&] { file_put(4, INT64_MAX, 1, &x, 4); }, 61},
        {"PUT at the largest record", [&] { file_put(3, INT64_MAX, 1, &x, 4); }, 63},
        {"SEEK to the largest record", [] { file_seek(3, INT64_MAX); }, 63},
        {"SEEK to the largest byte",
         [] {
             // The position is kept exactly as given, even at the largest byte.
             file_seek(4, INT64_MAX);
             EXPECT_EQ(file_seek_position(4), INT64_MAX);
         },
         0},
        {"LOCK to the largest byte",
         [] {
             file_lock(4, 1, INT64_MAX, lock_start_given | lock_end_given);
             file_unlock(4, 1, INT64_MAX, lock_start_given | lock_end_given);
         },
         0},
        {"LOCK from the largest byte", [] { file_lock(4, INT64_MAX, 0, lock_start_given); }, 0},
        {"a range through the very last byte",
         [] {
             // Ranges run up to and including INT64_MAX, both as the lock's end and as its start.
             const int32_t index = file_index_of(4);
             EXPECT_EQ(lock_file_range(index, 0, INT64_MAX), file_ok);
             EXPECT_EQ(unlock_file_range(index, 0, INT64_MAX), file_ok);
             EXPECT_EQ(lock_file_range(index, INT64_MAX, INT64_MAX), file_ok);
         },
         0},
        {"LOCK from the largest record", [] { file_lock(3, INT64_MAX, 0, lock_start_given); }, 5},
        {"FIELD of the largest width",
         [&] {
             field_begin(3);
             field_add(v, INT64_MAX);
         },
         50},
        {"FIELD of the smallest width",
         [&] {
             field_begin(3);
             field_add(v, INT64_MIN);
         },
         5},
        {"LINE INPUT # at the largest position",
         [&] {
             // This seek leaves file 1 at INT64_MAX. The next three cases rely on that, so they
             // must stay in this order.
             file_seek(1, INT64_MAX);
             file_line_input(1, v);
         },
         62},
        {"INPUT # at the largest position", [&] { file_input_string(1, v); }, 62},
        {"INPUT$ at the largest position", [] { input_chars(1, 1, 1); }, 62},
        {"EOF at the largest position", [] { EXPECT_EQ(file_eof(1), -1); }, 0},
        {"BINARY LINE INPUT # at the largest position",
         [&] {
             file_seek(4, INT64_MAX);
             file_line_input(4, v);
         },
         62},
        {"a byte read at the largest position",
         [&] {
             // A byte read at this position leaves the position where it was.
             file_seek(4, INT64_MAX);
             file_get(4, 0, 0, &x, 1);
             EXPECT_EQ(file_seek_position(4), INT64_MAX);
         },
         0},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.what);
        c.statement();
        EXPECT_EQ(take_error(), c.error);
        EXPECT_EQ(file_index_of(5), -1);
    }
    file_close_all();
    EXPECT_EQ(take_error(), 0u);
}

// A forked child caps its address space at 1 GiB (1 << 30). A record of INT32_MAX bytes cannot be
// allocated, so OPEN must raise 7 and leave number 1 free. A 128-byte record must then still open.
// _exit returns the verdict without running the parent's exit handlers.
TEST_F(FileErrorsTest, ARecordLengthTheMemoryCannotHoldIsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's own reservations need more address space than the limit";
#else
    // A child process with little address space asks for the largest record.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = rlim_t{1} << 30;
        setrlimit(RLIMIT_AS, &limit);
        open("huge.dat", random, 1, INT32_MAX);
        const bool refused = take_error() == 7 && file_index_of(1) == -1;
        open("small.dat", random, 1, 128);
        const bool usable = take_error() == 0 && file_index_of(1) >= 0;
        _exit(refused && usable ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
#endif
}

// The probe checks that the file opens but that its first byte cannot be read; otherwise the test
// is skipped. The refused OPEN must raise 75, leave number 1 free, and close its descriptor, and
// the number must still be usable.
TEST_F(FileErrorsTest, AnOpenWhoseFirstByteCannotBeReadLeavesTheNumberFree) {
    // The loopback device's speed has a size but refuses every read.
    const char* unreadable = "/sys/class/net/lo/speed";
    char byte;
    const int probe = ::open(unreadable, O_RDONLY);
    const bool refuses = probe >= 0 && ::pread(probe, &byte, 1, 0) < 0;
    if (probe >= 0) ::close(probe);
    if (!refuses) GTEST_SKIP() << unreadable << " is not there or can be read";
    const int before = open_descriptors();
    file_open(temp_of(unreadable), input, 0, 0, 1, -1);
    EXPECT_EQ(take_error(), 75u);
    EXPECT_EQ(file_index_of(1), -1);
    EXPECT_EQ(open_descriptors(), before);
    open("fine.txt", output, 1);
    EXPECT_EQ(take_error(), 0u);
    file_close(1);
}

// Number 1 holds busy.txt with lock clause 2, so opening it again is refused. Over 1000 rounds of
// five refusals, a single descriptor kept per refusal would show as 5000 more open. The good open
// and close in each round shows that number 2 is still usable.
TEST_F(FileErrorsTest, RefusedOpensLeakNoDescriptors) {
    put_file("busy.txt", "x");
    open("busy.txt", random, 1, -1, 0, 2);  // LOCK READ WRITE
    ASSERT_EQ(take_error(), 0u);
    const int before = open_descriptors();
    const std::function<void()> refused[] = {
        [this] { open("missing.txt", input, 2); },
        [this] { open("no/dir/x.txt", output, 2); },
        [this] { open("busy.txt", random, 2); },  // held by #1
        [this] { open("", output, 2); },
        [] { file_open(temp_of("COM1:9600,N,8,9"), random, 0, 0, 2, -1); },
    };
    for (int i = 0; i < 1000; ++i) {
        for (const auto& statement : refused) {
            statement();
            ASSERT_NE(take_error(), 0u);
            ASSERT_EQ(file_index_of(2), -1);
        }
        open("fine.txt", output, 2);
        file_close(2);
    }
    EXPECT_EQ(open_descriptors(), before);
}

// FREEFILE gives the smallest unbound number from 1. With 1, 2 and 4 bound it gives 3; once 3 is
// bound it gives 5; closing 2 brings it back to 2.
TEST_F(FileErrorsTest, FreeFileFindsTheSmallestFreeNumber) {
    open("a", output, 1);
    open("b", output, 2);
    open("c", output, 4);
    EXPECT_EQ(free_file(), 3);
    open("d", output, 3);
    EXPECT_EQ(free_file(), 5);
    file_close(2);
    EXPECT_EQ(free_file(), 2);
    file_close(9);  // unbound: nothing happens
    EXPECT_EQ(take_error(), 0u);
    file_close_all();
    EXPECT_EQ(free_file(), 1);
}

// Lock ranges include both ends. Number 1 locks 10–20, so number 2's byte 20 overlaps and raises
// 70, while 21–30 does not. After the unlock, byte 20 is free.
TEST_F(FileErrorsTest, TwoOpensOfOneFileSeeEachOthersLocks) {
    put_file("shared.dat", std::string(100, 'x'));
    open("shared.dat", binary, 1);
    open("shared.dat", binary, 2);
    file_lock(1, 10, 20, lock_start_given | lock_end_given);
    EXPECT_EQ(take_error(), 0u);
    file_lock(2, 20, 0, lock_start_given);  // byte 20 alone
    EXPECT_EQ(take_error(), 70u);
    file_lock(2, 21, 30, lock_start_given | lock_end_given);
    EXPECT_EQ(take_error(), 0u);
    file_unlock(1, 10, 20, lock_start_given | lock_end_given);
    file_lock(2, 20, 0, lock_start_given);
    EXPECT_EQ(take_error(), 0u);

    // OPEN's lock clause keeps other opens out.
    put_file("own.dat", "y");
    open("own.dat", binary, 3, -1, 0, 2);  // LOCK READ WRITE
    open("own.dat", binary, 4);
    EXPECT_EQ(take_error(), 70u);
    file_close(3);
    open("own.dat", binary, 4);
    EXPECT_EQ(take_error(), 0u);
}

// A child process holds locks while the test tries them.
TEST_F(FileErrorsTest, LocksHeldByAnotherProcessRaisePermissionDenied) {
    put_file("other.dat", std::string(64, 'x'));
    put_file("whole.dat", "z");
    // A pipe handshake orders the two processes. The child writes 'y' on ready only once it holds
    // bytes 1–8 and whole.dat's lock clause. It then blocks reading done, so its locks stay held
    // while the parent tries its own.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    if (child == 0) {
        open("other.dat", binary, 1);
        file_lock(1, 1, 8, lock_start_given | lock_end_given);
        open("whole.dat", binary, 2, -1, 0, 2);
        const char status = take_error() == 0 ? 'y' : 'n';
        (void)!write(ready[1], &status, 1);
        char c;
        (void)!read(done[0], &c, 1);
        _exit(0);
    }
    char status = 0;
    ASSERT_EQ(read(ready[0], &status, 1), 1);
    ASSERT_EQ(status, 'y');
    open("other.dat", binary, 1);
    // 8–9 overlaps the child's byte 8 and raises 70; 9–16 does not overlap.
    file_lock(1, 8, 9, lock_start_given | lock_end_given);
    EXPECT_EQ(take_error(), 70u);
    file_lock(1, 9, 16, lock_start_given | lock_end_given);
    EXPECT_EQ(take_error(), 0u);
    open("whole.dat", input, 2);
    EXPECT_EQ(take_error(), 70u);
    (void)!write(done[1], "x", 1);
    int exit_status = 0;
    // Waiting for the child to exit guarantees its locks are gone before the last OPEN.
    waitpid(child, &exit_status, 0);
    // The child's locks ended with it.
    open("whole.dat", input, 2);
    EXPECT_EQ(take_error(), 0u);
}

// With mode 0444 the file cannot be opened for writing, yet the RANDOM open succeeds for reading.
// Record 2 of 2-byte records is "CD", and a PUT raises 75.
TEST_F(FileErrorsTest, RandomFileInAReadOnlyPlaceFallsBackToReading) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    put_file("ro.dat", "ABCD");
    chmod(path("ro.dat").c_str(), 0444);
    open("ro.dat", random, 1, 2);
    ASSERT_EQ(take_error(), 0u);
    char buffer[2];
    file_get(1, 2, 1, buffer, 2);
    EXPECT_EQ(std::string(buffer, 2), "CD");
    file_put(1, 1, 1, buffer, 2);
    EXPECT_EQ(take_error(), 75u);
}

TEST_F(FileErrorsTest, BsaveAndBloadMoveTheCurrentSegment) {
    // Segment 0x2000 starts at linear 0x20000 (segment times 16), so offset 0x10 is 0x20010.
    select_segment(0x2000, 1);
    for (int i = 0; i < 16; ++i) low_memory[0x20000 + 0x10 + i] = static_cast<uint8_t>(0xA0 + i);
    bsave(temp_of(path("m.bin")), 0x10, 16);
    EXPECT_EQ(take_error(), 0u);
    // The header is the 0xFD mark, then segment 0x2000, offset 0x0010 and length 16, each as two
    // bytes, low byte first. The 16 saved bytes follow.
    std::string expected("\xFD\x00\x20\x10\x00\x10\x00", 7);
    for (int i = 0; i < 16; ++i) expected += static_cast<char>(0xA0 + i);
    EXPECT_EQ(file_bytes("m.bin"), expected);

    // Loaded at its own segment and offset, or at a given offset.
    std::memset(low_memory + 0x20000, 0, 64);
    // With a flag of 0, the header's own segment and offset are used. With a flag of 1, offset 4
    // in the current segment 0x3000 is used, so the 16 bytes fill 0x30004 to 0x30013.
    bload(temp_of(path("m.bin")), 0, 0);
    EXPECT_EQ(low_memory[0x20010], 0xA0);
    select_segment(0x3000, 1);
    bload(temp_of(path("m.bin")), 4, 1);
    EXPECT_EQ(low_memory[0x30004], 0xA0);
    EXPECT_EQ(low_memory[0x30013], 0xAF);
    EXPECT_EQ(take_error(), 0u);

    // 65,536 bytes: the header's length is 0, and BLOAD takes them all.
    for (size_t i = 0; i < 65536; ++i) low_memory[0x30000 + i] = static_cast<uint8_t>(i * 7);
    // 65,536 does not fit in the 16-bit length field, so the header stores 0, and the file holds 7
    // + 65,536 bytes.
    bsave(temp_of(path("full.bin")), 0, 65536);
    EXPECT_EQ(file_bytes("full.bin").substr(0, 7), std::string("\xFD\x00\x30\x00\x00\x00\x00", 7));
    EXPECT_EQ(file_bytes("full.bin").size(), 7u + 65536);
    std::memset(low_memory + 0x30000, 0, 65536);
    bload(temp_of(path("full.bin")), 0, 0);
    EXPECT_EQ(low_memory[0x30000 + 65535], static_cast<uint8_t>(65535 * 7));
    EXPECT_EQ(take_error(), 0u);

    // Fewer bytes than the header promises.
    put_file("short.bin", std::string("\xFD\x00\x30\x00\x00\x08\x00"
                                      "abc",
                                      10));
    bload(temp_of(path("short.bin")), 0, 0);
    EXPECT_EQ(take_error(), 54u);
    // Selecting segment 0 with flag 0 restores the default segment 0x50, so later tests do not
    // inherit 0x3000.
    select_segment(0, 0);
    EXPECT_EQ(current_segment, 0x50);
}

TEST_F(FileErrorsTest, BsaveAtTheTopOfMemoryStaysInside) {
    // Segment 0xFFFF plus offset 0xFFFF is linear 0xFFFF0 + 0xFFFF = 0x10FFEF. The save still
    // writes all 65,536 bytes, and the load raises nothing.
    select_segment(-1, 1);                       // segment 0xFFFF
    bsave(temp_of(path("top.bin")), -1, 65536);  // offset 0xFFFF
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(file_bytes("top.bin").size(), 7u + 65536);
    bload(temp_of(path("top.bin")), 0, 0);
    EXPECT_EQ(take_error(), 0u);
    select_segment(0, 0);
}

}  // namespace

namespace {

// The screen pages show through their windows in the emulated memory.
class ScreenMemoryFilesTest : public FileFixture {};

TEST_F(ScreenMemoryFilesTest, TextPagesSaveAndLoadThroughB800) {
    // Each text cell is a character byte followed by attribute 0x07, so "Hi" and the blank after
    // it are the first six bytes.
    print("Hi");
    select_segment(0xB800, 1);
    // 4000 is 0x0FA0, so the header's length bytes are A0 0F.
    bsave(temp_of(path("text.bsv")), 0, 4000);
    ASSERT_EQ(take_error(), 0u);
    const std::string saved = file_bytes("text.bsv");
    ASSERT_EQ(saved.size(), 7u + 4000);
    EXPECT_EQ(saved.substr(0, 7), std::string("\xFD\x00\xB8\x00\x00\xA0\x0F", 7));
    EXPECT_EQ(saved.substr(7, 6), std::string("H\x07i\x07 \x07", 6));

    // Loaded into page 1 (at B800:1000, the next 4 KiB), page 0 stays.
    bload(temp_of(path("text.bsv")), 0x1000, 1);
    ASSERT_EQ(take_error(), 0u);
    // Character bytes sit at even offsets of the page, so 'i' is at index 2. char_at still reading
    // 'H' shows that page 0 is unchanged.
    const image_record& page1 = *image_at(image_table.page_table.at(1));
    EXPECT_EQ(page1.pixels[0], 'H');
    EXPECT_EQ(page1.pixels[2], 'i');
    EXPECT_EQ(char_at(1, 1), 'H');
    select_segment(0, 0);
}

TEST_F(ScreenMemoryFilesTest, TheByteAPixelScreenSavesAndLoadsThroughA000) {
    // The screen holds one byte per pixel. Pixel (319, 199) is byte 199 × 320 + 319 = 63999, the
    // last of 64,000.
    image_record& r = screen(13);
    byte_at(r, 0, 0) = 4;
    byte_at(r, 319, 199) = 9;
    select_segment(0xA000, 1);
    bsave(temp_of(path("pic.bsv")), 0, 64000);
    ASSERT_EQ(take_error(), 0u);
    const std::string saved = file_bytes("pic.bsv");
    ASSERT_EQ(saved.size(), 7u + 64000);
    EXPECT_EQ(saved[7], 4);
    EXPECT_EQ(saved[7 + 63999], 9);

    // Zeroing the page first means the two pixels can only come back through BLOAD.
    std::memset(r.pixels, 0, 64000);
    bload(temp_of(path("pic.bsv")), 0, 0);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(byte_at(r, 0, 0), 4);
    EXPECT_EQ(byte_at(r, 319, 199), 9);
    // Past the 64,000 bytes of the page the window holds nothing.
    bsave(temp_of(path("tail.bsv")), 64000, 100);
    EXPECT_EQ(file_bytes("tail.bsv").substr(7), std::string(100, '\0'));
    select_segment(0, 0);
}

}  // namespace
