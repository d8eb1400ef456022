// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/decimal_digits.h"

namespace vemtra {
namespace {

enum class Form { kGeneral, kExponent, kFixed };

// The meaning of digits depends on form: the minimum number of exponent digits for kExponent (0
// writes no padding, 2 turns E-2 into E-02), the number of decimals for kFixed, and nothing for
// kGeneral, whose rows hold 0.
struct TextCase {
    long double value;
    Form form;
    int precision;
    int digits;  // exponent digits or decimals
    const char* expected;
};

// No default label, so a value outside the enumerators falls through to the empty string, which
// matches none of the expected texts.
std::string Format(const TextCase& c) {
    switch (c.form) {
        case Form::kGeneral:
            return GeneralText(c.value, c.precision);
        case Form::kExponent:
            return ExponentText(c.value, c.precision, c.digits);
        case Form::kFixed:
            return FixedText(c.value, c.precision, c.digits);
    }
    return {};
}

void ExpectTexts(const std::vector<TextCase>& cases) {
    for (const auto& c : cases) {
        // The cast to double makes the trace approximate: 1e4000 shows as infinity and 1e-4000 as
        // zero. Precision and digits help tell such rows apart.
        SCOPED_TRACE(testing::Message()
                     << "value " << static_cast<double>(c.value) << " form "
                     << static_cast<int>(c.form) << " (" << c.precision << ", " << c.digits << ")");
        EXPECT_EQ(Format(c), c.expected);
    }
}

constexpr Form G = Form::kGeneral, E = Form::kExponent, F = Form::kFixed;

TEST(NumberTextTest, GeneralForm) {
    // At precision 7 a value keeps plain notation while its integer part fits 7 digits, and
    // trailing zeros are dropped. 1234567.8 rounds to 1234568 and stays plain, while 12345678 has
    // 8 integer digits and becomes 1.234568E7. On the small side 0.0001234 is still plain and
    // 0.00001234 is not.
    ExpectTexts({
        {20.5L, G, 7, 0, "20.5"},
        {20.4999876L, G, 7, 0, "20.49999"},
        {1234567.8L, G, 7, 0, "1234568"},
        {12345678.0L, G, 7, 0, "1.234568E7"},
        {0.0001234L, G, 7, 0, "0.0001234"},
        {0.00001234L, G, 7, 0, "1.234E-5"},
        {999.9999999L, G, 7, 0, "1000"},
        {40000.0L, G, 15, 0, "40000"},
        {12345.678L, G, 16, 0, "12345.678"},
        {-7.25L, G, 7, 0, "-7.25"},
        {1200000.0L, G, 7, 0, "1200000"},
        {1234567.0L, G, 7, 0, "1234567"},
        {0.001L, G, 7, 0, "0.001"},
        {0.0009999999L, G, 7, 0, "0.0009999999"},
        {1.5e-4000L, G, 7, 0, "1.5E-4000"},
        // Scientific notation is chosen after the rounding carry.
        {9999999.9L, G, 7, 0, "1E7"},
        {0.000099999995L, G, 7, 0, "0.0001"},
        {9.9999999L, G, 7, 0, "10"},
        {-0.99999999L, G, 7, 0, "-1"},
        // Digits are first rounded to 18 places, then to the precision: the 18 places end
        // ...750000000000 here, so the second rounding goes up.
        {0.12345674999999999996L, G, 7, 0, "0.1234568"},
        {0.0L, G, 7, 0, "0"},
    });
}

TEST(NumberTextTest, ExponentForm) {
    // The precision counts all significant digits, so 9 gives one digit before the point and eight
    // after it, with zeros kept. The exponent always carries a sign, and the padding to two digits
    // is a minimum: 1e123 still writes E+123.
    ExpectTexts({
        {1.5L, E, 9, 0, "1.50000000E+0"},
        {-0.00123L, E, 9, 0, "-1.23000000E-3"},
        {-3.2e-12L, E, 9, 0, "-3.20000000E-12"},
        {0.0L, E, 9, 0, "0.00000000E+0"},
        {0.0123L, E, 7, 2, "1.230000E-02"},
        {1234.0L, E, 7, 2, "1.234000E+03"},
        {0.0L, E, 7, 2, "0.000000E+00"},
        {1e123L, E, 7, 2, "1.000000E+123"},
        {2.5e-123L, E, 7, 2, "2.500000E-123"},
        {123456789.0L, E, 9, 0, "1.23456789E+8"},
        {1234567891.0L, E, 9, 0, "1.23456789E+9"},
        {1234567895.0L, E, 9, 0, "1.23456790E+9"},
        // Carry through all places raises the exponent.
        {0.9999999999L, E, 9, 0, "1.00000000E+0"},
        {-9.99999999999L, E, 7, 2, "-1.000000E+01"},
        {1e4000L, E, 9, 0, "1.00000000E+4000"},
        {-1e-4000L, E, 7, 2, "-1.000000E-4000"},
        {LDBL_MAX, E, 9, 0, "1.18973150E+4932"},
        {LDBL_MIN, E, 7, 2, "3.362103E-4932"},
    });
}

TEST(NumberTextTest, FixedForm) {
    // Two limits act together: 11 significant digits and 6 decimals. 1234567.123456789 is cut to
    // 11 digits, 1234567.1235, and then filled with zeros to 1234567.123500. 123456789012 has 12
    // integer digits, more than 11, so it goes to exponent notation. A negative value that rounds
    // to zero loses its sign.
    ExpectTexts({
        {-0.0000124L, F, 11, 6, "-0.000012"},
        {0.0000005L, F, 11, 6, "0.000001"},
        {-0.0000004L, F, 11, 6, "0.000000"},
        {123456.789012345L, F, 11, 6, "123456.789010"},
        {123456789012.0L, F, 11, 6, "1.2345678901E11"},
        {20.5L, F, 11, 6, "20.500000"},
        {0.0L, F, 11, 6, "0.000000"},
        {1234567.123456789L, F, 11, 6, "1234567.123500"},
        {12345678901.4L, F, 11, 6, "12345678901.000000"},
        // e > P is decided before the rounding, the layout uses e after it.
        {99999999999.5L, F, 11, 6, "100000000000.000000"},
        {-0.9999996L, F, 11, 6, "-1.000000"},
        // e + D = 0: the first digit alone decides; e + D < 0: the value counts as zero.
        {0.0000009L, F, 11, 6, "0.000001"},
        {-0.0000009L, F, 11, 6, "-0.000001"},
        {0.00000009L, F, 11, 6, "0.000000"},
        {-0.00000009L, F, 11, 6, "0.000000"},
        {-0.00000049999L, F, 11, 6, "0.000000"},
        {0.0000123L, F, 11, 6, "0.000012"},
        {1e4000L, F, 11, 6, "1E4000"},
        {-1e-4000L, F, 11, 6, "0.000000"},
        {-LDBL_MAX, F, 11, 6, "-1.1897314954E4932"},
    });
}

TEST(NumberTextTest, ZeroAndDenormalsHaveNoDigitsAndNoSign) {
    // The last entry is the denormal of largest magnitude, one step from -LDBL_MIN, so the list
    // reaches right up to the edge where digits begin.
    const long double zeros[] = {0.0L,           -0.0L,        LDBL_TRUE_MIN,
                                 -LDBL_TRUE_MIN, LDBL_MIN / 2, -LDBL_MIN * (1 - LDBL_EPSILON)};
    for (long double z : zeros) {
        SCOPED_TRACE(testing::Message() << static_cast<double>(z));
        const DecimalDigits d = SignificantDigits(z);
        EXPECT_EQ(d.count, 0);
        EXPECT_EQ(d.exponent, 0);
        EXPECT_FALSE(d.negative);
        EXPECT_EQ(GeneralText(z, 7), "0");
        EXPECT_EQ(ExponentText(z, 9, 0), "0.00000000E+0");
        EXPECT_EQ(FixedText(z, 11, 6), "0.000000");
    }
}

TEST(NumberTextTest, NonFiniteValuesAreNotWrittenAsNumbers) {
    // Infinity keeps its sign in the text, and precision and digit counts play no part for these
    // values.
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    EXPECT_EQ(GeneralText(inf, 7), "INF");
    EXPECT_EQ(ExponentText(-inf, 9, 0), "-INF");
    EXPECT_EQ(FixedText(nan, 11, 6), "NAN");
}

// The calculation tests the floating-point flags around its arithmetic; writing a number
// must not leave a fault flag behind, whatever its magnitude.
TEST(NumberTextTest, LeavesNoFloatingPointFaultFlags) {
    const long double values[] = {LDBL_MAX, -LDBL_MAX, LDBL_MIN, LDBL_TRUE_MIN, 1e4000L,
                                  1e-4000L, 20.5L,     -0.0L,    1e25L,         1e-25L};
    for (long double v : values) {
        // The flags are sticky: without clearing them for each value, a fault raised by one value
        // would be blamed on those after it.
        std::feclearexcept(FE_ALL_EXCEPT);
        GeneralText(v, 7);
        ExponentText(v, 9, 0);
        FixedText(v, 11, 6);
        // FE_INEXACT is left out of the mask because ordinary rounding may raise it; only real
        // faults count.
        EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_UNDERFLOW | FE_INVALID | FE_DIVBYZERO), 0)
            << static_cast<double>(v);
    }
}

// --- Exactness of the digits against the standard library's exact conversion ---

long double MakeExtended(std::uint64_t significand, int biasedExponent, bool negative) {
    // Builds the x87 80-bit format by bytes: 8 bytes of little-endian significand with its
    // explicit top bit, then 2 bytes of sign and exponent; the remaining bytes are padding and
    // stay zero. The value is significand * 2^(biasedExponent - 16383 - 63). For a normal number
    // the caller must set the significand's top bit.
    unsigned char raw[sizeof(long double)] = {};
    const std::uint16_t signAndExponent =
        static_cast<std::uint16_t>(biasedExponent | (negative ? 0x8000 : 0));
    std::memcpy(raw, &significand, 8);
    std::memcpy(raw + 8, &signAndExponent, 2);
    long double value;
    std::memcpy(&value, raw, sizeof value);
    return value;
}

// The digits and exponent of to_chars' "d.ddddddddddddddddde+x" as a "dddd...@e" key.
std::string ReferenceKey(long double magnitude) {
    // The longest text needs 25 characters: 18 digits, the point, the e, a sign and four exponent
    // digits. The magnitude must not be negative, since a leading minus would shift every fixed
    // offset used below.
    char text[64];
    const auto r =
        std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 17);
    // With 17 decimals the e is at offset 19, the exponent's sign at 20 and its digits from 21.
    // from_chars does not accept a plus sign, so the sign is read separately.
    int exponent = 0;
    std::from_chars(text + 21, r.ptr, exponent);
    if (text[20] == '-') exponent = -exponent;
    // The exponent grows by one because SignificantDigits places the point before the first digit:
    // 20.5 is 2.05e+01 here but 0.205 * 10^2 there, so both keys end in @2.
    return std::string(1, text[0]) + std::string(text + 2, 17) + "@" + std::to_string(exponent + 1);
}

// Compares SignificantDigits with ReferenceKey over many values and counts them. The tests assert
// on checked() at the end, so a loop that silently ran too few values would fail.
class DigitChecker {
  public:
    void Check(long double value) {
        ++checked_;
        const DecimalDigits d = SignificantDigits(value);
        // Zeros, denormals, infinities and NaN must all give no digits; they return here because
        // the 18-digit comparison holds for normal values only.
        if (std::fpclassify(value) != FP_NORMAL) {  // a neighbour may be a denormal or infinite
            EXPECT_EQ(d.count, 0) << static_cast<double>(value);
            return;
        }
        const bool negative = std::signbit(value);
        const std::string key = std::string(d.digits, d.count) + "@" + std::to_string(d.exponent);
        const std::string expected = ReferenceKey(negative ? -value : value);
        if (key == expected && d.count == 18 && d.negative == negative) return;
        // Only the first ten mismatches are reported, so a systematic error does not flood the
        // log; those ten already fail the test.
        if (++failures_ <= 10)
            ADD_FAILURE() << "value " << static_cast<double>(value) << ": got " << key
                          << (d.negative ? " negative" : "") << ", expected " << expected;
    }
    // The neighbours may leave the normal range: LDBL_MAX steps up to infinity and LDBL_MIN down
    // to a denormal. Check then expects a count of 0.
    void CheckWithNeighbours(long double value) {
        Check(value);
        Check(std::nextafter(value, 0.0L));
        Check(std::nextafter(value, std::numeric_limits<long double>::infinity()));
    }
    long checked() const { return checked_; }

  private:
    long checked_ = 0;
    long failures_ = 0;
};

// Exponent bias of the 80-bit format: a stored exponent of 16383 stands for 2^0.
constexpr int kBias = 16383;

// The digits read as 0.ddd * 10^exponent, so -0.00123 is 0.123 * 10^-2. The half in
// 1000000000000000025.5 puts it past the tie and rounds it up to ...03, whereas ...25 goes to the
// even ...02. Rounding 9999999999999999995 carries through all digits and raises the exponent from
// 19 to 20.
TEST(SignificantDigitsTest, KnownDigits) {
    const struct {
        long double value;
        const char* digits;
        int exponent;
        bool negative;
    } cases[] = {
        {20.5L, "205000000000000000", 2, false},
        {-0.00123L, "123000000000000000", -2, true},
        {1.0L, "100000000000000000", 1, false},
        {0.1L, "100000000000000000", 0, false},
        // 19-digit integers ending in 5 are ties: to the even neighbour.
        {1000000000000000005.0L, "100000000000000000", 19, false},
        {1000000000000000015.0L, "100000000000000002", 19, false},
        {1000000000000000025.0L, "100000000000000002", 19, false},
        {1000000000000000025.5L, "100000000000000003", 19, false},
        {9999999999999999995.0L, "100000000000000000", 20, false},
        {18446744073709551615.0L, "184467440737095516", 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<double>(c.value));
        const DecimalDigits d = SignificantDigits(c.value);
        EXPECT_EQ(std::string(d.digits, d.count), c.digits);
        EXPECT_EQ(d.exponent, c.exponent);
        EXPECT_EQ(d.negative, c.negative);
    }
}

TEST(SignificantDigitsTest, MatchesExactConversionOnRandomSignificands) {
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 rng(20240601);
    // In the first loop exponent scales the significand taken as an integer, hence the 63 added to
    // the bias. It runs from -263 to 37, which with a significand of at least 2^63 covers 2^-200
    // to just under 2^101. Setting the top bit keeps each value normal.
    DigitChecker checker;
    // Every binary exponent around and across the fast range, 1e-60 to 1e30 ...
    for (int exponent = -200 - 63; exponent <= 100 - 63; ++exponent)
        for (int i = 0; i < 3500; ++i)
            checker.Check(MakeExtended(rng() | (std::uint64_t{1} << 63), kBias + 63 + exponent,
                                       (i & 1) != 0));
    // ... and the whole normal range (the library is slow on huge exponents: fewer there).
    std::uniform_int_distribution<int> anyExponent(1, 0x7FFE);
    // Stored exponents 1 to 0x7FFE are the normal ones: 0 is kept for zero and denormals, 0x7FFF
    // for infinities and NaN.
    for (int i = 0; i < 20000; ++i)
        checker.Check(MakeExtended(rng() | (std::uint64_t{1} << 63), anyExponent(rng), false));
    // 301 exponents with 3500 values each, plus 20000, make 1073500 checks.
    EXPECT_GT(checker.checked(), 1'000'000);
}

TEST(SignificantDigitsTest, MatchesExactConversionOnTiesAndBoundaries) {
    std::mt19937_64 rng(7);
    DigitChecker checker;
    constexpr std::uint64_t kTen18 = 1000000000000000000ULL;
    constexpr std::uint64_t kTen19 = 10 * kTen18;
    // Values of exactly 19 significant digits ending in 5, n·2^-j = n·5^j·10^-j: ties at the
    // 18th digit, and their neighbours just above and below.
    std::uint64_t pow5 = 1;
    // pow5 follows j as 5^j. Even the last multiplication, to 5^27 or about 7.45e18, fits in 64
    // bits.
    for (int j = 0; j <= 26; ++j, pow5 *= 5) {
        // The bounds keep n * 5^j at exactly 19 digits, the lower one rounded up and the upper one
        // down. For j = 1, n = 200000000000000001 gives 100000000000000000.5, whose 19th digit is
        // the 5.
        std::uniform_int_distribution<std::uint64_t> n((kTen18 + pow5 - 1) / pow5,
                                                       (kTen19 - 1) / pow5);
        for (int i = 0; i < 3000; ++i) {
            std::uint64_t v = n(rng);
            // The product must end in 5. With j = 0 there is no factor 5, so the last digit is set
            // directly. Otherwise n must be odd, since an even multiple of 5 ends in 0; an even n
            // moves up by one, or down where that would pass the upper bound.
            if (j == 0)
                v = v / 10 * 10 + 5;
            else if (v % 2 == 0)
                v = v + 1 <= (kTen19 - 1) / pow5 ? v + 1 : v - 1;
            // Both steps are exact: v is below 10^19 and fits the 64-bit significand, and ldexp
            // changes only the exponent. Any rounding here would destroy the tie.
            checker.CheckWithNeighbours(std::ldexp(static_cast<long double>(v), -j));
        }
    }
    // 20-digit ties: t·10 with t of 19 digits ending in 5.
    std::uniform_int_distribution<std::uint64_t> t(kTen18 / 10, 3 * kTen18 / 10);
    // The product by ten can reach 3e19, beyond 64 bits, so five is multiplied as an integer and
    // the two as long double, which is exact. For t = 10^17: 10^18 + 5, then 5 * 10^18 + 25, then
    // 10^19 + 50, a tie at the 18th digit.
    for (int i = 0; i < 3000; ++i)
        checker.CheckWithNeighbours(static_cast<long double>((t(rng) * 10 + 5) * 5) * 2);
    // Integers from 1e18 up to 2^64, where the fast route divides.
    std::uniform_int_distribution<std::uint64_t> big(kTen18, ~std::uint64_t{0});
    for (int i = 0; i < 100000; ++i) checker.Check(static_cast<long double>(big(rng)));
    // Powers of ten over the whole range, and powers of two near the edges of the fast range.
    for (int k = -4950; k <= 4932; k += std::abs(k) <= 60 ? 1 : 7) {
        // Parsing the text gives each power rounded once; repeated multiplication by ten would
        // pile up rounding errors.
        const std::string text = "1e" + std::to_string(k);
        long double p = 0;
        std::from_chars(text.data(), text.data() + text.size(), p);
        // The loop starts below LDBL_MIN, about 3.4e-4932, so its first powers are not normal and
        // are skipped here.
        if (std::fpclassify(p) == FP_NORMAL) checker.CheckWithNeighbours(p);
    }
    // These are the binary exponents of all normal values, taken one by one within 300 of zero and
    // in steps of 61 beyond. At a power of two the spacing changes, so the neighbour below is half
    // as far away as the one above.
    for (int k = -16382; k <= 16383; k += std::abs(k) <= 300 ? 1 : 61)
        checker.CheckWithNeighbours(std::ldexp(1.0L, k));
    checker.CheckWithNeighbours(LDBL_MAX);
    checker.CheckWithNeighbours(-LDBL_MAX);
    checker.CheckWithNeighbours(LDBL_MIN);
    checker.CheckWithNeighbours(-LDBL_MIN);
    checker.CheckWithNeighbours(0.5L);
    // The ties alone give 27 * 3000 * 3 + 3000 * 3 = 252000 checks and the big integers 100000
    // more, so the bound is met before the powers are counted.
    EXPECT_GT(checker.checked(), 350'000);
}

// Each power of ten's constant divisor against the division instruction, at the edges of each
// power and across the 64-bit range.
TEST(DividedByPowerOfTen, AgreesWithDivisionAtEveryPower) {
    std::mt19937_64 rng(19);
    // 10^19 is the largest power of ten that fits in 64 bits.
    for (int count = 1; count <= 19; ++count) {
        // For count 19 the entry 2 * unit - 1 wraps around modulo 2^64. It is still a valid input,
        // because the expected results are computed from the wrapped value.
        const std::uint64_t unit = kIntegerPowersOfTen[static_cast<std::size_t>(count)];
        std::vector<std::uint64_t> values = {
            0, 1, unit - 1, unit, unit + 1, 2 * unit - 1, UINT64_MAX, UINT64_MAX - 1};
        // The random shift of 0 to 63 bits spreads the values over all magnitudes; unshifted ones
        // would nearly all have 19 or 20 digits.
        for (int i = 0; i < 1000; ++i) values.push_back(rng() >> (rng() % 64));
        for (const std::uint64_t value : values) {
            // Reset for each value, so that a remainder left from the previous one cannot pass.
            // The call below fills it, so the quotient must be checked before the rest.
            std::uint64_t rest = 0;
            EXPECT_EQ(DividedByPowerOfTen(value, count, rest), value / unit) << value;
            EXPECT_EQ(rest, value % unit) << value;
        }
    }
}

}  // namespace
}  // namespace vemtra
