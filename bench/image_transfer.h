// image_transfer.h — what the sections of the image transfer benchmark share.
#pragma once

// The triangle section, from a source file of its own (image_transfer_*.cpp,
// built into the same binary); main runs it after the copies when it is
// linked in.
[[gnu::weak]] void run_triangle_cases();
