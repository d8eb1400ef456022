// SPDX-License-Identifier: GPL-3.0-or-later
// Accuracy of the fit against the certified results of the NIST StRD polynomial sets.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/polynom.h"

namespace vemtra {
namespace {

const std::string kStrd = std::string(VEMTRA_STRD) + "/";

long double ParseNumber(const std::string& token) {
    long double value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    EXPECT_TRUE(error == std::errc() && end == token.data() + token.size()) << token;
    return value;
}

// The data lines of a set's file: "x y" after one comment line.
std::vector<std::pair<long double, long double>> ReadPoints(const std::string& set) {
    std::ifstream file(kStrd + set + ".CID", std::ios::binary);
    EXPECT_TRUE(file) << set;
    std::vector<std::pair<long double, long double>> points;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == ';' || line == "\r") continue;
        std::istringstream fields(line);
        std::string x, y;
        fields >> x >> y;
        points.emplace_back(ParseNumber(x), ParseNumber(y));
    }
    return points;
}

// The certified coefficients B0..Bk of a set.
std::vector<long double> ReadCertified(const std::string& set, int& degree) {
    std::ifstream file(kStrd + "certified.txt");
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        if (name != set) continue;
        fields >> degree;
        std::vector<long double> coefficients;
        for (std::string token; fields >> token;) coefficients.push_back(ParseNumber(token));
        return coefficients;
    }
    ADD_FAILURE() << "no certified values for " << set;
    return {};
}

// Correct significant digits: the log relative error, capped where the certified values'
// own 15 digits end.
double CorrectDigits(long double value, long double certified) {
    const long double error = std::fabs(value - certified);
    if (error == 0) return 15;
    return std::min(15.0, static_cast<double>(-std::log10(error / std::fabs(certified))));
}

struct AccuracyCase {
    const char* set;
    std::vector<double> minimumDigits;  // per coefficient, a little below the digits measured
    friend void PrintTo(const AccuracyCase& c, std::ostream* os) { *os << c.set; }
};

class StrdAccuracy : public testing::TestWithParam<AccuracyCase> {};

TEST_P(StrdAccuracy, CoefficientsMatchTheCertifiedValues) {
    const AccuracyCase& c = GetParam();
    int degree = -1;
    const std::vector<long double> certified = ReadCertified(c.set, degree);
    const auto points = ReadPoints(c.set);
    ASSERT_EQ(certified.size(), static_cast<std::size_t>(degree + 1));
    ASSERT_FALSE(points.empty());

    auto x = std::make_unique<TDataArray>();
    auto y = std::make_unique<TDataArray>();
    auto coefficients = std::make_unique<TDataArray>();
    for (std::size_t i = 0; i < points.size(); ++i) {
        (*x)[i] = points[i].first;
        (*y)[i] = points[i].second;
    }
    PolyFit(*x, *y, static_cast<std::int32_t>(points.size()), degree, *coefficients);

    std::ostringstream measured;
    for (int k = 0; k <= degree; ++k) {
        const double digits = CorrectDigits((*coefficients)[k + 1], certified[k]);
        measured << " " << std::fixed << std::setprecision(1) << digits;
        EXPECT_GE(digits, c.minimumDigits.at(k)) << "B" << k;
    }
    RecordProperty("digits", measured.str());
    std::cout << "[ digits   ] " << c.set << ":" << measured.str() << "\n";
}

INSTANTIATE_TEST_SUITE_P(Nist, StrdAccuracy,
                         testing::Values(
                             // Measured: 14.9 14.4
                             AccuracyCase{"Norris", {14.5, 14.0}},
                             // Measured: 15.0 15.0 15.0 (as far as the certified digits go)
                             AccuracyCase{"Pontius", {14.5, 14.5, 14.5}},
                             // Measured for all four: 10.3 9.9 10.4 11.2 12.5 14.2
                             AccuracyCase{"Wampler1", {10.0, 9.5, 10.0, 11.0, 12.0, 14.0}},
                             AccuracyCase{"Wampler3", {10.0, 9.5, 10.0, 11.0, 12.0, 14.0}},
                             AccuracyCase{"Wampler4", {10.0, 9.5, 10.0, 11.0, 12.0, 14.0}},
                             AccuracyCase{"Wampler5", {10.0, 9.5, 10.0, 11.0, 12.0, 14.0}},
                             // Measured: 15.0 13.7 13.2 13.1 13.3 14.1
                             AccuracyCase{"Wampler2", {14.5, 13.5, 13.0, 13.0, 13.0, 14.0}}),
                         [](const testing::TestParamInfo<AccuracyCase>& info) {
                             return std::string(info.param.set);
                         });

}  // namespace
}  // namespace vemtra
