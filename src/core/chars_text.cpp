// SPDX-License-Identifier: GPL-3.0-or-later
// std::to_chars's text from the exact value scaled to an integer of 18 or 19 digits: rounded
// once, straight to the places the form keeps, and laid out in a small buffer. Exact ties at
// the cut, more places than the integer holds, and values outside its range (denormals,
// infinities, NaNs, tiny and huge magnitudes) go to the library.
#include "core/chars_text.h"

#include <cstdint>
#include <cstring>

#include "core/decimal_digits.h"
#include "core/digit_pairs.h"
#include "core/extended_bits.h"

namespace vemtra {
namespace {

// Beyond this no form fits the buffer; the integer holds at most 19 places anyway, so larger
// precisions only ever reach the library.
constexpr int kMaxPrecision = 60;

// Writes the `count` lowest digits of r (leading zeros included) to the `count` characters
// before end, back to front, and returns r without them.
template <typename Unsigned>
Unsigned WritePairs(char* end, Unsigned r, int count) {
    for (; count >= 2; count -= 2) {
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * (r % 100), 2);
        r /= 100;
    }
    if (count == 1) {
        end[-1] = static_cast<char>('0' + r % 10);
        r /= 10;
    }
    return r;
}

// The same for any count; 32-bit arithmetic where it can, the cheaper one.
std::uint64_t WriteBackwards(char* end, std::uint64_t r, int count) {
    constexpr std::uint64_t kMax32 = 0xFFFFFFFF;
    for (; count >= 8 && r > kMax32; count -= 8, end -= 8) {
        WritePairs(end, static_cast<std::uint32_t>(r % 100000000), 8);
        r /= 100000000;
    }
    if (r <= kMax32) return WritePairs(end, static_cast<std::uint32_t>(r), count);
    return WritePairs(end, r, count);
}

char* WriteZeros(char* out, int count) {
    std::memset(out, '0', static_cast<std::size_t>(count));
    return out + count;
}

// "e", the sign and at least two digits.
char* WriteExponent(char* out, int exponent) {
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const auto magnitude = static_cast<std::uint64_t>(exponent < 0 ? -exponent : exponent);
    const int count = magnitude < 100 ? 2 : magnitude < 1000 ? 3 : 4;
    WriteBackwards(out + count, magnitude, count);
    return out + count;
}

// Without the '#' flag, %g drops trailing zeros of the fraction and a point left alone.
char* DropTrailingZeros(char* fractionStart, char* end) {
    while (end > fractionStart && end[-1] == '0') --end;
    return end == fractionStart ? end - 1 : end;
}

// Significant digits as an integer of exactly their count; the first stands for 10^exponent.
struct Significant {
    std::uint64_t digits;
    int exponent;
};

// |v| rounded to `keep` significant digits (1 <= keep). False when the library must decide.
bool RoundSignificant(const ScaledDecimal& s, int keep, Significant& out) {
    if (keep > s.count) return false;
    std::uint64_t kept = 0;
    const Rounding rounding = DropDigits(s, s.count - keep, kept);
    if (rounding == Rounding::kTie) return false;
    out.exponent = s.count - 1 - s.scale;
    if (rounding == Rounding::kUp &&
        ++kept == kIntegerPowersOfTen[keep]) {  // 99...9 became 100...0
        kept = kIntegerPowersOfTen[keep - 1];
        ++out.exponent;
    }
    out.digits = kept;
    return true;
}

// d.ddd from the `count` digits.
char* WriteMantissa(char* out, std::uint64_t digits, int count) {
    if (count > 1) {
        digits = WriteBackwards(out + count + 1, digits, count - 1);
        out[1] = '.';
    }
    *out = static_cast<char>('0' + digits);
    return out + count + (count > 1);
}

char* WriteGeneral(char* out, const ScaledDecimal& s, int precision) {
    const int places = precision == 0 ? 1 : precision;
    Significant r;
    if (!RoundSignificant(s, places, r)) return nullptr;
    const int x = r.exponent;
    if (x >= places || x < -4) {
        char* end = WriteMantissa(out, r.digits, places);
        if (places > 1) end = DropTrailingZeros(out + 2, end);
        return WriteExponent(end, x);
    }
    if (x >= 0) {  // x + 1 integer digits, the rest after the point
        const int fraction = places - 1 - x;
        if (fraction == 0) {
            WriteBackwards(out + places, r.digits, places);
            return out + places;
        }
        char* const point = out + x + 1;
        WriteBackwards(point, WriteBackwards(out + places + 1, r.digits, fraction), x + 1);
        *point = '.';
        return DropTrailingZeros(point + 1, out + places + 1);
    }
    // 0.000ddd
    out[0] = '0';
    out[1] = '.';
    char* digits = WriteZeros(out + 2, -x - 1);
    char* end = digits + places;
    WriteBackwards(end, r.digits, places);
    return DropTrailingZeros(out + 2, end);
}

char* WriteFixed(char* out, const ScaledDecimal& s, int precision) {
    const int dropped = s.scale - precision;
    if (dropped < 0) return nullptr;
    std::uint64_t kept = 0;
    const Rounding rounding = DropDigits(s, dropped, kept);
    if (rounding == Rounding::kTie) return nullptr;
    // kept has count - dropped digits, or one more after a carry.
    const int least = s.count - dropped;
    int count = least < 1 ? 1 : least;
    if (rounding == Rounding::kUp && ++kept == kIntegerPowersOfTen[count]) ++count;
    if (count < precision + 1) count = precision + 1;  // "0.00ddd"
    if (precision == 0) {
        WriteBackwards(out + count, kept, count);
        return out + count;
    }
    char* const point = out + count - precision;
    WriteBackwards(point, WriteBackwards(out + count + 1, kept, precision), count - precision);
    *point = '.';
    return out + count + 1;
}

// "0", "0.000" or "0.000e+00".
char* WriteZero(char* out, std::chars_format format, int precision) {
    *out++ = '0';
    if (format == std::chars_format::general) return out;
    if (precision > 0) {
        *out++ = '.';
        out = WriteZeros(out, precision);
    }
    return format == std::chars_format::scientific ? WriteExponent(out, 0) : out;
}

// A whole number of at most `precision` digits (raw readings often are), in %g form: its digits
// alone, with the sign (also of zero). Read from the x87 format itself: a value is whole when
// no set bit of its 64-bit significand lies below the units. Null for anything else.
char* WholeGeneral(char* out, long double value, int precision) {
    if (precision < 1 || precision > 19) return nullptr;
    const ExtendedBits bits = ExtendedBitsOf(value);
    std::uint64_t whole = 0;
    if (bits.significand != 0) {
        const int exponent = bits.biased - 16383;  // of the leading bit
        if ((bits.significand >> 63) == 0 || exponent < 0 || exponent > 63) return nullptr;
        const int fraction = 63 - exponent;  // bits below the units
        if (fraction > 0 && (bits.significand & ((std::uint64_t{1} << fraction) - 1)) != 0)
            return nullptr;
        whole = bits.significand >> fraction;
        if (whole >= kIntegerPowersOfTen[static_cast<std::size_t>(precision)]) return nullptr;
    } else if (bits.biased != 0) {
        return nullptr;  // not a zero: an infinity, a NaN or a pseudo-denormal
    }
    if (bits.negative) *out++ = '-';
    return std::to_chars(out, out + 20, whole).ptr;
}

// Into out, which has room for kMaxPrecision + 32 characters; the end, or null when the library
// must decide.
char* FastText(char* out, long double value, std::chars_format format, int precision) {
    if (format == std::chars_format::general)
        if (char* end = WholeGeneral(out, value, precision)) return end;
    ScaledDecimal s;
    if (precision < 0 || precision > kMaxPrecision || !ScaleDecimal(value, s)) return nullptr;
    if (s.negative) *out++ = '-';
    if (s.count == 0) return WriteZero(out, format, precision);
    if (format == std::chars_format::general) return WriteGeneral(out, s, precision);
    if (format == std::chars_format::scientific) {
        Significant r;
        if (!RoundSignificant(s, precision + 1, r)) return nullptr;
        return WriteExponent(WriteMantissa(out, r.digits, precision + 1), r.exponent);
    }
    if (format == std::chars_format::fixed) return WriteFixed(out, s, precision);
    return nullptr;
}

constexpr std::ptrdiff_t kFastRoom = kMaxPrecision + 32;

}  // namespace

char* WriteToCharsText(char* first, char* last, long double value, std::chars_format format,
                       int precision) {
    if (last - first >= kFastRoom) {
        if (char* end = FastText(first, value, format, precision)) return end;
    } else {
        char buffer[kFastRoom];
        if (char* end = FastText(buffer, value, format, precision)) {
            const std::ptrdiff_t length = end - buffer;
            if (length > last - first) return nullptr;
            std::memcpy(first, buffer, static_cast<std::size_t>(length));
            return first + length;
        }
    }
    const auto [end, ec] = std::to_chars(first, last, value, format, precision);
    return ec == std::errc() ? end : nullptr;
}

void AppendToCharsText(std::string& text, long double value, std::chars_format format,
                       int precision) {
    char buffer[128];
    if (char* end = WriteToCharsText(buffer, buffer + sizeof buffer, value, format, precision)) {
        text.append(buffer, end);
        return;
    }
    // Only the plain form of a huge value is longer: up to 4933 integer digits.
    std::string wide(4940 + static_cast<std::size_t>(precision), '\0');
    const auto end =
        std::to_chars(wide.data(), wide.data() + wide.size(), value, format, precision).ptr;
    text.append(wide.data(), end);
}

std::string ToCharsText(long double value, std::chars_format format, int precision) {
    std::string text;
    AppendToCharsText(text, value, format, precision);
    return text;
}

}  // namespace vemtra
