// RANDOM and BINARY files: GET and PUT of variables at records and byte
// positions, strings with their length prefix, FIELD and the record buffer,
// SEEK, LOC and the short read at the end of a file.
#include <cmath>

#include "io/file_fixture.h"
#include "runtime/api/files.h"
#include "runtime/api/strings.h"

namespace {

// Adds nothing to FileFixture, so each test gets a fresh text state, no open numbers and its own
// scratch directory, and file names are taken relative to that directory.
class FileRecordsTest : public FileFixture {};

// Copies exactly n bytes from an object into a string so a variable's in-memory bytes can be
// compared with file bytes; zero bytes are kept because the length is passed, not found.
std::string bytes_of(const void* p, size_t n) { return {static_cast<const char*>(p), n}; }

// Record length 10 over a file whose byte i holds the value i, so every byte read shows the offset
// it came from.
TEST_F(FileRecordsTest, GetOfAShortVariableReadsItsRecordAndMovesToTheNext) {
    std::string content;
    for (int i = 0; i < 50; ++i) content += static_cast<char>(i);
    put_file("r.dat", content);
    open("r.dat", random, 1, 10);
    int32_t value = 0;
    file_get(1, 3, 1, &value, 4);
    // Record 3 starts at byte (3 - 1) * 10 = 20, and bytes 20 to 23 are assembled little-endian
    // into the int32.
    EXPECT_EQ(value, 20 | 21 << 8 | 22 << 16 | 23 << 24);
    // The zero-based byte position has passed the whole record, not just the 4 bytes read: 30
    // rather than 24, which is the start of record 4.
    EXPECT_EQ(file_at(file_index_of(1)).position, 30);
    EXPECT_EQ(file_seek_position(1), 4);
    EXPECT_EQ(file_loc(1), 4);
    // Without a record: the next one.
    file_get(1, 0, 0, &value, 4);
    // Record 4 starts at byte 30; only the low byte is checked.
    EXPECT_EQ(value & 0xFF, 30);
    EXPECT_EQ(file_at(file_index_of(1)).position, 40);
    EXPECT_EQ(take_error(), 0u);
}

// BINARY positions are one-based byte offsets. Each item goes right after the previous one, so the
// layout is i8 at 1, i16 at 2, i32 at 4, i64 at 8, single at 16, double at 20, extended at 28,
// "fixed" at 38 and "tail" at 43. The reads below use these same positions.
TEST_F(FileRecordsTest, BinaryGetAndPutMoveEveryVariableTypeAtExplicitPositions) {
    open("b.dat", binary, 1);
    const int8_t i8 = -5;
    const int16_t i16 = -12345;
    const int32_t i32 = 0x12345678;
    const int64_t i64 = -0x123456789ABCDEFLL;
    const float single = 1.5e-3F;
    const double dbl = -2.25e100;
    // Only 10 bytes of this long double are written and read back.
    const long double ext = 1.0L / 3;
    // The array holds six bytes with the terminator, but only five are put, so no zero byte
    // reaches the file.
    char fixed[6] = "fixed";
    int64_t at = 1;
    const struct {
        const void* p;
        int64_t size;
    } items[] = {{&i8, 1},     {&i16, 2}, {&i32, 4},  {&i64, 8},
                 {&single, 4}, {&dbl, 8}, {&ext, 10}, {fixed, 5}};
    std::string expected;
    for (const auto& item : items) {
        // The 1 after the position says that a position is given; the GET calls with 0, 0 further
        // down take the next one instead.
        file_put(1, at, 1, item.p, item.size);
        expected += bytes_of(item.p, static_cast<size_t>(item.size));
        at += item.size;
    }
    // In BINARY mode a string is written as its bare bytes, with no length prefix, which is why
    // only "tail" is added to the expected bytes.
    file_put_string(1, at, 1, temp_of("tail"));
    expected += "tail";
    file_close(1);
    // ASSERT rather than EXPECT, because every read below depends on this exact layout.
    ASSERT_EQ(file_bytes("b.dat"), expected);

    open("b.dat", binary, 1);
    int8_t r8;
    int16_t r16;
    int32_t r32;
    int64_t r64;
    float rs;
    double rd;
    // re starts at 0 so that any bytes of the variable beyond the 10 that GET fills hold a known
    // value.
    long double re = 0;
    file_get(1, 1, 1, &r8, 1);
    file_get(1, 2, 1, &r16, 2);
    file_get(1, 4, 1, &r32, 4);
    file_get(1, 8, 1, &r64, 8);
    file_get(1, 16, 1, &rs, 4);
    file_get(1, 20, 1, &rd, 8);
    file_get(1, 28, 1, &re, 10);
    EXPECT_EQ(r8, i8);
    EXPECT_EQ(r16, i16);
    EXPECT_EQ(r32, i32);
    EXPECT_EQ(r64, i64);
    EXPECT_EQ(rs, single);
    EXPECT_EQ(rd, dbl);
    EXPECT_EQ(re, ext);
    // A string variable takes as many bytes as it holds now.
    rt_string* s = variable_of("12345");
    // s holds 5 characters, so GET reads 5 bytes from position 38: "fixed".
    file_get_string(1, 38, 1, s);
    EXPECT_EQ(text_of(s), "fixed");
    rt_string* t = variable_of("....");
    // With no position given, the read continues at 43, right after the previous GET, and t's 4
    // characters take "tail".
    file_get_string(1, 0, 0, t);
    EXPECT_EQ(text_of(t), "tail");
    EXPECT_EQ(take_error(), 0u);
}

// The file has 14 bytes, so a 10-byte GET at position 11 finds only bytes 11 to 14. This short
// read raises no error.
TEST_F(FileRecordsTest, ShortReadAtTheEndZeroFillsAndSetsEndOfFile) {
    put_file("s.dat", "ABCDEFGHIJKLMN");
    open("s.dat", binary, 1);
    char buffer[10];
    // Filling the buffer with 'x' first makes the zero fill of the missing six bytes visible.
    std::memset(buffer, 'x', sizeof buffer);
    file_get(1, 11, 1, buffer, 10);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(bytes_of(buffer, 10), std::string("KLMN") + std::string(6, '\0'));
    EXPECT_EQ(file_eof(1), -1);
    EXPECT_EQ(last_read_count(), 4);
    // A full read clears the flag again.
    file_get(1, 1, 1, buffer, 2);
    // A full 2-byte read from position 1 resets EOF to 0.
    EXPECT_EQ(file_eof(1), 0);
}

// The record length of 50000 leaves room for a 40000-byte string together with its longer prefix.
TEST_F(FileRecordsTest, StringsInRecordsCarryTheirLengthPrefix) {
    open("p.dat", random, 1, 50000);
    file_put_string(1, 1, 1, temp_of("hello"));
    const std::string long_text(40000, 'L');
    file_put_string(1, 2, 1, temp_of(long_text));
    file_close(1);
    const std::string bytes = file_bytes("p.dat");
    // A short string gets a two-byte little-endian length (5, 0) before its text.
    EXPECT_EQ(bytes.substr(0, 7), std::string("\x05\x00hello", 7));
    // 40,000: low 15 bits 0x1C40 with bit 15 set, then 40,000 >> 15 = 1.
    EXPECT_EQ(bytes.substr(50000, 8), std::string("\x40\x9C\x01\x00\x00\x00\x00\x00", 8));
    // Record 2 is not padded out to 50000 bytes: the file ends right after the written text.
    EXPECT_EQ(bytes.size(), 50000u + 8 + 40000);

    // The records are read back in reverse order, which shows that each GET goes to its own
    // record.
    open("p.dat", random, 1, 50000);
    rt_string* s = variable_of("");
    // s is empty, yet 40000 characters arrive: in RANDOM mode the length comes from the prefix,
    // not from the variable, unlike the BINARY reads above.
    file_get_string(1, 2, 1, s);
    EXPECT_EQ(text_of(s), long_text);
    file_get_string(1, 1, 1, s);
    EXPECT_EQ(text_of(s), "hello");
    EXPECT_EQ(take_error(), 0u);
}

TEST_F(FileRecordsTest, StringsThatDoNotFitTheirRecordAreRefused) {
    open("f.dat", random, 1, 6);
    file_put_string(1, 1, 1, temp_of("12345"));  // 2 + 5 bytes > 6
    EXPECT_EQ(take_error(), 59u);
    // 2 + 4 = 6 fills the record exactly and is accepted.
    file_put_string(1, 1, 1, temp_of("1234"));
    EXPECT_EQ(take_error(), 0u);
    file_close(1);
    // A prefix that claims more than the record holds: error 59, the position
    // back at the record's start.
    put_file("bad.dat", std::string("\x09\x00"
                                    "abcd",
                                    6));
    // The prefix claims 9 bytes, but a record of 6 leaves only 4 after the two-byte prefix.
    open("bad.dat", random, 1, 6);
    rt_string* s = variable_of("keep");
    file_get_string(1, 1, 1, s);
    EXPECT_EQ(take_error(), 59u);
    // On this error the variable keeps its old text.
    EXPECT_EQ(text_of(s), "keep");
    // Position 0 is the zero-based start of record 1.
    EXPECT_EQ(file_at(file_index_of(1)).position, 0);
}

// Byte i holds '!' + i % 90, so each offset shows which record it came from. The record length is
// 25.
TEST_F(FileRecordsTest, FieldSharesTheRecordBufferWithStringVariables) {
    std::string content;
    for (int i = 0; i < 100; ++i) content += static_cast<char>('!' + i % 90);
    put_file("field.dat", content);
    open("field.dat", random, 1, 25);
    rt_string* a = variable_of("");
    rt_string* b = variable_of("");
    field_begin(1);
    field_add(a, 10);
    field_add(b, 20);
    EXPECT_EQ(take_error(), 50u);  // 10 + 20 > 25
    // Only the field that overflows stays unbound; a, added first, stays bound to bytes 0 to 9.
    EXPECT_EQ(b->field_link, nullptr);
    // a shows the record buffer, which has read nothing yet: ten zero bytes.
    EXPECT_EQ(text_of(a), std::string(10, '\0'));

    // GET of record 2 fills the buffer from bytes 25 to 49, so a shows bytes 25 to 34.
    field_get(1, 2, 1);
    EXPECT_EQ(text_of(a), content.substr(25, 10));

    // LSET writes into the buffer through a and pads with spaces to a's 10 bytes.
    string_lset(a, temp_of("xy"));
    EXPECT_EQ(text_of(a), "xy        ");
    // PUT of record 3 writes the whole buffer at bytes 50 to 74: a's 10 bytes, then 15 bytes still
    // left from record 2's GET, which are bytes 35 to 49.
    field_put(1, 3, 1);
    EXPECT_EQ(take_error(), 0u);
    file_close(1);
    const std::string after = file_bytes("field.dat");
    EXPECT_EQ(after.substr(50, 25), "xy        " + content.substr(35, 15));
    // Records 1 and 2 on disk are untouched by the PUT.
    EXPECT_EQ(after.substr(0, 50), content.substr(0, 50));

    // Closed: LSET changes only the variable and drops its binding, and a new
    // open of number 1 does not bring it back.
    open("field.dat", random, 1, 25);
    string_lset(a, temp_of("zz"));
    EXPECT_EQ(text_of(a), "zz        ");
    EXPECT_EQ(a->field_link, nullptr);
    // The new open's buffer has nothing bound to it, so it stays zero, and the PUT writes zeros
    // rather than "zz".
    field_put(1, 1, 1);
    file_close(1);
    EXPECT_EQ(file_bytes("field.dat").substr(0, 2), std::string(2, '\0'));
    EXPECT_EQ(take_error(), 0u);
}

// Record length 8. a first covers bytes 0 to 3 and b bytes 4 to 7, then a second FIELD rebinds b.
TEST_F(FileRecordsTest, RebindingAndFreeingFieldVariablesKeepsTheListRight) {
    open("g.dat", random, 1, 8);
    rt_string* a = variable_of("");
    rt_string* b = variable_of("");
    field_begin(1);
    field_add(a, 4);
    field_add(b, 4);
    // The new FIELD on number 1 moves only b; a keeps its binding to bytes 0 to 3, as the RSET
    // below shows.
    field_begin(1);
    field_add(b, 2);  // b now covers bytes 0-1
    string_rset(b, temp_of("Q"));
    // RSET right-aligns "Q" in b's two bytes, giving " Q", and a sees the same bytes because it
    // overlaps them.
    EXPECT_EQ(text_of(a).substr(0, 2), " Q");
    string_free(a);  // the file's list lets it go
    string_lset(b, temp_of("ok"));
    field_put(1, 1, 1);
    EXPECT_EQ(take_error(), 0u);
    file_close(1);
    // Bytes 2 to 7 were never written through any variable, so they are still zero.
    EXPECT_EQ(file_bytes("g.dat"), std::string("ok\0\0\0\0\0\0", 8));
}

// In RANDOM mode with length 16, SEEK 5 sets the byte position to (5 - 1) * 16 = 64, and both SEEK
// and LOC report 5. In BINARY mode, after SEEK 7, LOC reports one less: 6.
TEST_F(FileRecordsTest, SeekAndLocFollowRecordsAndBytes) {
    open("k.dat", random, 1, 16);
    file_seek(1, 5);
    EXPECT_EQ(file_at(file_index_of(1)).position, 64);
    EXPECT_EQ(file_seek_position(1), 5);
    EXPECT_EQ(file_loc(1), 5);
    // A second number opens the same file while #1 is still open.
    open("k.dat", binary, 2);
    file_seek(2, 7);
    EXPECT_EQ(file_seek_position(2), 7);
    EXPECT_EQ(file_loc(2), 6);
    EXPECT_EQ(take_error(), 0u);
}

}  // namespace
