// chain.h — what CHAIN's two ends share: the marker a chained program finds
// at the end of its command string, and the state file's name.
#pragma once

#include <cstddef>
#include <string>

namespace basic_runtime {

// The marker, then the state file's name: "chain", three digits, ".tmp".
inline constexpr const char* chain_marker = "(unique-tag:=/@*$+-)";
constexpr std::size_t chain_file_name_length = 12;
constexpr std::size_t chain_marker_length = 20 + chain_file_name_length;

// The executable's file name without its directories, for messages.
std::string executable_name();

}  // namespace basic_runtime
