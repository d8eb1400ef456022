#include "core/number_reader.h"

#include <locale.h>

#include <array>
#include <cfenv>
#include <clocale>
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

}  // namespace

bool ReadNumber(TextView token, long double& value) {
    const std::size_t size = token.size();
    std::size_t i = 0;
    while (i < size && token[i] == u' ') ++i;

    bool negative = false;
    if (i < size && (token[i] == u'+' || token[i] == u'-')) {
        negative = token[i] == u'-';
        ++i;
    }
    if (i == size) return false;  // nothing after the sign

    const std::size_t integerBegin = i;
    while (i < size && IsDigit(token[i])) ++i;
    const std::size_t integerEnd = i;

    std::size_t fractionBegin = i;
    std::size_t fractionEnd = i;
    if (i < size && token[i] == u'.') {
        fractionBegin = ++i;
        while (i < size && IsDigit(token[i])) ++i;
        fractionEnd = i;
    }

    std::int64_t exponent = 0;
    if (i < size && (token[i] == u'E' || token[i] == u'e')) {
        ++i;
        bool exponentNegative = false;
        if (i < size && (token[i] == u'+' || token[i] == u'-')) {
            exponentNegative = token[i] == u'-';
            ++i;
        }
        const std::size_t exponentBegin = i;
        while (i < size && IsDigit(token[i])) {
            if (exponent < kExponentBound) exponent = exponent * 10 + (token[i] - u'0');
            ++i;
        }
        if (i == exponentBegin) return false;
        if (exponent > kExponentBound) exponent = kExponentBound;
        if (exponentNegative) exponent = -exponent;
    }
    if (i != size) return false;

    // The significant digits of integer and fraction as one digit string: leading zeros
    // dropped, trailing zeros moved into the scale.
    std::int64_t scale = exponent - static_cast<std::int64_t>(fractionEnd - fractionBegin);
    std::string digits;
    std::size_t trailingZeros = 0;
    auto collect = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) {
            const char digit = static_cast<char>(token[k]);
            if (digit == '0') {
                if (!digits.empty()) ++trailingZeros;
                continue;
            }
            digits.append(trailingZeros, '0');
            trailingZeros = 0;
            digits.push_back(digit);
        }
    };
    collect(integerBegin, integerEnd);
    collect(fractionBegin, fractionEnd);
    scale += static_cast<std::int64_t>(trailingZeros);

    long double magnitude = 0.0L;
    const auto count = static_cast<std::int64_t>(digits.size());
    if (count == 0) {
        magnitude = 0.0L;
    } else if (count <= kExactDigits && scale >= -kExactPower && scale <= kExactPower) {
        std::uint64_t integer = 0;
        for (const char digit : digits) integer = integer * 10 + static_cast<unsigned>(digit - '0');
        magnitude = static_cast<long double>(integer);
        if (scale >= 0)
            magnitude *= kPowersOfTen[static_cast<std::size_t>(scale)];
        else
            magnitude /= kPowersOfTen[static_cast<std::size_t>(-scale)];
    } else if (scale > kHugeScale) {
        throw PlatformError(kFloatingPointOverflow);
    } else if (scale + count < -kHugeScale) {
        magnitude = 0.0L;
    } else {
        magnitude = ReadRounded(digits, scale);
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace vemtra
