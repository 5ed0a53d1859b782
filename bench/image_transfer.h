// image_transfer.h — what the sections of the image transfer benchmark share.
#pragma once

#include <string>

// The triangle section (image_transfer_triangles.cpp, built into the same
// binary): the cases whose names contain `only`.
void run_triangle_cases(const std::string& only);
