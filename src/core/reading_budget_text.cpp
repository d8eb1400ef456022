// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reading_budget_text.h"

#include "core/number_format.h"
#include "core/value_uncertainty.h"

namespace vemtra {
namespace {

bool Forward(const EvaluatedReading& reading) {
    return reading.direction == ReadingDirection::Forward;
}

// The unit of what is typed and of what comes out.
const std::string& InUnit(const EvaluatedReading& reading, const QuantityUnits& units) {
    return Forward(reading) ? units.raw.unit : units.reference.unit;
}
const std::string& OutUnit(const EvaluatedReading& reading, const QuantityUnits& units) {
    return Forward(reading) ? units.reference.unit : units.raw.unit;
}

// "Reading 1500 mV: " or "Reference 10.5 degC: ".
std::string Lead(const EvaluatedReading& reading, const QuantityUnits& units) {
    return std::string(Forward(reading) ? "Reading " : "Reference ") +
           Suffixed(reading.typed, InUnit(reading, units)) + ": ";
}

// "8.90 +/- 0.55 degC (U, k = 2, about 95 % at nu_eff = infinite" with "raw reading " before
// an inverse result.
std::string ValueAndCoverage(const EvaluatedReading& reading, const ReadingBudget& b,
                             const QuantityUnits& units) {
    return std::string(Forward(reading) ? "" : "raw reading ") +
           Suffixed(ValueWithUncertaintyText(b.value, b.expanded), OutUnit(reading, units)) +
           " (U, " + BudgetCoverageText(b);
}

std::string Term(long double value, int digits, const std::string& unit) {
    return Suffixed(SignificantText(value, digits), unit);
}

// Columns of the table: the term, where it comes from, its value.
std::string Row(const std::string& term, const std::string& source, const std::string& value) {
    std::string row = "  " + term;
    row.resize(13, ' ');
    row += source;
    if (row.size() < 49)
        row.resize(49, ' ');
    else
        row += ' ';
    return row + value;
}

}  // namespace

std::string EffectiveDegreesText(const std::optional<long double>& nuEffective) {
    return nuEffective ? SignificantText(*nuEffective, 4) : std::string("infinite");
}

std::string BudgetCoverageText(const ReadingBudget& budget) {
    return "k = " + SignificantText(budget.k, 4) + ", " + CoveragePercentText(budget.coverage) +
           " at nu_eff = " + EffectiveDegreesText(budget.nuEffective);
}

std::string ReadingBudgetLine(const EvaluatedReading& reading, const QuantityUnits& units) {
    const std::string lead = Lead(reading, units);
    if (!reading.result.budget) return lead + "refused: " + reading.result.refusal;
    const ReadingBudget& b = *reading.result.budget;
    const std::string& unit = OutUnit(reading, units);
    return lead + ValueAndCoverage(reading, b, units) + "; u(curve) = " + Term(b.curve, 2, unit) +
           ", u(reading) = " + Term(b.reading, 2, unit) +
           ", u(common) = " + Term(b.common, 2, unit) +
           ", u(scatter) = " + Term(b.scatter, 2, unit) + ", u_c = " + Term(b.combined, 2, unit) +
           ")" + (b.extrapolated ? ", extrapolated" : "");
}

std::vector<std::string> ReadingBudgetLines(const EvaluatedReading& reading,
                                            const QuantityUnits& units) {
    const std::string lead = Lead(reading, units);
    if (!reading.result.budget) return {lead + "refused: " + reading.result.refusal};
    const ReadingBudget& b = *reading.result.budget;
    const std::string& unit = OutUnit(reading, units);
    const bool forward = Forward(reading);
    // The inverse divides every term by the slope |P'(x)|.
    const std::string through = forward ? "" : " / |P'(x)|";
    auto value = [&](long double v) { return Term(v, 7, unit); };
    std::vector<std::string> lines = {
        lead + ValueAndCoverage(reading, b, units) + ")" + (b.extrapolated ? ", extrapolated" : ""),
        Row("Term", "From", "u (standard)"),
        Row("curve", "sqrt(v' Cov v)" + through, value(b.curve)),
        Row("reading", forward ? "|P'(x0)| u(x0)" : "u(Y)" + through, value(b.reading)),
        Row("common", "u_common" + through, value(b.common)),
        Row("scatter", "s" + through, value(b.scatter)),
        Row("combined", "u_c, root sum of squares", value(b.combined)),
        Row("nu_eff", "Welch-Satterthwaite", EffectiveDegreesText(b.nuEffective)),
        Row("expanded", "U = k u_c, k = " + SignificantText(b.k, 4), value(b.expanded)),
    };
    return lines;
}

}  // namespace vemtra
