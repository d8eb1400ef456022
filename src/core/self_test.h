#pragma once
// The validation a lab runs before use and after every update: the NIST StRD polynomial sets
// of degree 5 at most (Norris, Pontius, Wampler1-5), compiled into the program, each fitted
// by a calculation run at its degree and by the exact method, against the certified values.
//
// Passed when, on every set, the exact method's coefficients, their standard deviations and
// the residual standard deviation s, rounded to 15 significant digits, equal the certified
// 15-digit values; where a certified value is 0, the value must be below 1e-15 of the largest
// |reference value| of the set.
#include <optional>
#include <string>
#include <vector>

namespace vemtra {

struct SelfTestValue {
    std::string name;       // "B0", "sd(B0)", "s"
    std::string certified;  // as NIST writes it
    // Correct digits: -log10(|value - certified| / |certified|), at most 15 (the certified
    // values' own digits); against a certified 0, relative to the largest |reference value|.
    std::optional<double> reportDigits;  // the report's coefficients only
    double exactDigits = 0;
    long double exact = 0;
    bool matches = false;  // the exact value meets the certified one as stated above
};

struct SelfTestSet {
    std::string name;
    int degree = 0;
    std::vector<SelfTestValue> values;
    bool passed = false;
};

struct SelfTestResult {
    std::vector<SelfTestSet> sets;
    bool passed = false;
};

SelfTestResult RunSelfTest();

// The table vemtra-calc --selftest prints, lines ending in "\n".
std::string SelfTestText(const SelfTestResult& result);

}  // namespace vemtra
