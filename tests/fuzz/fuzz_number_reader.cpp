// SPDX-License-Identifier: GPL-3.0-or-later
// The number reader on any token. Properties: it accepts exactly its syntax (checked by a scan
// of its own here); an accepted token reads as the correctly rounded value of its number, the
// C library's reader being the yardstick (required for at most 19 significant digits and a
// scaling power within ±27, and this reader rounds correctly everywhere); a magnitude beyond
// the extended range is "Floating point overflow" and nothing else; no fault flag is left set.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/number_reader.h"
#include "core/platform_error.h"
#include "fuzz_check.h"

namespace {

using vemtra::Text;
using vemtra::TextView;

struct Expected {
    bool accepted = false;
    std::string ascii;  // the token's number in a form strtold reads exactly as meant
    int significantDigits = 0;
    long long scale = 0;  // valid while the exponent text is short
    bool shortExponent = true;
};

bool Digit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

Expected Syntax(TextView token) {
    Expected expected;
    std::size_t i = 0;
    while (i < token.size() && token[i] == u' ') ++i;
    std::string sign;
    if (i < token.size() && (token[i] == u'+' || token[i] == u'-')) sign = char(token[i++]);
    if (i == token.size()) return expected;
    std::string integer, fraction, exponent;
    while (i < token.size() && Digit(token[i])) integer += char(token[i++]);
    if (i < token.size() && token[i] == u'.') {
        ++i;
        while (i < token.size() && Digit(token[i])) fraction += char(token[i++]);
    }
    if (i < token.size() && (token[i] == u'e' || token[i] == u'E')) {
        ++i;
        if (i < token.size() && (token[i] == u'+' || token[i] == u'-')) exponent = char(token[i++]);
        const std::size_t first = i;
        while (i < token.size() && Digit(token[i])) exponent += char(token[i++]);
        if (i == first) return expected;
    }
    if (i != token.size()) return expected;
    expected.accepted = true;
    expected.ascii =
        sign + "0" + integer + "." + fraction + "0" + (exponent.empty() ? "" : "e") + exponent;

    const std::string digits = integer + fraction;
    const std::size_t first = digits.find_first_not_of('0');
    const std::size_t last = digits.find_last_not_of('0');
    if (first != std::string::npos) expected.significantDigits = int(last - first + 1);
    std::string exponentDigits = exponent;
    if (!exponentDigits.empty() && (exponentDigits[0] == '+' || exponentDigits[0] == '-'))
        exponentDigits.erase(0, 1);
    exponentDigits.erase(0, std::min(exponentDigits.find_first_not_of('0'), exponentDigits.size()));
    expected.shortExponent = exponentDigits.size() <= 9;
    if (expected.shortExponent && first != std::string::npos) {
        long long e = exponentDigits.empty() ? 0 : std::stoll(exponentDigits);
        if (!exponent.empty() && exponent[0] == '-') e = -e;
        // Power of ten applied to the significant digits read as an integer.
        expected.scale = e - static_cast<long long>(fraction.size()) +
                         static_cast<long long>(digits.size() - 1 - last);
    }
    return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Text token = vemtra::fuzz::FuzzText({reinterpret_cast<const char*>(data), size});
    const Expected expected = Syntax(token);
    const std::string context = "token: >" + vemtra::fuzz::Shown(token) + "<";

    std::feclearexcept(FE_ALL_EXCEPT);
    long double value = 0.0L;
    bool accepted = false;
    bool overflow = false;
    try {
        accepted = vemtra::ReadNumber(token, value);
    } catch (const vemtra::PlatformError& error) {
        FUZZ_CHECK(std::string(error.what()) == vemtra::kFloatingPointOverflow,
                   context + " error: " + error.what());
        accepted = overflow = true;
    }
    FUZZ_CHECK(std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID) == 0,
               context + " left a fault flag set");
    FUZZ_CHECK(accepted == expected.accepted,
               context + (accepted ? " accepted outside the syntax" : " rejected within it"));
    if (!accepted) return 0;

    const long double reference = vemtra::fuzz::ReferenceRead(expected.ascii);
    const std::string values =
        context + " reference " + vemtra::fuzz::Bits(reference) +
        (overflow ? " read: overflow" : " read " + vemtra::fuzz::Bits(value));
    FUZZ_CHECK(overflow == std::isinf(reference), values);
    if (overflow) return 0;
    const bool exactRange = expected.significantDigits <= 19 && expected.shortExponent &&
                            expected.scale >= -27 && expected.scale <= 27;
    if (exactRange) {
        FUZZ_CHECK(vemtra::fuzz::SameBits(value, reference),
                   values + " (within 19 digits and scale 27: must be the nearest)");
    } else {
        FUZZ_CHECK(vemtra::fuzz::SameBits(value, reference), values + " (not correctly rounded)");
    }
    return 0;
}
