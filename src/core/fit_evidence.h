// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The evidence behind a calibration: exact least-squares coefficients, how many digits of the
// report's coefficients can be trusted, the uncertainties and statistics of the fit, and the
// comparison of orders 1 to 5 (core/order_comparison.h). The value of a new reading with its
// uncertainty is in core/prediction.h.
//
// Computed after a run from the points it used (RunResult::points); it never changes what the
// run shows or writes. Everything is exact or in high precision and rounded to the 80-bit
// format at the end. One plain structure, so the text block, JSON, CSV, the C header and the
// "Fit details" window all read the same numbers.
//
// Worked case: points (0, 1), (1, 3), (2, 7), (3, 13) at order 1 give the exact line
// y = 0 + 4x; residuals 1, -1, -1, 1; RSS = 4; nu = 2; s = sqrt(2);
// u(A[0]) = sqrt(2 * 7/10), u(A[1]) = sqrt(2 * 1/5).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/calculation_run.h"
#include "core/fresh_pages.h"
#include "core/order_comparison.h"
#include "core/prediction.h"

namespace vemtra {

// Why a fit has no exact coefficients (FitEvidence::singular), in every output that says so.
inline constexpr const char* kSingularReason = "fewer distinct rawdata values than coefficients";

struct ExactFitState;  // the exact solution, for Evaluate

// How one coefficient of the report compares with the exact least-squares value.
struct CoefficientEvidence {
    int power = 0;           // coefficient of x^power
    long double report = 0;  // the report's 80-bit value (normal equations)
    long double exact = 0;   // the exact solution, correctly rounded to 80 bits
    int trustDigits = 0;     // significant digits on which report agrees, 0..19
    // Standard uncertainty; none when nu == 0 or RSS == 0 (FitStatistics::uncertaintyWithheld).
    std::optional<long double> uncertainty;
};

// One point. Every output and the window take the sign and the line from here.
struct PointEvidence {
    int line = 0;  // editor line, counted from 1 as editors count ("line 19")
    // |studentized| beyond FitStatistics::outlierCritical: 5 % false alarms per data set.
    // (Beside line, in the room the 16-byte values leave: thousands of points are kept.)
    bool suspectedOutlier = false;
    long double x = 0;           // as the fit used it (offset subtracted)
    long double y = 0;           // reference value
    long double calculated = 0;  // the exact polynomial at x, rounded
    long double difference = 0;  // calculated - reference, the report's sign
    // Internally studentized residual: difference / (s * sqrt(1 - h)), the same sign; none
    // when nu == 0, RSS == 0 or h == 1.
    std::optional<long double> standardized;
    std::optional<long double> curveUncertainty;  // u_c(x); none when nu == 0 or RSS == 0
    // Externally studentized residual (core/outlier_rule.h), the sign of difference; none when
    // nu < 2, RSS == 0 or h == 1.
    std::optional<long double> studentized;
};

// Thousands of records, written once: their block may be backed by huge pages.
using PointRecords = std::vector<PointEvidence, FreshPagesAllocator<PointEvidence>>;

struct FitStatistics {
    int n = 0;                            // points
    int p = 0;                            // parameters, order + 1
    int nu = 0;                           // degrees of freedom n - p
    long double rss = 0;                  // residual sum of squares
    std::optional<long double> s;         // sqrt(RSS / nu), the regression's residual std deviation
    std::optional<long double> rSquared;  // none when every reference value is equal
    std::optional<long double> adjustedRSquared;  // none also when nu == 0
    long double maxAbsDifference = 0;
    int maxAbsDifferencePoint = -1;   // index into points, -1 with no points
    long double conditionNumber = 0;  // of the normal matrix X'X (2-norm estimate)
    // Of T'T, the same design in the centred and scaled variable of core/centred_basis.h.
    long double centredConditionNumber = 0;
    // The outlier rule for these n and nu (core/outlier_rule.h): the critical |studentized|,
    // none when nothing can be tested, and the rule in words.
    std::optional<long double> outlierCritical;
    std::string outlierRule;
    // s^2 (X'X)^-1 and its correlation matrix, p x p; empty when nu == 0 or RSS == 0.
    std::vector<std::vector<long double>> covariance;
    std::vector<std::vector<long double>> correlation;
    // Why there are no uncertainties, covariance or correlation: nu == 0 (nothing left to
    // measure the scatter with) or RSS == 0 (no scatter was measured); empty otherwise.
    std::string uncertaintyWithheld;
};

struct FitEvidence {
    bool singular = false;  // kSingularReason: no exact solution
    int order = 0;          // the order the run fitted
    bool offset = false;
    long double rawMin = 0, rawMax = 0;             // calibrated range of the raw readings as typed
    std::vector<CoefficientEvidence> coefficients;  // powers 0..order; empty when singular
    FitStatistics statistics;
    PointRecords points;
    OrderComparison orders;
    long double xMin = 0, xMax = 0;  // the calibrated range as the fit used it (offset subtracted)
    // Why no evidence was computed (no data points, or the values span too many orders of
    // magnitude); when not empty only order, offset and the counts n, p, nu are filled.
    std::string unavailable;
    // The exact solution behind these numbers, so a new reading is evaluated exactly too;
    // null when the evidence was put together by other means (Evaluate then works from the
    // rounded coefficients and covariance).
    std::shared_ptr<const ExactFitState> exact;
};

// The evidence of a finished run (ending Report). Throws PlatformError only for faults the
// run itself would have met; a singular system is reported in the result, not thrown.
FitEvidence ComputeEvidence(const RunResult& run);

}  // namespace vemtra
