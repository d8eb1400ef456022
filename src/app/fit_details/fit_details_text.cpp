// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fit_details/fit_details_text.h"

#include <QDir>
#include <QFileInfo>

#include "app/fit_details/known_fit_text.h"
#include "core/evaluated_reading.h"
#include "core/number_format.h"
#include "core/quantity_units.h"
#include "core/reading_budget_text.h"
#include "core/typed_reading.h"
#include "core/value_uncertainty.h"

namespace vemtra {
namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QString Number(double value, int digits) {
    return Q(SignificantText(value, digits));
}

}  // namespace

QString DetailsTitle(const QString& inputPath) {
    const QString name =
        inputPath.isEmpty() ? QStringLiteral("text not saved") : QFileInfo(inputPath).fileName();
    return QStringLiteral("Fit details \u2013 ") + name;
}

QString SuggestedName(const QString& inputPath, const QString& extension) {
    if (inputPath.isEmpty()) return "fit." + extension;
    const QFileInfo input(inputPath);
    return QDir(input.path()).filePath(input.completeBaseName() + "-fit." + extension);
}

QString OutlierText(const PlotPoint& point) {
    return QStringLiteral("line %1: difference %2, t = %3")
        .arg(point.line)
        .arg(Number(point.difference, 4), Number(point.studentized, 4));
}

QString PointText(const PlotPoint& point) {
    return QStringLiteral(
               "line %1\nraw %2\nreference %3\ncalculated %4\n"
               "difference (calculated \u2212 reference) %5")
        .arg(point.line)
        .arg(Number(point.raw, 10), Number(point.reference, 10), Number(point.calculated, 10),
             Number(point.difference, 6));
}

QString OrderLabel(int order, int recommended, int inUse) {
    QString label = QString::number(order);
    if (order == recommended) label += QStringLiteral(" \u2605");
    if (order == inUse) label += QStringLiteral(" \u25c0");
    return label;
}

QString OrderMarksText(int order, int recommended, int inUse) {
    QStringList marks;
    if (order == inUse) marks << "in use";
    if (order == recommended) marks << "recommended";
    return QStringLiteral("Order %1").arg(order) +
           (marks.isEmpty() ? QString() : ": " + marks.join(", "));
}

std::vector<std::vector<std::string>> StatisticsRows(const std::vector<std::string>& lines) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : lines) {
        // "n = 7, p = 3, nu = 4" holds three; a value never holds ", " followed by a name and " =
        // ".
        std::size_t start = 0;
        while (start < line.size()) {
            const std::size_t equals = line.find(" = ", start);
            if (equals == std::string::npos) {
                rows.push_back({line.substr(start), ""});
                break;
            }
            std::size_t end = line.find(", ", equals);
            if (end != std::string::npos && line.find(" = ", end) == std::string::npos)
                end = std::string::npos;
            rows.push_back({line.substr(start, equals - start),
                            line.substr(equals + 3, end == std::string::npos ? std::string::npos
                                                                             : end - equals - 3)});
            if (end == std::string::npos) break;
            start = end + 2;
        }
    }
    return rows;
}

QString EvaluationText(const std::optional<FitEvidence>& evidence, const QString& typed,
                       bool extrapolate, const std::string& unit) {
    // Read as the command line reads its readings; a character 8 bits cannot hold is no digit.
    const TypedReading reading = ReadTypedReading(typed.toLatin1().toStdString());
    if (reading.kind == TypedReading::Empty)
        return "Cannot evaluate: " + Q(reading.refusal) +
               ". Type a raw reading to see its value with its expanded uncertainty.";
    if (!evidence) return QStringLiteral("No evidence to evaluate with.");
    if (reading.kind != TypedReading::Value)
        return "Cannot evaluate: " + Q(reading.refusal) + ". Type a raw reading such as 1234.5.";
    const EvaluationResult result = Evaluate(*evidence, reading.value, extrapolate);
    if (!result.prediction) return "Cannot evaluate: " + Q(result.refusal) + '.';
    const Prediction& p = *result.prediction;
    // The words and rounding of vemtra-calc --evaluate, with the signs a window can show.
    return Q(Suffixed(ValueWithUncertaintyText(p.value, p.expanded, " \u00b1 "), unit) + "  (U, " +
             CoverageText(p.k, p.nu, "\u03bd") +
             "; u(curve) = " + SignificantText(p.curveUncertainty, 2) +
             ", u(prediction) = " + SignificantText(p.predictionUncertainty, 2) + ")" +
             (p.extrapolated ? ", extrapolated" : ""));
}

QString BudgetEvaluationText(const ReadingCurve& curve, const QString& typed, long double uReading,
                             bool extrapolate, const std::string& unit, CoverageRule rule) {
    const TypedReading reading = ReadTypedReading(typed.toLatin1().toStdString());
    if (reading.kind == TypedReading::Empty)
        return "Cannot evaluate: " + Q(reading.refusal) +
               ". Type a raw reading to see its value with its expanded uncertainty.";
    if (reading.kind != TypedReading::Value)
        return "Cannot evaluate: " + Q(reading.refusal) + ". Type a raw reading such as 1234.5.";
    const EvaluatedReading evaluated =
        EvaluateReading(curve, ReadingDirection::Forward, typed.toStdString(), reading.value,
                        uReading, extrapolate, rule);
    if (!evaluated.result.budget) return "Cannot evaluate: " + Q(evaluated.result.refusal) + '.';
    QuantityUnits units;
    units.reference.unit = unit;
    // The words and rounding of vemtra-calc --evaluate with its uncertainty options.
    return Q(ReadingBudgetLine(evaluated, units));
}

QString InverseEvaluationText(const ReadingCurve& curve, const QString& typed, long double uY,
                              const QuantityUnits& units, CoverageRule rule) {
    const TypedReading value = ReadTypedReading(typed.toLatin1().toStdString());
    if (value.kind == TypedReading::Empty)
        return "Type a reference value Y to see the raw reading that gives it, with its "
               "expanded uncertainty.";
    if (value.kind != TypedReading::Value)
        return "Cannot invert: " + Q(value.refusal) + ". Type a reference value such as 20.5.";
    const EvaluatedReading evaluated = EvaluateReading(
        curve, ReadingDirection::Inverse, typed.toStdString(), value.value, uY, false, rule);
    if (!evaluated.result.budget) return "Cannot invert: " + Q(evaluated.result.refusal) + '.';
    // The words and rounding of vemtra-calc --inverse.
    return Q(ReadingBudgetLine(evaluated, units));
}

}  // namespace vemtra
