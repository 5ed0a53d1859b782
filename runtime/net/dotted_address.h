// dotted_address.h — finding an address in a web server's reply.
#pragma once

#include <string>
#include <string_view>

namespace basic_runtime {

// The first run of digits and dots with exactly three dots that a character
// other than a digit or dot ends; "" when the text holds none (yet). A run
// with another number of dots ("HTTP/1.1") is passed over.
std::string dotted_address_in(std::string_view text);

}  // namespace basic_runtime
