// chain_state_fuzz.cpp — the reader of CHAIN's screen-state file on arbitrary
// bytes: every file is either parsed and applied to a fresh text screen, or
// refused with a reason; nothing is read past its end.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/image_record.h"
#include "runtime/image/screen_state.h"
#include "runtime/runtime.h"
#include "runtime/session/chain_state.h"

void basic_runtime::main_routine() {}

using namespace basic_runtime;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        init_string_storage();
        init_low_string_area();
        return true;
    }();
    (void)ready;
    // A copy of exactly the input's size, so that reading past it is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    chain_state state;
    std::string why;
    if (!parse_chain_state(bytes.data(), bytes.size(), state, why)) {
        FUZZ_CHECK(!why.empty());
        return 0;
    }
    pending_error = 0;
    init_images();
    if (!apply_chain_state(state, why)) {
        FUZZ_CHECK(!why.empty());
        pending_error = 0;
        reset_screen();
    }
    FUZZ_CHECK(image_table.destination_image != nullptr &&
               image_table.destination_image->pixels != nullptr);
    pending_error = 0;
    return 0;
}
