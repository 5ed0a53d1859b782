// A screen that does not change costs nothing to show: once the program's
// picture is up and it sleeps, the window is not drawn again. Redraws are
// counted as the X server sees them, through the damage extension.
#include <gtest/gtest.h>

#ifdef HAVE_XDAMAGE
#include <X11/extensions/Xdamage.h>
#endif

#include <chrono>
#include <thread>

#include "x_session.h"

namespace {

using namespace std::chrono_literals;

#ifdef HAVE_XDAMAGE
TEST(IdleDisplay, AnUnchangedScreenIsNotDrawnAgain) {
    XSession x;
    ProgramUnderTest program(TEST_PROGRAM_DIR "/idle_screen");
    auto window = x.find_window(program.pid(), "Untitled", 30s);
    ASSERT_TRUE(window);
    ASSERT_TRUE(x.wait_for_size(*window, 640, 480, 30s));
    // The yellow box of the program's only drawing is on the screen.
    constexpr uint32_t yellow = 0xFFFF55;
    auto drawn = [&] {
        const Screenshot shot = x.capture(*window);
        return !shot.empty() && shot.at(300, 250) == yellow;
    };
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (!drawn() && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(drawn()) << "the program's picture never appeared";

    Display* display = open_test_display();
    ASSERT_NE(display, nullptr);
    int damage_event = 0, damage_error = 0;
    ASSERT_TRUE(XDamageQueryExtension(display, &damage_event, &damage_error));
    const Damage damage = XDamageCreate(display, *window, XDamageReportNonEmpty);
    XSync(display, False);
    // A new damage object reports the whole window once; that is no redraw.
    auto drain = [&] {
        int redraws = 0;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == damage_event + XDamageNotify) {
                ++redraws;
                XDamageSubtract(display, damage, None, None);
            }
        }
        return redraws;
    };
    drain();
    // Half a second is about 15 frame slots and 30 display ticks.
    std::this_thread::sleep_for(500ms);
    XSync(display, False);
    EXPECT_EQ(drain(), 0) << "the unchanged screen was drawn again";
    XDamageDestroy(display, damage);
    XCloseDisplay(display);
}
#endif

}  // namespace
