// String stores and assignment: temporaries, stealing, growth in place,
// compaction of both heaps and their lists, and the out-of-memory errors.
#include "runtime/core/strings/string_store.h"
#include "runtime/api/strings.h"
#include "support/string_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/strings/string_internal.h"
#include "runtime/legacy/low_memory.h"
#include "runtime/platform/message_box.h"
#include "support/string_text.h"

using namespace basic_runtime;

namespace {

using namespace strings_internal;

rt_string* low_temp_of(std::string_view text) {
    rt_string* s = string_new_low(static_cast<int32_t>(text.size()), 1);
    std::memcpy(s->characters, text.data(), text.size());
    return s;
}

rt_string* external_of(std::string_view text) {
    return string_from_bytes(text.data(), static_cast<int32_t>(text.size()));
}

// A permanent main-heap string made directly, right after the previous one.
rt_string* permanent_of(std::string_view text) {
    rt_string* s = string_new(static_cast<int32_t>(text.size()), 0);
    std::memcpy(s->characters, text.data(), text.size());
    return s;
}

int32_t segment_offset(const uint8_t* p) {
    return static_cast<int32_t>(p - default_data_segment());
}

// The {length, offset} words a low descriptor holds.
std::pair<int32_t, int32_t> low_words(const rt_string* s) {
    const std::size_t at = default_data_segment_offset + s->low_descriptor_offset;
    return {low_memory_word(at), low_memory_word(at + 2)};
}

class StringStore : public StringFixture {};

// The empty string takes no bytes, so both start-up strings have their characters at offset 256,
// and each descriptor records its own length with that offset.
TEST_F(StringStore, StartUpStringsSitAtTheBottomOfTheLowArea) {
    EXPECT_EQ(shared_empty_string->length, 0);
    EXPECT_EQ(text_of(space_string), " ");
    for (const rt_string* s : {shared_empty_string, space_string}) {
        EXPECT_EQ(s->in_low_area, 1);
        EXPECT_EQ(s->temporary, 0);
        EXPECT_EQ(segment_offset(s->characters), 256);
        EXPECT_EQ(low_words(s), std::make_pair(s->length, 256));
    }
    EXPECT_EQ(space_string->low_descriptor_offset, 65528 - 8) << "two descriptors below the top";
    // The eight bytes above the two start-up descriptors stay zero.
    for (int i = 65528; i < 65536; ++i) EXPECT_EQ(default_data_segment()[i], 0) << i;
}

TEST_F(StringStore, TemporariesArePoppedInCreationOrderAndReleasedToTheMark) {
    rt_string* keep = variable_of("kept");
    const int32_t mark = temp_mark();
    // Each of a, b and c takes one temporary slot, including the outside bytes wrapped by
    // external_of, which is why the mark rises by three.
    temp_of("a");
    rt_string* b = external_of("b");
    rt_string* c = low_temp_of("c");
    EXPECT_EQ(temp_mark(), mark + 3);

    string_free(b);  // a hole below the top: the count stays
    EXPECT_EQ(temp_mark(), mark + 3);
    string_free(c);  // the top and the hole below it go
    // Popping c also drops the slot b left empty, so only a remains above the mark.
    EXPECT_EQ(temp_mark(), mark + 1);

    temp_of("d");
    EXPECT_EQ(release_temporaries(mark, -1), -1) << "the value passes through";
    EXPECT_EQ(temp_mark(), mark);
    EXPECT_EQ(text_of(keep), "kept");
}

TEST_F(StringStore, ReleaseNeverGoesBelowTheSentinel) {
    rt_string* t = temp_of("x");
    // The first temporary gets index 1, and releasing to 0 still leaves the mark at 1, so the next
    // temporary takes index 1 again.
    EXPECT_EQ(t->temp_index, 1);
    release_temporaries(0, 0);
    EXPECT_EQ(temp_mark(), 1);
    EXPECT_EQ(temp_of("y")->temp_index, 1);
}

TEST_F(StringStore, MakeTempRegistersOnce) {
    rt_string* s = variable_of("v");
    const int32_t mark = temp_mark();
    // The second call finds the string already temporary and adds no slot, so the mark rises by
    // one only.
    string_make_temp(s);
    string_make_temp(s);
    EXPECT_EQ(s->temporary, 1);
    EXPECT_EQ(temp_mark(), mark + 1);
    release_temporaries(mark, 0);
    EXPECT_EQ(temp_mark(), mark);
}

TEST_F(StringStore, AssigningATemporaryTakesOverItsCharacters) {
    for (const bool low : {false, true}) {
        // In the low case a bare low string of length 3 serves as the variable. The main case uses
        // a named variable holding "old".
        rt_string* v = low ? string_new_low(3, 0) : variable_of("old");
        const int32_t old_slot = v->list_index;
        const int32_t mark = temp_mark();
        const std::string text(40, 'q');
        rt_string* t = low ? low_temp_of(text) : temp_of(text);
        // Kept to prove that the variable ends up owning exactly these bytes rather than a copy.
        uint8_t* characters = t->characters;

        EXPECT_EQ(string_assign(v, t), v);
        EXPECT_EQ(v->characters, characters) << "no bytes copied";
        EXPECT_EQ(text_of(v), text);
        EXPECT_EQ(v->temporary, 0);
        EXPECT_EQ(temp_mark(), mark) << "the temporary is gone";
        const string_list& list = low ? low_list : main_list;
        // The variable's old characters were listed in old_slot. After the steal, that slot holds
        // the dead marker, and the variable is listed under its new index.
        EXPECT_EQ(list.slots[old_slot], dead_slot()) << "the old characters are dead";
        EXPECT_EQ(list.slots[v->list_index], v);
        // A low variable's descriptor must be rewritten to the stolen length 40 and the stolen
        // characters' offset.
        if (low) { EXPECT_EQ(low_words(v), std::make_pair(40, segment_offset(characters))); }
    }
}

TEST_F(StringStore, AssigningAPermanentStringCopiesIt) {
    rt_string* v = variable_of("value");
    // The concatenation hands back the variable itself, not a temporary, so string_assign has to
    // copy rather than steal.
    rt_string* same = string_concat(v, temp_of(""));
    ASSERT_EQ(same, v) << "concatenating an empty string returns the variable";
    rt_string* w = string_assign(string_new(0, 0), same);
    EXPECT_NE(w->characters, v->characters);
    EXPECT_EQ(text_of(w), "value");
    EXPECT_EQ(text_of(v), "value");
    EXPECT_EQ(v->temporary, 0);
}

TEST_F(StringStore, TemporariesFromAnotherStoreAreCopiedAndFreed) {
    rt_string* low = string_new_low(0, 0);
    rt_string* main = string_new(0, 0);
    const int32_t mark = temp_mark();
    // A temporary cannot be stolen by a variable in the other store. Both sources are copied, and
    // the unchanged mark shows both were freed.
    string_assign(low, temp_of("to low"));
    string_assign(main, low_temp_of("to main"));
    EXPECT_EQ(text_of(low), "to low");
    EXPECT_EQ(low->in_low_area, 1);
    // "to low" is 6 bytes, so the descriptor holds length 6 at the new characters.
    EXPECT_EQ(low_words(low), std::make_pair(6, segment_offset(low->characters)));
    EXPECT_EQ(text_of(main), "to main");
    EXPECT_EQ(main->in_low_area, 0);
    EXPECT_EQ(temp_mark(), mark);
}

TEST_F(StringStore, GrowthStaysInPlaceWhileTheRoomAfterTheStringIsFree) {
    const struct {
        bool neighbour;  // a live string made right after the variable
        int32_t new_length;
        bool in_place;
    } cases[] = {
        {false, 5000, true},   // last string: room up to the heap's end
        {true, 5 + 32, true},  // within the spare bytes
        {true, 5 + 33, false},
    };
    for (const auto& c : cases) {
        // Resetting both stores makes v the first string of an empty heap. Without a neighbour it
        // is also the last string, free to grow up to the heap's end.
        init_string_storage();
        init_low_string_area();
        rt_string* v = permanent_of("abcde");
        rt_string* next = c.neighbour ? permanent_of("next") : nullptr;
        uint8_t* before = v->characters;
        const std::string text(c.new_length, 'g');
        string_assign(v, external_of(text));
        // With a neighbour, the cases show 32 spare bytes after v's 5: a length of 37 grows in
        // place, while 38 moves the characters.
        EXPECT_EQ(v->characters == before, c.in_place) << c.new_length;
        EXPECT_EQ(text_of(v), text);
        if (next) { EXPECT_EQ(text_of(next), "next"); }
    }
}

TEST_F(StringStore, GrowthMayUseTheRoomOfDeadStringsBehind) {
    // Three strings in a row. Freeing the middle one gives v the 100 dead bytes behind it as well
    // as its spare room, enough for 120 in place.
    rt_string* v = permanent_of("v");
    rt_string* dead = permanent_of(std::string(100, 'd'));
    rt_string* next = permanent_of("next");
    uint8_t* before = v->characters;
    string_free(dead);
    string_assign(v, external_of(std::string(120, 'x')));
    EXPECT_EQ(v->characters, before);
    // The growth must not touch the string beyond the dead one.
    EXPECT_EQ(text_of(next), "next");
}

TEST_F(StringStore, ShrinkingCopiesInPlace) {
    rt_string* v = variable_of("longer text");
    uint8_t* before = v->characters;
    // The shorter source fits in the existing room, so its bytes are written over the old ones.
    string_assign(v, external_of("short"));
    EXPECT_EQ(v->characters, before);
    EXPECT_EQ(text_of(v), "short");
}

TEST_F(StringStore, FixedLengthAssignmentPadsWithSpacesOrCuts) {
    const struct {
        const char* source;
        const char* stored;
    } cases[] = {{"abc", "abc  "}, {"abcdefg", "abcde"}, {"", "     "}, {"vwxyz", "vwxyz"}};
    // Seven marker bytes plus the terminator. Only five are wrapped, so the two trailing '#' show
    // that nothing is written past the fixed length.
    char storage[8] = "#######";
    // The length stays 5 whatever the source: short sources are padded and long ones cut.
    rt_string* f = string_wrap_fixed(storage, 5, 0);
    for (const auto& c : cases) {
        const int32_t mark = temp_mark();
        string_assign(f, temp_of(c.source));
        EXPECT_EQ(std::string(storage, 7), std::string(c.stored) + "##") << c.source;
        EXPECT_EQ(f->length, 5);
        EXPECT_EQ(temp_mark(), mark) << "the temporary source is freed";
    }
}

TEST_F(StringStore, FixedStringsInsideTheDataSegmentGetALowDescriptor) {
    // A pointer 0x1000 bytes into the data segment counts as inside, so its descriptor holds
    // length 6 and offset 0x1000.
    uint8_t* inside = default_data_segment() + 0x1000;
    rt_string* f = string_wrap_fixed(inside, 6, 0);
    ASSERT_NE(f->low_descriptor, nullptr);
    EXPECT_EQ(low_words(f), std::make_pair(6, 0x1000));

    char outside[6];
    EXPECT_EQ(string_wrap_fixed(outside, 6, 0)->low_descriptor, nullptr);
    EXPECT_EQ(string_wrap_fixed(inside, 6, 1)->low_descriptor, nullptr) << "temporary";
    EXPECT_EQ(string_wrap_fixed(default_data_segment(), 6, 0)->low_descriptor, nullptr)
        << "offset 0 is not inside";
}

TEST_F(StringStore, SwapExchangesContentsAcrossStores) {
    rt_string* a = variable_of("first");
    rt_string* b = string_assign(string_new_low(0, 0), external_of("the second"));
    string_swap(a, b);
    EXPECT_EQ(text_of(a), "the second");
    EXPECT_EQ(text_of(b), "first");
    // After the swap, b holds "first", so its low descriptor must say length 5 at b's new
    // characters.
    EXPECT_EQ(low_words(b), std::make_pair(5, segment_offset(b->characters)));
}

TEST_F(StringStore, FreeingTheLastStringsGivesTheirRoomBack) {
    rt_string* a = permanent_of("aaaa");
    // Recorded so the test can see the heap shrink back to exactly this once both b and c are
    // gone.
    const int64_t used_after_a = main_heap.used;
    rt_string* b = permanent_of("bbbbbbbb");
    rt_string* c = permanent_of("cc");
    string_free(b);
    EXPECT_GT(main_heap.used, used_after_a) << "c still lies beyond b";
    string_free(c);
    EXPECT_EQ(main_heap.used, used_after_a);
    // The next new string starts where b did, so the freed room at the end is handed out again.
    EXPECT_EQ(string_new(0, 0)->characters, main_heap.start + used_after_a);
    EXPECT_EQ(text_of(a), "aaaa");
}

TEST_F(StringStore, MainHeapCompactionClosesGapsLargerThan32BytesAndGrows) {
    // Worked layout: a's 10 bytes plus 32 spare put b at 42. Then b's 4 plus 32 put c at 78, and
    // c's 20 plus 32 put d at 130.
    rt_string* a = permanent_of("0123456789");  // at 0
    rt_string* b = permanent_of("bbbb");        // at 42: its 32-byte gap stays
    rt_string* c = permanent_of(std::string(20, 'c'));
    rt_string* d = permanent_of("dddd");  // at 130, after the dead c
    string_free(c);
    uint8_t* old_start = main_heap.start;

    // A temporary near 1 MiB. Closing gaps cannot make that much room, so the heap is also
    // reallocated and its start moves.
    string_new(1048576 - 100, 1);  // does not fit: compaction, then growth

    EXPECT_NE(main_heap.start, old_start);
    // Expected size: twice 1048576, plus the request and its 32 spare bytes.
    EXPECT_EQ(main_heap.size, 2 * 1048576 + (1048576 - 100) + 32);
    const struct {
        rt_string* s;
        int64_t offset;
        const char* text;
    } expected[] = {{a, 0, "0123456789"}, {b, 42, "bbbb"}, {d, 46, "dddd"}};
    for (const auto& e : expected) {
        EXPECT_EQ(e.s->characters - main_heap.start, e.offset) << e.text;
        EXPECT_EQ(text_of(e.s), e.text);
    }
}

TEST_F(StringStore, TheLowAreaStartsAgainAtOffset256AfterACompaction) {
    // The bytes below offset 256 get a marker that the low-area compaction must leave alone.
    std::memset(default_data_segment(), 0xA5, 256);
    // The space string occupies offset 256, so gone starts at 257 and kept at 257 + 300 = 557.
    rt_string* gone = string_assign(string_new_low(0, 0), external_of(std::string(300, 'g')));
    rt_string* kept = string_assign(string_new_low(0, 0), external_of("kept"));
    string_free(gone);
    // Freeing the space string as well leaves kept as the only live string at the bottom.
    string_free(space_string);
    ASSERT_EQ(segment_offset(kept->characters), 257 + 300);

    // Fill what is left so that the next string needs the dead room.
    const int32_t room = low_area.top - low_area.used;
    // A live temporary filler leaves about 100 bytes, fewer than fresh's 200, so making fresh
    // forces a compaction.
    string_new_low(room - 100, 1);
    rt_string* fresh = string_new_low(200, 0);

    // kept slides down to 256. fresh lands after kept's 4 bytes and the filler's room - 100 bytes.
    EXPECT_EQ(segment_offset(kept->characters), 256);
    EXPECT_EQ(text_of(kept), "kept");
    EXPECT_EQ(low_words(kept), std::make_pair(4, 256));
    EXPECT_EQ(segment_offset(fresh->characters), 256 + 4 + room - 100);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(default_data_segment()[i], 0xA5) << i;
}

TEST_F(StringStore, TheTemporaryListDoublesPast65535LiveTemporaries) {
    const int32_t mark = temp_mark();
    // 70000 live temporaries exceed 65535, so the list must double its capacity to 131070.
    constexpr int32_t count = 70000;
    std::vector<rt_string*> temps;
    for (int32_t i = 0; i < count; ++i) {
        rt_string* t = string_new(4, 1);
        // Each temporary stores its own index, so the check after the heap grows shows that the
        // moved characters kept their contents.
        std::memcpy(t->characters, &i, 4);
        temps.push_back(t);
    }
    EXPECT_EQ(temp_list.capacity, 131070);
    EXPECT_EQ(temp_mark(), mark + count);
    EXPECT_GT(main_heap.size, 1048576) << "the heap grew under the live temporaries";
    for (int32_t i = 0; i < count; ++i) {
        int32_t stored;
        std::memcpy(&stored, temps[i]->characters, 4);
        ASSERT_EQ(stored, i);
        // temp_index counts up from the mark, one per creation.
        ASSERT_EQ(temps[i]->temp_index, mark + i);
    }
    release_temporaries(mark, 0);
    EXPECT_EQ(temp_mark(), mark);
    // Releasing to the mark frees every main-heap string made here, so the used count returns to
    // 0.
    EXPECT_EQ(main_heap.used, 0);
}

// Random assignments, frees and temporaries in both stores, checked against
// std::string after every step; sized to force every kind of compaction and
// a growth of the main heap.
TEST_F(StringStore, RandomisedWorkKeepsEveryLiveStringIntact) {
    // Marker below offset 256 again, checked once all steps are done.
    std::memset(default_data_segment(), 0x5A, 256);
    std::mt19937 random(20240611);
    // Picks a value from 0 to n - 1.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto random_text = [&](int length) {
        std::string text(length, '\0');
        for (auto& c : text) c = static_cast<char>(random());
        return text;
    };

    struct variable {
        rt_string* s;
        std::string model;
        bool low;
    };
    std::vector<variable> vars;
    for (int i = 0; i < 40; ++i) {
        // The first 20 variables live in the low area and the last 20 in the main heap.
        const bool low = i < 20;
        vars.push_back({low ? string_new_low(0, 0) : string_new(0, 0), "", low});
    }
    auto check = [&](const variable& v) {
        ASSERT_EQ(text_of(v.s), v.model);
        if (v.low) {
            ASSERT_EQ(v.s->in_low_area, 1);
            // The descriptor's length word holds only 16 bits, so the expected pair masks the
            // length the same way.
            ASSERT_EQ(low_words(v.s),
                      std::make_pair(v.s->length & 0xFFFF, segment_offset(v.s->characters)));
        }
    };
    // The low area holds 64 KB: its variables stay small.
    auto fits = [](const variable& v, std::size_t length) { return !v.low || length <= 1200; };

    // The outside bytes live in a buffer owned by the test, so they are in neither store when
    // assigned.
    std::string external_buffer;
    for (int step = 0; step < 400000; ++step) {
        // Each step stands for one statement: everything it leaves in temporaries is released to
        // this mark at the end.
        const int32_t mark = temp_mark();
        variable& v = vars[pick(static_cast<int>(vars.size()))];
        variable& w = vars[pick(static_cast<int>(vars.size()))];
        // Low variables get shorter texts to stay within the 64 KB area.
        const int length = pick(v.low ? 200 : 400);
        switch (pick(10)) {
            case 0:  // main-heap temporaries: stolen by main variables
                for (int i = pick(4); i >= 0; --i) {
                    v.model = random_text(length);
                    string_assign(v.s, temp_of(v.model));
                }
                break;
            case 1:
            case 2:  // low-area temporaries: stolen by low variables
                for (int i = pick(4); i >= 0; --i) {
                    v.model = random_text(pick(200));
                    string_assign(v.s, low_temp_of(v.model));
                }
                break;
            case 3:  // outside bytes: copied, growing in place or relocating
                external_buffer = random_text(length);
                v.model = external_buffer;
                string_assign(v.s, external_of(external_buffer));
                break;
            case 4:  // another variable
                // Copying w into a low variable is skipped when w's text would exceed the low-area
                // limit.
                if (!fits(v, w.model.size())) break;
                string_assign(v.s, w.s);
                v.model = w.model;
                break;
            case 5: {  // v = v + temporary
                const std::string tail = random_text(pick(60));
                if (!fits(v, v.model.size() + tail.size())) break;
                // The concatenation yields a temporary, which the assignment steals.
                string_assign(v.s, string_concat(v.s, temp_of(tail)));
                v.model += tail;
                break;
            }
            case 6:  // v = MID$(v, ...)
                if (v.model.empty()) break;
                {
                    const int first = 1 + pick(static_cast<int>(v.model.size()));
                    const int count = pick(100);
                    string_assign(v.s, string_mid(v.s, first, count, 1));
                    // The model mirrors MID$: first is 1-based, and substr clips count at the end
                    // of the text.
                    v.model = v.model.substr(first - 1, count);
                }
                break;
            case 7:  // free and make again (low descriptors are never reclaimed: rarely)
                if (v.low && pick(8) != 0) break;
                string_free(v.s);
                v.s = v.low ? string_new_low(0, 0) : string_new(0, 0);
                v.model.clear();
                break;
            case 8:  // garbage left for the end of the statement; sometimes a huge string
                for (int i = pick(4); i > 0; --i) temp_of(random_text(pick(300)));
                for (int i = pick(3); i > 0; --i) low_temp_of(random_text(pick(100)));
                if (!v.low && pick(2000) == 0) {
                    // A string of 600000 to 899999 bytes, far more than the other variables
                    // together.
                    v.model = std::string(600000 + pick(300000), static_cast<char>(step));
                    string_assign(v.s, external_of(v.model));
                }
                break;
            case 9:
                if (!fits(v, w.model.size()) || !fits(w, v.model.size())) break;
                // The swap is only done when neither side would end up too long for the low area.
                string_swap(v.s, w.s);
                std::swap(v.model, w.model);
                break;
        }
        release_temporaries(mark, 0);
        ASSERT_EQ(temp_mark(), mark);
        check(v);
        check(w);
        if (step % 1000 == 0)
            for (const auto& x : vars) check(x);
        // Stops at the first fatal failure and reports the step where it happened.
        if (HasFatalFailure()) FAIL() << "at step " << step;
    }
    for (const auto& x : vars) check(x);
    EXPECT_EQ(text_of(space_string), " ");
    EXPECT_EQ(shared_empty_string->length, 0);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(default_data_segment()[i], 0x5A) << i;

    // Each kind of compaction must have run at least once for the run to count.
    EXPECT_GT(compactions.main_heap, 0);
    EXPECT_GT(compactions.low_area, 0);
    EXPECT_GT(compactions.main_list, 0);
    EXPECT_GT(compactions.low_list, 0);
    EXPECT_GT(main_heap.size, 1048576);
}

// Out-of-memory sites of the engine end the process after their box.
TEST_F(StringStore, RunningOutOfLowRoomIsACriticalError) {
    const struct {
        const char* caption;
        void (*exhaust)();
    } cases[] = {
        {"Critical Error #13", [] { string_new_low(70000, 1); }},
        {"Critical Error #14",
         [] {
             string_new_low(low_area.top - low_area.used - 2, 0);
         }},  // no room for its descriptor
        {"Critical Error #15",
         [] {
             // Leaves the low area exactly full, so nothing is left for another descriptor.
             string_new_low(low_area.top - low_area.used - 4, 0);  // exactly full
             // A fixed string inside the data segment needs a low descriptor, which now has no
             // room.
             string_wrap_fixed(default_data_segment() + 16, 4, 0);
         }},
    };
    for (const auto& c : cases) {
        // The child passes only if the engine itself exits with code 0 after its box. A wrong
        // caption or text exits with 3, and returning from exhaust exits with 2.
        EXPECT_EXIT(
            {
                set_dialog_responder([&](const DialogRequest& r) {
                    if (r.caption != c.caption || r.text != "Out of memory") std::_Exit(3);
                    // The responder presses OK so the engine can carry on to its own exit.
                    return int{answer_ok};
                });
                c.exhaust();
                std::_Exit(2);
            },
            ::testing::ExitedWithCode(0), "")
            << c.caption;
    }
}

}  // namespace
