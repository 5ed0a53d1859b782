// runtime.h — the one header a compiled BASIC program includes.
//
// It includes the public headers of every subsystem: together they declare
// every runtime operation compiled code may call, and the few process-wide
// flags that the statement contract reads directly. Internal headers of the
// runtime stay internal; nothing here exposes them. docs/api.md indexes the
// operations.
//
// Everything of the runtime lives in the namespace basic_runtime, so that the
// names a translator generates cannot collide with it. A compiled program
// defines basic_runtime::main_routine and calls the operations qualified or
// after `using namespace basic_runtime;`.
#pragma once

#include "runtime/api/types.h"  // strings, lock records, event switches

#include "runtime/api/errors.h"   // errors, ERR and ERL, message boxes
#include "runtime/api/events.h"   // ON KEY, ON device, ON TIMER
#include "runtime/api/program.h"  // entry, statement contract, END, CHAIN, RUN

#include "runtime/api/numbers.h"  // numbers as text, math, RND
#include "runtime/api/strings.h"  // strings, MKI$ and CVI
#include "runtime/api/timing.h"   // clock, TIMER, delays, DATE$ and TIME$

#include "runtime/api/graphics.h"   // VIEW, WINDOW, PSET, LINE, CIRCLE, PAINT, DRAW, GET, PUT
#include "runtime/api/images.h"     // images, colours, PALETTE, hardware images
#include "runtime/api/screen.h"     // SCREEN, WIDTH, pages, frames
#include "runtime/api/text.h"       // PRINT, LOCATE, COLOR, fonts, the printer
#include "runtime/api/triangles.h"  // texture-mapped triangles, the depth buffer
#include "runtime/api/window.h"     // the window and its layers

#include "runtime/api/input.h"  // keyboard, INPUT, mouse, devices, ports, READ

#include "runtime/api/files.h"    // files by number, the file system
#include "runtime/api/memory.h"   // memory blocks, DEF SEG, BSAVE, BLOAD
#include "runtime/api/network.h"  // TCP connections as negative file numbers
#include "runtime/api/system.h"   // environment, folders, clipboard, SHELL
