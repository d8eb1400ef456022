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
//
// With the points' uncertainties known (ResultsFromKnownFit) the fit is the weighted one, its
// covariance the known one, and U at a point is the budget of a reading there: the curve, the
// reading's own u (when given) and the reference standard as the common part; every term is
// known, so nu_eff is infinite and k = 2 (or 1.96 for Student's t at 95 %). The chi-squared test
// says whether the data agree with the uncertainties given.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/reading_budget.h"

namespace vemtra {

struct FitEvidence;
struct FitPoint;
struct KnownUncertaintyFit;
struct QuantityUnits;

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
    std::optional<int> nuEffective;      // none: infinite
    std::optional<long double> asFound;  // the previous polynomial at the raw reading
    // The point's known u(y) and u(x) as the weighted fit took them; none for an unweighted fit.
    std::optional<long double> uReference, uRaw;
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
    std::optional<int> nuEffectiveMin;  // none: infinite
    long double coverageProbability = 0;
    long double standardPart = 0;  // u of the reference standard carried in every U
    // Whether the data agree with the model and the known uncertainties (a chi-squared test);
    // none when the fit measures its scatter itself and has nothing to test.
    std::optional<bool> consistent;
    std::string consistencyText;
    // The known-uncertainty fit's chi^2 and P(chi^2_nu >= chi^2) (none when nu = 0); the
    // uncertainties given ("u(y) of the reference values: 0.5 at every point"); u of a reading.
    std::optional<long double> chiSquared, pValue;
    std::vector<std::string> uncertaintiesGiven;
    long double uReading = 0;
    // The fit with the known uncertainties, for the residual chart; none for an unweighted fit.
    std::shared_ptr<const KnownUncertaintyFit> known;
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

// The same from the fit with the points' known uncertainties (fit.error empty), whose common part
// is the reference standard's standard uncertainty. uReading: u of a reading in the raw unit.
CertificateResults ResultsFromKnownFit(const FitEvidence& evidence, const KnownUncertaintyFit& fit,
                                       const std::vector<FitPoint>& runPoints,
                                       const QuantityUnits& units, long double uReading,
                                       CoverageRule coverage,
                                       const std::vector<long double>& previous);

}  // namespace vemtra
