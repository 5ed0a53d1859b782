// edition.h — which edition of the runtime this build is (CMake option
// BASIC_RUNTIME_HOSTED_EDITION).
#pragma once

namespace basic_runtime {

// The hosted edition runs programs where starting other programs is not
// allowed: the operations that would start one end the program instead.
#ifdef BASIC_RUNTIME_HOSTED_EDITION
inline constexpr bool hosted_edition = true;
#else
inline constexpr bool hosted_edition = false;
#endif

}  // namespace basic_runtime
