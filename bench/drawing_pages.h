// drawing_pages.h — what the drawing benchmarks share: the runtime's 640 × 480
// mode 12 page and, with Allegro 4 installed, an 8-bit memory bitmap of the
// same size beside it.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#ifdef HAVE_ALLEGRO4
#include <allegro.h>
#endif

#include "runtime/image/image_record.h"
#include "runtime/image/screen_state.h"
#include "runtime/runtime.h"

// Brings the image state up as start-up does and makes SCREEN 12 the
// destination; says why on stderr and answers false when it cannot.
inline bool open_mode_12_page(const char* bench) {
    using namespace basic_runtime;
    init_images();
    screen_mode(12, 0, 0, 0, 0, 1);
    if (pending_error.load() != 0 || image_table.destination_image == nullptr ||
        image_table.destination_image->mode != 12) {
        std::fprintf(stderr, "%s: no mode 12 page (error %u)\n", bench, pending_error.load());
        return false;
    }
    return true;
}

#ifdef HAVE_ALLEGRO4
// Allegro without a system driver and a 640 × 480 8-bit memory bitmap; null
// (with a line on stderr) when Allegro does not start.
inline BITMAP* open_allegro_page(const char* bench) {
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) {
        std::fprintf(stderr, "%s: Allegro did not start\n", bench);
        return nullptr;
    }
    set_color_depth(8);
    return create_bitmap(640, 480);
}
#endif
