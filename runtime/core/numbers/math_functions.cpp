// math_functions.cpp — LOG, EXP, SQR, INT and FIX with BASIC's argument checks.
#include <cmath>

#include "runtime/api/errors.h"
#include "runtime/api/numbers.h"
#include "runtime/core/numbers/numbers_internal.h"
#include "runtime/core/strings/string_internal.h"

namespace basic_runtime {

using namespace numbers_internal;

namespace {

// Largest arguments whose exponential the result type still holds.
constexpr double single_exp_limit = 88.02969;
// The exponential of any argument above this overflows a long double, so math_exp_double raises
// overflow instead.
constexpr long double double_exp_limit = 709.782712893L;

}  // namespace

double math_log(double x) {
    // While an error is pending, each function here returns 0 without raising another.
    if (error_pending()) return 0;
    // Zero is rejected too, so LOG(0) raises an illegal function call instead of returning minus
    // infinity.
    if (x <= 0) {
        raise_error(error_code::illegal_function_call);
        return 0;
    }
    return std::log(x);
}

double math_exp_single(double x) {
    if (error_pending()) return 0;
    // Only large arguments are checked: EXP(89) raises overflow, while EXP(-1000) underflows to 0
    // with no error.
    if (x > single_exp_limit) {
        raise_error(error_code::overflow);
        return 0;
    }
    return std::exp(x);
}

long double math_exp_double(long double x) {
    if (error_pending()) return 0;
    if (x > double_exp_limit) {
        raise_error(error_code::overflow);
        return 0;
    }
    return std::exp(x);
}

double math_sqr(double x) {
    if (error_pending()) return 0;
    if (x < 0) {
        raise_error(error_code::illegal_function_call);
        return 0;
    }
    return std::sqrt(x);
}

long double math_int(long double x) {
    if (error_pending()) return 0;
    // INT rounds toward minus infinity: INT(-2.5) gives -3.
    return std::floor(x);
}

long double math_fix(long double x) {
    if (error_pending()) return 0;
    // FIX truncates toward zero: FIX(-2.5) gives -2 and FIX(2.5) gives 2.
    return x < 0 ? std::ceil(x) : std::floor(x);
}

}  // namespace basic_runtime
