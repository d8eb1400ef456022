// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/number_reader.h"

#include <locale.h>

#include <array>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/platform_error.h"

namespace vemtra {

namespace {

// A uint64 holds any 19 decimal digits, and every power of ten up to 10^27 (5^27 < 2^64) is
// exact in the 64-bit significand: within these limits one multiplication or division gives
// the nearest extended value.
constexpr int kExactDigits = 19;
constexpr int kExactPower = 27;

// Exponent digits stop counting here, far beyond any extended magnitude, so that no exponent
// text can overflow the integer that holds it.
constexpr std::int64_t kExponentBound = 1'000'000'000;

// Beyond these scales the value is certainly out of range (10^6000 > max, 10^-6000 < half
// the smallest denormal), so the slow reader need not be asked.
constexpr std::int64_t kHugeScale = 6000;

constexpr std::array<long double, kExactPower + 1> MakePowersOfTen() {
    std::array<long double, kExactPower + 1> powers{};
    long double power = 1.0L;
    for (auto& p : powers) {
        p = power;
        power *= 10.0L;
    }
    return powers;
}
constexpr auto kPowersOfTen = MakePowersOfTen();

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// The digits of integer and fraction from the first to the last nonzero one; trailing zeros
// are kept apart so that they can move into the scale.
struct Significand {
    std::uint64_t integer = 0;  // their value, while count is at most kExactDigits
    std::int64_t count = 0;
    std::int64_t trailingZeros = 0;
};

void Collect(TextView digits, Significand& significand) {
    for (const char16_t digit : digits) {
        if (digit == u'0') {
            if (significand.count != 0) ++significand.trailingZeros;
            continue;
        }
        significand.count += significand.trailingZeros + 1;
        if (significand.count <= kExactDigits) {
            for (std::int64_t k = 0; k < significand.trailingZeros; ++k) significand.integer *= 10;
            significand.integer = significand.integer * 10 + static_cast<unsigned>(digit - u'0');
        }
        significand.trailingZeros = 0;
    }
}

// The count significant digits as ASCII, for the rounding reader.
std::string SignificantText(TextView integerDigits, TextView fractionDigits, std::int64_t count) {
    std::string text;
    text.reserve(static_cast<std::size_t>(count));
    for (const TextView digits : {integerDigits, fractionDigits}) {
        for (const char16_t digit : digits) {
            if (text.empty() && digit == u'0') continue;
            if (static_cast<std::int64_t>(text.size()) == count) return text;
            text.push_back(static_cast<char>(digit));
        }
    }
    return text;
}

// The "C" locale, made once: the conversion must not follow the process's locale.
locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) throw PlatformError(kOutOfMemory);
    return locale;
}

// Correctly rounded reading of digits × 10^scale (digits without leading zeros). Leaves the
// caller's floating-point flags as they were: an underflow is silent, and an overflow is
// reported by the exception alone.
long double ReadRounded(const std::string& digits, std::int64_t scale) {
    const std::string text = digits + "e" + std::to_string(scale);
    std::fexcept_t saved;
    std::fegetexceptflag(&saved, FE_ALL_EXCEPT);
    const long double value = strtold_l(text.c_str(), nullptr, CLocale());
    std::fesetexceptflag(&saved, FE_ALL_EXCEPT);
    if (std::isinf(value)) throw PlatformError(kFloatingPointOverflow);
    return value;
}

// A token cut into its elements.
struct NumberParts {
    bool negative = false;
    TextView integerDigits;
    TextView fractionDigits;
    std::int64_t exponent = 0;  // saturated at kExponentBound
};

// Checks the syntax and cuts the token; false for anything outside it.
bool Scan(TextView token, NumberParts& parts) {
    const std::size_t size = token.size();
    std::size_t i = 0;
    while (i < size && token[i] == u' ') ++i;

    if (i < size && (token[i] == u'+' || token[i] == u'-')) {
        parts.negative = token[i] == u'-';
        ++i;
    }
    if (i == size) return false;  // nothing after the sign

    const std::size_t integerBegin = i;
    while (i < size && IsDigit(token[i])) ++i;
    parts.integerDigits = token.substr(integerBegin, i - integerBegin);

    if (i < size && token[i] == u'.') {
        const std::size_t fractionBegin = ++i;
        while (i < size && IsDigit(token[i])) ++i;
        parts.fractionDigits = token.substr(fractionBegin, i - fractionBegin);
    }

    if (i < size && (token[i] == u'E' || token[i] == u'e')) {
        ++i;
        bool exponentNegative = false;
        if (i < size && (token[i] == u'+' || token[i] == u'-')) {
            exponentNegative = token[i] == u'-';
            ++i;
        }
        const std::size_t exponentBegin = i;
        std::int64_t exponent = 0;
        while (i < size && IsDigit(token[i])) {
            if (exponent < kExponentBound) exponent = exponent * 10 + (token[i] - u'0');
            ++i;
        }
        if (i == exponentBegin) return false;
        if (exponent > kExponentBound) exponent = kExponentBound;
        parts.exponent = exponentNegative ? -exponent : exponent;
    }
    return i == size;
}

long double Magnitude(const NumberParts& parts) {
    Significand significand;
    Collect(parts.integerDigits, significand);
    Collect(parts.fractionDigits, significand);
    const std::int64_t count = significand.count;
    const std::int64_t scale = parts.exponent -
                               static_cast<std::int64_t>(parts.fractionDigits.size()) +
                               significand.trailingZeros;

    if (count == 0) return 0.0L;
    if (count <= kExactDigits && scale >= -kExactPower && scale <= kExactPower) {
        const long double integer = static_cast<long double>(significand.integer);
        if (scale >= 0) return integer * kPowersOfTen[static_cast<std::size_t>(scale)];
        return integer / kPowersOfTen[static_cast<std::size_t>(-scale)];
    }
    if (scale > kHugeScale) throw PlatformError(kFloatingPointOverflow);
    if (scale + count < -kHugeScale) return 0.0L;
    return ReadRounded(SignificantText(parts.integerDigits, parts.fractionDigits, count), scale);
}

}  // namespace

bool ReadNumber(TextView token, long double& value) {
    NumberParts parts;
    if (!Scan(token, parts)) return false;
    const long double magnitude = Magnitude(parts);
    value = parts.negative ? -magnitude : magnitude;
    return true;
}

}  // namespace vemtra
