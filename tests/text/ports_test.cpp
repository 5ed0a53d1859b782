// INP and WAIT on the emulated ports: keyboard data 0x60, palette data 0x3C9,
// VGA status 0x3DA, and every other port reading 0.
#include "runtime/text/ports.h"
#include "runtime/api/images.h"
#include "runtime/api/input.h"
#include "runtime/frame/error_codes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "runtime/frame/housekeeping_flags.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/input/keyboard.h"
#include "runtime/platform/process.h"
#include "text/text_fixture.h"

using namespace basic_runtime;

namespace {

// The palette read position, the unsupported flag, the retrace flags and stopping are global, so
// each test starts them at zero.
class Ports : public TextFixture {
  protected:
    void SetUp() override {
        TextFixture::SetUp();
        reset_keyboard();
        ports.palette_read_index = 0;
        ports.palette_read_phase = 0;
        ports.port_unsupported = 0;
        housekeeping_flags.retrace_latched = 0;
        housekeeping_flags.in_retrace = 0;
        lifecycle.stopping = 0;
    }
    void TearDown() override {
        reset_keyboard();
        housekeeping_flags.retrace_latched = 0;
        housekeeping_flags.in_retrace = 0;
        lifecycle.stopping = 0;
        TextFixture::TearDown();
    }
};

TEST_F(Ports, KeyboardPortAnswers129UntilAKeyArrives) {
    EXPECT_EQ(read_port(0x60), 129);
    EXPECT_EQ(read_port(0x60), 129);
    key_press('a');
    key_release('a');
    // A press reads as 30 and its release as 30 + 128 = 158. Reading the port takes the waiting
    // byte.
    EXPECT_EQ(read_port(0x60), 30);
    EXPECT_EQ(read_port(0x60), 30 + 128);
    EXPECT_EQ(read_port(0x60), 30 + 128);  // nothing waiting: the last byte again
    EXPECT_EQ(ports.port_unsupported, 0);
}

TEST_F(Ports, PortNumbersAreTakenModulo65536) {
    // 0x60 - 65536 maps to port 0x60, and -65536 maps to port 0. Port 0 is not emulated, so it
    // reads 0 and sets port_unsupported without raising an error.
    EXPECT_EQ(read_port(0x60 - 65536), 129);
    EXPECT_EQ(read_port(-65536), 0);  // port 0
    EXPECT_EQ(ports.port_unsupported, 1);
    EXPECT_EQ(take_error(), 0u);
}

TEST_F(Ports, PortsOutsideTheRangeOverflow) {
    // 65536 and -65537 lie just outside the range that the previous test accepts, -65536 to 65535,
    // and raise overflow.
    for (int32_t port : {65536, -65537}) {
        EXPECT_EQ(read_port(port), 0);
        EXPECT_EQ(take_error(), number(error_code::overflow)) << port;
    }
}

TEST_F(Ports, UnemulatedPortReadsZeroAndSaysSo) {
    EXPECT_EQ(read_port(0x379), 0);
    EXPECT_EQ(ports.port_unsupported, 1);
    // Each read sets port_unsupported afresh, so a read of an emulated port clears it.
    EXPECT_EQ(read_port(0x60), 129);
    EXPECT_EQ(ports.port_unsupported, 0);
}

TEST_F(Ports, DacScaleOfComponents) {
    const struct {
        uint32_t component;
        int32_t dac;
    } cases[] = {{0, 0},    {2, 0},    {3, 0},    {4, 1},   {128, 32},
                 {170, 42}, {250, 62}, {252, 63}, {255, 63}};
    for (const auto& c : cases) EXPECT_EQ(dac_component(c.component), c.dac) << c.component;
}

TEST_F(Ports, PaletteReadsRedGreenBlueThenTheNextEntry) {
    screen(12);
    // The cases read red from bits 16 to 23, green from bits 8 to 15 and blue from bits 0 to 7 of
    // an entry.
    image_table.destination_image->palette[255] = 0xFF80FF04;
    image_table.destination_image->palette[0] = 0xFF0000AA;
    ports.palette_read_index = 255;
    EXPECT_EQ(read_port(0x3C9), 32);  // red 0x80
    EXPECT_EQ(ports.palette_read_phase, 1);
    EXPECT_EQ(read_port(0x3C9), 63);  // green 0xFF
    EXPECT_EQ(read_port(0x3C9), 1);   // blue 0x04
    EXPECT_EQ(ports.palette_read_phase, 0);
    // After the third component the phase returns to 0 and the index advances, wrapping from 255
    // to 0.
    EXPECT_EQ(ports.palette_read_index, 0);
    EXPECT_EQ(read_port(0x3C9), 0);
    EXPECT_EQ(read_port(0x3C9), 0);
    EXPECT_EQ(read_port(0x3C9), 42);  // blue 0xAA
    EXPECT_EQ(ports.palette_read_index, 1);
}

TEST_F(Ports, PaletteReadOfAnImageWithoutPaletteIsZeroAndStays) {
    // A 32-bit image has no palette. The read yields 0 and neither the phase nor the index moves.
    const int32_t image = new_image(4, 4, 32, 1);
    set_destination(image);
    ports.palette_read_index = 7;
    EXPECT_EQ(read_port(0x3C9), 0);
    EXPECT_EQ(ports.palette_read_phase, 0);
    EXPECT_EQ(ports.palette_read_index, 7);
}

TEST_F(Ports, StatusPortShowsAndClearsTheLatchedRetrace) {
    EXPECT_EQ(read_port(0x3DA), 0);
    housekeeping_flags.retrace_latched = 1;
    // A latched retrace shows as bit value 8, and reading the port clears the latch.
    EXPECT_EQ(read_port(0x3DA), 8);
    EXPECT_EQ(housekeeping_flags.retrace_latched.load(), 0);
    EXPECT_EQ(read_port(0x3DA), 0);
    housekeeping_flags.in_retrace = 1;
    EXPECT_EQ(read_port(0x3DA), 8);
    // in_retrace is not cleared by reading, so the bit stays set for as long as the flag does.
    EXPECT_EQ(read_port(0x3DA), 8);
}

TEST_F(Ports, WaitOnAnUnemulatedPortReturnsAtOnce) {
    // An unemulated port reads 0. The wait returns at once, not forever, and only marks the port
    // unsupported.
    wait_port(0x379, 0x80, 0, 0);
    EXPECT_EQ(ports.port_unsupported, 1);
    EXPECT_EQ(take_error(), 0u);
}

TEST_F(Ports, WaitReturnsWhenTheMaskedValueIsNonZero) {
    housekeeping_flags.retrace_latched = 1;
    // The latch gives 8, and 8 AND 8 is nonzero, so the wait returns at once and consumes the
    // latch.
    wait_port(0x3DA, 8, 0, 0);
    EXPECT_EQ(housekeeping_flags.retrace_latched.load(), 0);
    // XOR 8 turns "no retrace" into a set bit.
    wait_port(0x3DA, 8, 8, 1);
    EXPECT_EQ(take_error(), 0u);
}

TEST_F(Ports, WaitForRetraceEndsWhenTheLoopLatchesIt) {
    std::atomic<bool> waiting{true};
    // The thread keeps setting the latch every 5 ms until the wait has returned and waiting is
    // cleared, then it is joined.
    std::thread retrace([&] {
        while (waiting.load()) {
            sleep_ms(5);
            housekeeping_flags.retrace_latched.store(1);
        }
    });
    wait_port(0x3DA, 8, 0, 0);
    waiting = false;
    retrace.join();
    EXPECT_EQ(take_error(), 0u);
}

TEST_F(Ports, WaitEndsWhenTheRuntimeStops) {
    lifecycle.stopping = 1;
    // With stopping already set, the wait returns without any retrace and raises no error.
    wait_port(0x3DA, 8, 0, 0);
    EXPECT_EQ(take_error(), 0u);
}

TEST_F(Ports, WaitArgumentsOutOfRangeOverflow) {
    const struct {
        int32_t port, and_mask, xor_mask, xor_given;
    } cases[] = {{65536, 1, 0, 0},      {-65537, 1, 0, 0},    {0x379, 65536, 0, 0},
                 {0x379, -32769, 0, 0}, {0x379, 1, 65536, 1}, {0x379, 1, -32769, 1}};
    for (const auto& c : cases) {
        wait_port(c.port, c.and_mask, c.xor_mask, c.xor_given);
        EXPECT_EQ(take_error(), number(error_code::overflow))
            << c.port << " " << c.and_mask << " " << c.xor_mask;
    }
    wait_port(0x379, -32768, 65535, 1);  // the extremes are accepted
    // With xor_given set to 0, the xor mask is not range-checked, so 70000 passes.
    wait_port(0x379, 1, 70000, 0);       // an xor mask not given is not checked
    EXPECT_EQ(take_error(), 0u);
}

}  // namespace
