// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/coefficient_text.h"

#include <charconv>

namespace vemtra::cli {

std::string CoefficientText(long double value) {
    // Sign, 22 digits and point, "e", sign and up to 4 exponent digits; NaN and infinity fit too.
    char text[40];
    // std::to_chars writes at least two exponent digits, as %e does.
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 20).ptr;
    return std::string(text, end);
}

}  // namespace vemtra::cli
