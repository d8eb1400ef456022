// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/json_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

namespace vemtra {
namespace {

std::string Ours(double value) {
    char text[kJsonNumberRoom];
    const char* end = JsonNumberChars(text, value);
    return std::string(text, static_cast<std::size_t>(end - text));
}

std::string Library(double value) {
    char text[64];
    const char* end = nlohmann::detail::to_chars(text, text + sizeof text, value);
    return std::string(text, static_cast<std::size_t>(end - text));
}

// The values whose text differs from the library's, each with its bits (the first ten).
std::string Differences(const std::vector<double>& values) {
    std::string shown;
    int count = 0;
    for (const double value : values) {
        if (!std::isfinite(value)) continue;
        char ours[kJsonNumberRoom];
        char library[64];
        const char* oursEnd = JsonNumberChars(ours, value);
        const char* libraryEnd = nlohmann::detail::to_chars(library, library + 64, value);
        if (oursEnd - ours == libraryEnd - library &&
            std::memcmp(ours, library, static_cast<std::size_t>(oursEnd - ours)) == 0)
            continue;
        if (++count > 10) continue;
        char bits[24];
        std::snprintf(bits, sizeof bits, "%016llx",
                      static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
        shown += std::string(bits) + ": library " +
                 std::string(library, static_cast<std::size_t>(libraryEnd - library)) + ", ours " +
                 std::string(ours, static_cast<std::size_t>(oursEnd - ours)) + "\n";
    }
    if (count > 10) shown += std::to_string(count) + " in all\n";
    return shown;
}

// Each value with its neighbours up to steps places either way, and the negatives of all.
std::vector<double> WithNeighbours(const std::vector<double>& centres, int steps) {
    std::vector<double> values;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    for (const double centre : centres) {
        values.push_back(centre);
        double up = centre, down = centre;
        for (int i = 0; i < steps; ++i) {
            up = std::nextafter(up, kInf);
            down = std::nextafter(down, -kInf);
            values.push_back(up);
            values.push_back(down);
        }
    }
    const std::size_t positive = values.size();
    for (std::size_t i = 0; i < positive; ++i) values.push_back(-values[i]);
    return values;
}

double Decimal(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

TEST(JsonNumberTest, LaysOutEachFormAsTheLibraryDoes) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1.0, "1.0"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {1e-4, "0.0001"},
        {1.5e-4, "0.00015"},
        {1e-5, "1e-05"},
        {-1.25e-5, "-1.25e-05"},
        {123456789012345.0, "123456789012345.0"},
        {999999999999999.0, "999999999999999.0"},
        {1e15, "1e+15"},
        {1234567890123456.0, "1.234567890123456e+15"},
        {1e100, "1e+100"},
        {5e-324, "5e-324"},
        {DBL_MIN, "2.2250738585072014e-308"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {15373.0, "15373.0"},
        {-40.000001699646326, "-40.000001699646326"},
        {7.418748180852455e-07, "7.418748180852455e-07"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ours(c.value), c.text);
        EXPECT_EQ(Library(c.value), c.text);  // the table itself is the library's text
    }
    std::string out = "[";
    AppendJsonNumber(out, 0.5);
    AppendJsonNumber(out, -3e300);
    EXPECT_EQ(out, "[0.5-3e+300");
}

TEST(JsonNumberTest, MatchesTheLibraryOnRandomBitPatterns) {
    std::mt19937_64 rng(20261215);
    std::vector<double> values(300000);
    for (double& value : values) value = std::bit_cast<double>(rng());
    EXPECT_EQ(Differences(values), "");
}

TEST(JsonNumberTest, MatchesTheLibraryOnCalibrationLikeValues) {
    std::mt19937_64 rng(7);
    std::vector<double> values;
    // Readings typed with 4 to 6 decimals in -1000..1000: the double nearest to the decimal.
    for (int decimals = 4; decimals <= 6; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        std::uniform_int_distribution<std::int64_t> units(-static_cast<std::int64_t>(1000 * scale),
                                                          static_cast<std::int64_t>(1000 * scale));
        for (int i = 0; i < 30000; ++i) values.push_back(static_cast<double>(units(rng)) / scale);
    }
    // Small differences and uncertainties, 1e-12..1e-3 spread evenly in the exponent.
    std::uniform_real_distribution<double> exponent(-12.0, -3.0);
    for (int i = 0; i < 50000; ++i) values.push_back(std::pow(10.0, exponent(rng)));
    // Calculated values: a reading plus a small error, all 17 digits.
    std::normal_distribution<double> error(0.0, 2e-4);
    for (int i = 0; i < 30000; ++i)
        values.push_back(static_cast<double>(static_cast<long double>(i) / 7.0L + error(rng)));
    // Integral raw readings.
    for (int i = -1000; i <= 70000; ++i) values.push_back(i);
    EXPECT_EQ(Differences(values), "");
}

TEST(JsonNumberTest, MatchesTheLibraryAtBoundaries) {
    std::vector<double> centres = {DBL_MIN, DBL_MAX, DBL_TRUE_MIN, 2 * DBL_TRUE_MIN};
    // Every binary exponent: the power of two (whose lower neighbour is nearer), the next
    // significands and the last one.
    for (std::uint64_t biased = 0; biased < 2047; ++biased) {
        for (const std::uint64_t fraction :
             {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2}, (std::uint64_t{1} << 51),
              (std::uint64_t{1} << 52) - 1})
            centres.push_back(std::bit_cast<double>((biased << 52) | fraction));
    }
    // Every power of ten a double reaches, and the points where the layout changes.
    for (int e = -324; e <= 308; ++e) centres.push_back(Decimal("1e" + std::to_string(e)));
    for (const char* text : {"1e15", "1e16", "1e-4", "1e-5", "999999999999999.9",
                             "99999999999999.99", "0.00009999999999999999", "9.999999999999999e-5"})
        centres.push_back(Decimal(text));
    // Subnormals: the smallest multiples and the largest ones.
    for (std::uint64_t k = 1; k <= 2000; ++k) {
        centres.push_back(std::bit_cast<double>(k));
        centres.push_back(std::bit_cast<double>((std::uint64_t{1} << 52) - k));
    }
    // Integers: around 2^53 (where doubles stop holding every integer), 10^k and 2^k.
    for (int k = 0; k < 64; ++k) centres.push_back(std::ldexp(1.0, k) - 1);
    for (int k = 0; k <= 22; ++k) centres.push_back(std::pow(10.0, k) - 1);
    for (std::int64_t k = -100; k <= 100; ++k)
        centres.push_back(static_cast<double>((std::int64_t{1} << 53) + k));
    EXPECT_EQ(Differences(WithNeighbours(centres, 3)), "");
    EXPECT_EQ(Differences({0.0, -0.0}), "");
}

// Whole numbers take a route of their own below 10^15: every one up to a million, random ones of
// every length up to 10^15 and either side of it, and the neighbours of each (not whole).
TEST(JsonNumberTest, MatchesTheLibraryOnWholeNumbers) {
    std::vector<double> values;
    for (int k = 0; k <= 1000000; ++k) values.push_back(k);
    std::mt19937_64 rng(15);
    for (int i = 0; i < 200000; ++i) {
        const auto digits = static_cast<int>(rng() % 17);
        values.push_back(
            static_cast<double>(rng() % static_cast<std::uint64_t>(std::pow(10.0, digits) + 1)));
    }
    for (const double v : {1e15, 1e15 - 1, 1e15 - 0.5, 1e15 - 0.125, 999999999999999.0, 1e14})
        values.push_back(v);
    EXPECT_EQ(Differences(values), "");
    EXPECT_EQ(
        Differences(WithNeighbours(std::vector<double>(values.end() - 2006, values.end()), 2)), "");
}

}  // namespace
}  // namespace vemtra
