// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/known_run.h"

#include "core/document_file.h"
#include "core/escaped_text.h"
#include "core/platform_error.h"
#include "core/report.h"

namespace vemtra::cli {

std::optional<std::vector<PointUncertainty>> ReadUncertaintiesOf(const std::string& option,
                                                                 const std::string& input,
                                                                 bool regularOnly,
                                                                 std::string& error,
                                                                 KnownRun::Fault& fault) {
    const std::string path = UncertaintiesPath(option, input);
    std::string bytes;
    try {
        bytes = regularOnly ? ReadRegularInputFile(path) : ReadInputFile(path);
    } catch (const PlatformError& failure) {
        error = failure.what();
        fault = KnownRun::Unreadable;
        return std::nullopt;
    }
    UncertaintyFile file = ParseUncertaintyFile(bytes);
    if (!file.error.empty()) {
        error = path + ": " + file.error;
        fault = KnownRun::InputError;
        return std::nullopt;
    }
    return std::move(file.values);
}

QuantityUnits UnitsOf(const InputRun& run, const std::optional<std::string>& rawUnit,
                      const std::optional<std::string>& refUnit) {
    QuantityUnits units = run.units;
    if (rawUnit) units.raw.unit = *rawUnit;
    if (refUnit) units.reference.unit = *refUnit;
    return units;
}

CoverageRule RuleOf(Coverage coverage) {
    return coverage == Coverage::StudentT95 ? CoverageRule::StudentT95 : CoverageRule::K2;
}

KnownRun MakeKnownRun(const UncertaintyOptions& asked, const std::string& input,
                      const InputRun& run, bool withCurve, bool regularOnly) {
    KnownRun known;
    const std::vector<FitPoint>& points = run.result.points;
    if (asked.GivesReference()) {
        UncertaintySpec given;
        given.ref = asked.ref;
        given.refRelative = asked.refRelative;
        given.raw = asked.raw;
        given.common = asked.common.value_or(0);
        if (asked.file) {
            given.perPoint =
                ReadUncertaintiesOf(*asked.file, input, regularOnly, known.error, known.fault);
            if (!given.perPoint) return known;
            const std::string count = UncertaintyCountError(given.perPoint->size(), points.size());
            if (!count.empty()) {
                known.error = UncertaintiesPath(*asked.file, input) + ": " + count;
                known.fault = KnownRun::InputError;
                return known;
            }
        }
        known.fit = FitWithKnownUncertainties(points, run.result.order, given);
        if (!known.fit->error.empty()) {
            known.error = "no weighted fit: " + known.fit->error;
            known.fault = KnownRun::Refused;
            return known;
        }
    }
    if (withCurve) {
        const long double offset = run.result.offset ? kMeOffset : 0.0L;
        known.curve = CurveForReadings(points, run.result.order, offset,
                                       known.fit ? &*known.fit : nullptr, asked.common.value_or(0));
    }
    return known;
}

}  // namespace vemtra::cli
