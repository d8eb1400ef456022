// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The results a certificate prints, in one small structure filled from a fit's evidence. The
// certificate reads nothing else of the fit, so another fit (a weighted one) fills the same
// structure and the certificate stays as it is.
//
// U at a calibration point is that of a new reading there: the curve's uncertainty, the
// scatter s (both measured from the points, nu degrees of freedom) and, in full at every point
// (it does not average down with n), the reference standard's standard uncertainty U_std/k_std.
// The effective degrees of freedom (Welch-Satterthwaite) count the standard's part as exactly
// known: nu_eff = u^4 / (u_fit^4 / nu). k = 2; its coverage probability is stated at the
// smallest nu_eff of the points.
#include <optional>
#include <string>
#include <vector>

namespace vemtra {

struct FitEvidence;
struct FitPoint;

struct CertificateCoefficient {
    int power = 0;
    long double value = 0;  // correctly rounded exact coefficient
    std::optional<long double> standardUncertainty;
};

struct CertificatePoint {
    int line = 0;  // the input's line
    long double raw = 0, reference = 0, calculated = 0;
    long double difference = 0;  // calculated - reference
    long double expanded = 0;    // U
    long double standardUncertainty = 0;
    int nuEffective = 0;
    std::optional<long double> asFound;  // the previous polynomial at the raw reading
};

struct CertificateResults {
    std::string method;  // "least squares, unweighted"
    int order = 0;
    bool offset = false;
    std::string orderReason;
    std::vector<CertificateCoefficient> coefficients;
    std::vector<std::vector<long double>> correlation;
    int n = 0, nu = 0;
    std::optional<long double> s, rSquared;
    long double rss = 0, maxAbsDifference = 0;
    long double rawMin = 0, rawMax = 0;
    std::vector<CertificatePoint> points;
    long double k = 2;
    int nuEffectiveMin = 0;
    long double coverageProbability = 0;
    long double standardPart = 0;  // u of the reference standard carried in every U
    // Whether the data agree with the model and the known uncertainties (a chi-squared test);
    // none when the fit measures its scatter itself and has nothing to test.
    std::optional<bool> consistent;
    std::string consistencyText;
    // Why there are no results to certify (a singular or empty fit, no uncertainty); empty
    // when there are.
    std::string refusal;
};

// runPoints: the run's points (RunResult::points), for the readings as typed. standardU: the
// reference standard's standard uncertainty (its U / k). previous: the instrument's previous
// polynomial, power 0 first, evaluated at each raw reading as typed.
CertificateResults ResultsFromEvidence(const FitEvidence& evidence,
                                       const std::vector<FitPoint>& runPoints,
                                       long double standardU,
                                       const std::vector<long double>& previous);

}  // namespace vemtra
