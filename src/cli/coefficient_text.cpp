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

std::string RoundTripText(long double value) {
    // The shortest form is at most 21 digits, a sign, a point, "e", sign and 4 exponent digits;
    // plain notation of a tiny or huge value could be longer, so to_chars picks between them.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string RoundTripText(double value) {
    char text[40];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

}  // namespace vemtra::cli
