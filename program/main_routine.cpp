// main_routine.cpp — the animation as the translator emits it.
//
// Three lines swing from a pivot on sines of a step counter, each with a
// circle at its end, inside a bordered view; every 5010 passes the motion
// starts again. Single-precision variables live in the variable arena;
// expressions are evaluated in extended precision (long double) and rounded
// to single where a value is stored, passed to the sine, or noted below.
#include <cmath>

#include "runtime/runtime.h"

using namespace basic_runtime;

namespace {

// Each pointer is set once, to four bytes of the variable arena, on the first call of
// main_routine. A later call finds it already set and keeps the value it holds.
float* phase;
float* zero_var;
float* radius2;
float* outer_flag;
float* step_count;
float* delay_limit;
float* sine_a;
float* angle_offset;
float* sine_b;
float* delay_count;
float* point1_x;
float* points_y;
float* point2_x;
float* point3_x;

lock_record* scope_lock;

using extended = long double;

inline float single(extended x) { return static_cast<float>(x); }

}  // namespace

void basic_runtime::main_routine() {
    // Extended precision: x86-64 long double already carries a 64-bit mantissa,
    // so the floating-point control word needs no change.
    trap_division_by_zero();

    // The lock is made only when scope_lock is still null, so repeated calls share one lock of
    // type lock_guards_scope.
    if (!scope_lock) {
        scope_lock = new_lock();
        scope_lock->type = lock_guards_scope;
    }
    for (float** variable :
         {&phase, &zero_var, &radius2, &outer_flag, &step_count, &delay_limit, &sine_a,
          &angle_offset, &sine_b, &delay_count, &point1_x, &points_y, &point2_x, &point3_x}) {
        if (!*variable) {
            *variable = static_cast<float*>(arena_alloc(4));
            **variable = 0.0f;
        }
    }
    // A pending error jump ends the process with status 99 before any statement runs.
    if (error_jump_flag.load()) {
        // This program has no error handler to jump to.
        error_jump_flag.store(0);
        runtime_exit(99);
    }
    // Started by CHAIN: the screen comes from the program that chained here.
    chain_restore();

    // Each statement repeats for as long as after_statement, given that statement's number,
    // returns nonzero.
    do { screen_mode(12, 0, 0, 0, 0, screen_mode_given); } while (after_statement(8));
    do { *phase = 100; } while (after_statement(18));
    do { *zero_var = 0; } while (after_statement(19));
    do { *radius2 = 10; } while (after_statement(20));
    do { *outer_flag = 1; } while (after_statement(21));
    do { *step_count = 0; } while (after_statement(22));
    do { *delay_limit = 10000000; } while (after_statement(23));

    // outer_flag is set to 0 at the start of each pass, and the inner loop then adds 1 to it once
    // per step. After 5010 steps it is 5010, so the test holds and the motion starts again with
    // step_count and phase at 0.
    while (loop_condition(*outer_flag > 0)) {
        // A nonzero result skips the body and goes back to the loop test.
        if (after_statement(25)) continue;
        do { *step_count = 0; } while (after_statement(26));
        do { *phase = 0; } while (after_statement(27));
        do { *outer_flag = 0; } while (after_statement(28));

        // step_count is raised before it is used, so the passes see the values 1 through 5010.
        while (loop_condition(*step_count < 5010)) {
            if (after_statement(29)) continue;
            do { *step_count = single(extended{*step_count} + 1); } while (after_statement(31));
            // angle_offset is never assigned after its zeroing, so this works out to
            // sin(step_count/50)*200. At step 50 that is sin(1)*200, about 168.29.
            do {
                *sine_a = single(extended{std::sin(single(extended{*angle_offset} + *angle_offset +
                                                          extended{*step_count} / 50))} *
                                 200);
            } while (after_statement(33));
            do {
                *sine_b = single(extended{std::sin(single(extended{*angle_offset} + *angle_offset +
                                                          extended{*step_count} / 50))} *
                                 200);
            } while (after_statement(34));
            do {
                graphics_view(100, 100, 500, 450, 0, 1, view_coordinates_given | view_border_given);
            } while (after_statement(39));
            do {
                graphics_line(200, 100, 200, 100, 0, line_segment, 0, line_start_given);
            } while (after_statement(40));
            while (loop_condition(*delay_count > 0)) {
                if (after_statement(42)) continue;
                do {
                    *delay_count = single(extended{*delay_limit} - 1);
                } while (after_statement(43));
            }
            do { clear_screen(0, 0, 0); } while (after_statement(46));
            do {
                graphics_line(200, 100, *point1_x, *points_y, 1, line_segment, 0,
                              line_start_given | line_colour_given);
            } while (after_statement(48));
            do {
                graphics_circle(*point1_x, *points_y, 20, 0, 0, 0, 0, 0);
            } while (after_statement(49));
            do {
                graphics_line(200, 100, *point2_x, *points_y, 2, line_segment, 0,
                              line_start_given | line_colour_given);
            } while (after_statement(50));
            do {
                graphics_circle(*point2_x, *points_y, *radius2, 0, 0, 0, 0, 0);
            } while (after_statement(51));
            do {
                graphics_line(200, 100, *point3_x, *points_y, 4, line_segment, 0,
                              line_start_given | line_colour_given);
            } while (after_statement(52));
            do {
                graphics_circle(*point3_x, *points_y, 40, 0, 0, 0, 0, 0);
            } while (after_statement(53));
            // The sine argument and the amplitude are each rounded to single before the product.
            // At phase 0 this gives 200. At phase 100 it gives sin(2)*49+200, about 244.56.
            do {
                *point1_x = single(extended{std::sin(single(2 * extended{*angle_offset} +
                                                            extended{*phase} / 50))} *
                                       single(50 - extended{*phase} / 100) +
                                   200);
            } while (after_statement(55));
            do {
                *point2_x = single(extended{std::sin(single(2 * extended{*angle_offset} +
                                                            extended{*phase} / 60))} *
                                       single(100 - extended{*phase} / 100) +
                                   200);
            } while (after_statement(56));
            do {
                *point3_x = single(extended{std::sin(single(2 * extended{*angle_offset} +
                                                            extended{*phase} / 70))} *
                                       single(50 - extended{*phase} / 100) +
                                   200);
            } while (after_statement(57));
            // The sine times 10 keeps points_y between 290 and 310.
            do {
                *points_y = single(extended{std::sin(single(2 * extended{*angle_offset} +
                                                            extended{*phase} / 100))} *
                                       10 +
                                   300);
            } while (after_statement(58));
            // Same argument as points_y, so the second circle's radius stays between 0 and 20.
            do {
                *radius2 = single(extended{std::sin(single(2 * extended{*angle_offset} +
                                                           extended{*phase} / 100))} *
                                      10 +
                                  10);
            } while (after_statement(59));
            // phase goes up by 1 on each pass and drives every endpoint. It goes back to 0 only
            // when the outer loop starts again.
            do { *phase = single(extended{*phase} + 1); } while (after_statement(63));
            do { *outer_flag = single(extended{*outer_flag} + 1); } while (after_statement(64));
        }
    }
    end_statement();
}
