// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The value of a new raw reading on a fitted curve, with its uncertainty: exactly from the
// evidence's exact solution when it has one, else from its rounded coefficients and covariance.
#include <optional>
#include <string>

namespace vemtra {

struct FitEvidence;

enum class Coverage { K2, StudentT95 };

struct Prediction {
    long double value = 0;                  // the polynomial at the reading
    long double curveUncertainty = 0;       // u_c = sqrt(v' Cov v)
    long double predictionUncertainty = 0;  // sqrt(u_c^2 + s^2)
    long double k = 2;                      // coverage factor
    long double expanded = 0;               // U = k * predictionUncertainty
    int nu = 0;                             // degrees of freedom of s
    long double coverageProbability = 0;    // what k covers at nu (Student's t)
    bool extrapolated = false;              // the reading lies outside the calibrated range
};

struct EvaluationResult {
    std::optional<Prediction> prediction;
    // Why there is no prediction: outside the range, nu == 0 or RSS == 0, a value that is not
    // finite, ...
    std::string refusal;
};

// A new raw reading as typed (the offset is subtracted here when the run used it).
EvaluationResult Evaluate(const FitEvidence& evidence, long double rawReading, bool extrapolate,
                          Coverage coverage = Coverage::K2);

}  // namespace vemtra
