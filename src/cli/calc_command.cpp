// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/calc_command.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "cli/batch.h"
#include "cli/known_run.h"
#include "cli/options.h"
#include "cli/reading_evaluation.h"
#include "core/c_header.h"
#include "core/document_file.h"
#include "core/escaped_text.h"
#include "core/evaluated_reading.h"
#include "core/evidence_text.h"
#include "core/exit_status.h"
#include "core/fit_evidence.h"
#include "core/fit_json.h"
#include "core/input_run.h"
#include "core/known_uncertainty_text.h"
#include "core/number_format.h"
#include "core/platform_error.h"
#include "core/point_table.h"
#include "core/reading_budget_text.h"
#include "core/report_figures.h"
#include "core/self_test.h"
#include "core/version.h"

namespace vemtra::cli {
namespace {

void WriteText(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

// An error as the error box words it, without the full stop the box adds; a control
// character from a file name or a list shown escaped.
int ReportPlatformError(std::FILE* err, std::string_view message) {
    WriteText(err, EscapeControls(message) + "\n");
    return kExitPlatformError;
}

// How --output writes: through a link the user keeps there (not one another user planted in a
// shared folder), never over an input.
WriteRules OutputRules(const std::vector<FileId>& inputs) {
    WriteRules rules;
    rules.inputs = &inputs;
    return rules;
}

// The inputs no results may replace: the input file and the readings list.
std::vector<FileId> InputIds(const CalcOptions& options) {
    std::vector<FileId> ids;
    std::vector<std::string> paths = options.inputs;
    if (options.evaluateFile) paths.push_back(*options.evaluateFile);
    for (const std::string& path : paths)
        if (path != "-")
            if (const std::optional<FileId> id = IdOfFile(path)) ids.push_back(*id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::string CoefficientLines(const RunResult& result) {
    std::string text;
    for (int j = 0; j <= result.order; ++j)
        text += "A[" + std::to_string(j) + "] = " + Exponent21(result.coefficients[j + 1]) + "\n";
    return text;
}

// Where the results go as they are made. Standard output gets them in one write at the end;
// the --output file takes them as they come (a text megabytes long never stands in memory) and
// replaces the earlier file only when Finish commits it, so a run that fails on the way, or
// gives no bytes at all, leaves it as it was. A results file is written as the window's Write
// to file does.
class ResultsSink {
  public:
    explicit ResultsSink(const CalcOptions& options) : options_(options) {}
    void Write(std::string_view bytes) {
        if (bytes.empty()) return;
        const std::size_t keep = std::min<std::size_t>(bytes.size(), kTail);
        tail_ = (tail_ + std::string(bytes.substr(bytes.size() - keep)));
        if (tail_.size() > kTail) tail_.erase(0, tail_.size() - kTail);
        written_ = true;
        if (!options_.output) {
            held_.append(bytes);
            return;
        }
        if (!error_.empty()) return;
        try {
            if (!file_) {
                inputs_ = InputIds(options_);
                file_.emplace(*options_.output, OutputRules(inputs_));
            }
            file_->Write(bytes);
        } catch (const PlatformError& error) {
            error_ = error.what();  // told by Finish, after whatever stopped the run
            file_.reset();
        }
    }
    TextWriter Writer() {
        return [this](std::string_view bytes) { Write(bytes); };
    }
    bool Empty() const { return !written_; }
    bool EndsWith(std::string_view text) const { return tail_.ends_with(text); }
    // Writes what standard output is due, or commits the file; false after reporting why not.
    bool Finish(std::FILE* out, std::FILE* err) {
        if (!written_) return true;
        if (!options_.output) {
            errno = 0;
            const bool all = std::fwrite(held_.data(), 1, held_.size(), out) == held_.size();
            if (std::fflush(out) == 0 && all) return true;
            // A reader that stopped early (| head) wants no more, and no complaint either.
            if (errno != EPIPE) ReportPlatformError(err, kStreamWriteError);
            return false;
        }
        try {
            if (error_.empty()) file_->Commit();
        } catch (const PlatformError& error) {
            error_ = error.what();
        }
        if (error_.empty()) return true;
        ReportPlatformError(err, error_);
        return false;
    }

  private:
    static constexpr std::size_t kTail = 4;  // enough to tell an empty line at the end
    const CalcOptions& options_;
    std::vector<FileId> inputs_;  // the replacement's rules point at them
    std::optional<FileReplacement> file_;
    std::string held_, tail_, error_;
    bool written_ = false;
};

void WriteLines(ResultsSink& sink, const std::vector<std::string>& lines, const char* lineEnd) {
    std::string text;
    for (const std::string& line : lines) text.append(line).append(lineEnd);
    sink.Write(text);
}

// The readings of --evaluate (with an uncertainty option) and the reference values of
// --inverse through the full budget, in the order asked.
std::vector<EvaluatedReading> BudgetReadings(const CalcOptions& options, const KnownRun& known) {
    std::vector<EvaluatedReading> readings;
    if (!known.curve) return readings;
    const long double u = options.uncertainty.reading.value_or(0);
    const CoverageRule rule = RuleOf(options.coverage);
    // JSON gives every reading with its budget, also without an uncertainty option.
    if (options.uncertainty.AsksBudget() || options.format == OutputFormat::Json)
        for (const Reading& reading : options.readings)
            readings.push_back(EvaluateReading(*known.curve, ReadingDirection::Forward,
                                               reading.text, reading.value, u, options.extrapolate,
                                               rule));
    for (const Reading& value : options.inverse)
        readings.push_back(EvaluateReading(*known.curve, ReadingDirection::Inverse, value.text,
                                           value.value, u, options.extrapolate, rule));
    return readings;
}

// Each reading a line. Returns false when one of them could not be given.
bool AppendBudgets(const CalcOptions& options, const KnownRun& known, ResultsSink& sink,
                   const char* lineEnd) {
    bool allGiven = true;
    for (const EvaluatedReading& reading : BudgetReadings(options, known)) {
        std::string line = ReadingBudgetLine(reading, known.units);
        if (!reading.result.budget) {
            allGiven = false;
            if (reading.direction == ReadingDirection::Forward &&
                reading.result.refusal.find("outside") != std::string::npos)
                line += " (--extrapolate evaluates it anyway)";
        }
        sink.Write(line + lineEnd);
    }
    return allGiven;
}

// The blocks asked for after the report (or the coefficient lines), each set off by an empty
// line. evidence is null when nothing asked needs it; known when an uncertainty option was
// given (its fit, when weighted, takes the place of the unweighted fit's evidence and order
// comparison). Returns false when something asked for could not be given.
bool AppendEvidence(const CalcOptions& options, const FitEvidence* evidence, const KnownRun* known,
                    ResultsSink& sink, const char* lineEnd) {
    const std::string blank = std::string(lineEnd) + lineEnd;
    auto separate = [&] {
        if (!sink.Empty() && !sink.EndsWith(blank)) sink.Write(lineEnd);
    };
    bool allGiven = true;
    if (options.uncertainty.GivesReference()) {
        if (known && known->fit && (options.evidence || options.compareOrders)) {
            separate();
            WriteLines(sink,
                       options.evidence ? KnownUncertaintyLines(*known->fit, known->units)
                                        : ChiSquaredOrderLines(known->fit->orders),
                       lineEnd);
        }
    } else if (evidence != nullptr) {
        if (options.evidence) {
            separate();
            WriteEvidenceText(*evidence, lineEnd, sink.Writer());
        }
        allGiven = evidence->unavailable.empty();
        if (!allGiven && options.compareOrders && !options.evidence) {
            separate();
            sink.Write("Order comparison not computed: " + evidence->unavailable + "." + lineEnd);
        } else if (allGiven && (options.evidence || options.compareOrders)) {
            separate();
            WriteLines(sink, OrderComparisonLines(evidence->orders), lineEnd);
        }
    }
    if (!options.readings.empty() && evidence != nullptr && !options.uncertainty.AsksBudget()) {
        separate();
        for (const Reading& reading : options.readings) {
            const EvaluationResult result =
                Evaluate(*evidence, reading.value, options.extrapolate, options.coverage);
            std::string line = EvaluationLine(reading.value, result);
            if (!result.prediction) {
                allGiven = false;
                if (result.refusal.find("outside") != std::string::npos)
                    line += " (--extrapolate evaluates it anyway)";
            }
            sink.Write(line + lineEnd);
        }
    }
    const bool budgets =
        !options.inverse.empty() || (options.uncertainty.AsksBudget() && !options.readings.empty());
    if (known && known->curve && budgets) {
        // The plain readings above (if any) and these make one block.
        if (options.uncertainty.AsksBudget() || options.readings.empty()) separate();
        allGiven = AppendBudgets(options, *known, sink, lineEnd) && allGiven;
    }
    return allGiven;
}

std::string ExactCoefficientLines(const FitEvidence& evidence) {
    std::string text;
    for (const CoefficientEvidence& c : evidence.coefficients)
        text += "A[" + std::to_string(c.power) + "] = " + Exponent21(c.exact) + "\n";
    return text;
}

bool NeedsEvidence(const CalcOptions& options) {
    // With known uncertainties the readings and the evidence come from the weighted fit.
    const bool plainReadings =
        !options.uncertainty.AsksBudget() && (!options.readings.empty() || options.evaluateFile);
    const bool plainEvidence =
        !options.uncertainty.GivesReference() && (options.evidence || options.compareOrders);
    return options.exact || plainEvidence || plainReadings ||
           options.format != OutputFormat::Report;
}

// The known uncertainties' part of the run: the weighted fit, the curve for readings.
bool JsonReadings(const CalcOptions& options) {
    return options.format == OutputFormat::Json &&
           (!options.readings.empty() || !options.inverse.empty());
}

bool NeedsKnownRun(const CalcOptions& options) {
    return options.uncertainty.AsksBudget() || !options.inverse.empty() || JsonReadings(options);
}

bool NeedsReadingCurve(const CalcOptions& options) {
    return !options.inverse.empty() || JsonReadings(options) ||
           (options.uncertainty.AsksBudget() &&
            (!options.readings.empty() || options.evaluateFile));
}

int StatusOf(KnownRun::Fault fault) {
    switch (fault) {
        case KnownRun::Unreadable:
            return kExitPlatformError;
        case KnownRun::InputError:
            return kExitInputError;
        case KnownRun::Refused:
            return kExitRefused;
        case KnownRun::None:
            break;
    }
    return kExitReport;
}

// Writes the results where the options send them; an empty text writes nothing, so a failed
// run never replaces an earlier results file.
bool WriteResults(const CalcOptions& options, std::string_view bytes, std::FILE* out,
                  std::FILE* err) {
    ResultsSink sink(options);
    sink.Write(bytes);
    return sink.Finish(out, err);
}

int StatusOf(Outcome outcome) {
    switch (outcome) {
        case Outcome::Report:
            return kExitReport;
        case Outcome::InputError:
            return kExitInputError;
        case Outcome::Stopped:
        case Outcome::Unreadable:
            break;
    }
    return kExitPlatformError;
}

// The report, or the coefficients, with the evidence blocks asked for.
void ReportResults(const CalcOptions& options, const InputRun& run, const FitEvidence* evidence,
                   const KnownRun* known, int& status, std::string& stopMessage,
                   ResultsSink& sink) {
    const char* lineEnd = "\r\n";  // as the report's lines end
    if (!options.coefficients) {
        sink.Write(run.paneBytes);
    } else if (status == kExitReport) {
        lineEnd = "\n";
        if (!options.exact) {
            sink.Write(CoefficientLines(run.result));
        } else if (evidence->singular || !evidence->unavailable.empty()) {
            status = kExitRefused;
            stopMessage = std::string("no exact coefficients: ") +
                          (evidence->singular ? kSingularReason : evidence->unavailable.c_str());
        } else {
            sink.Write(ExactCoefficientLines(*evidence));
        }
    }
    if ((evidence != nullptr || known != nullptr) && status == kExitReport &&
        !AppendEvidence(options, evidence, known, sink, lineEnd))
        status = kExitRefused;
}

// --evaluate-file: each record goes out as its line is read, to standard output or into the
// --output file, which replaces the old one only once the whole list is read. Returns the
// exit status.
int EvaluateReadingsTo(const CalcOptions& options, const ReadingColumns& columns, std::FILE* out,
                       std::FILE* err) {
    const std::vector<FileId> inputs = InputIds(options);
    std::optional<FileReplacement> file;
    try {
        if (options.output) file.emplace(*options.output, OutputRules(inputs));
    } catch (const PlatformError& error) {
        return ReportPlatformError(err, error.what());
    }
    bool outputFailed = false;
    const auto records = [&](std::string_view record) {
        if (file)
            file->Write(record);
        else
            outputFailed |= std::fwrite(record.data(), 1, record.size(), out) != record.size();
    };
    const ReadingsEvaluation evaluation =
        EvaluateReadingsFile(*options.evaluateFile, columns, records, err);
    // Dropped unfinished, the replacement leaves the old file as it was.
    if (!evaluation.error.empty()) return ReportPlatformError(err, evaluation.error);
    try {
        if (file) file->Commit();
    } catch (const PlatformError& error) {
        return ReportPlatformError(err, error.what());
    }
    if (outputFailed || std::fflush(out) != 0) return ReportPlatformError(err, kStreamWriteError);
    return evaluation.refused > 0 ? kExitRefused : kExitReport;
}

const KnownUncertaintyFit* KnownFitOf(const KnownRun* known) {
    return known != nullptr && known->fit ? &*known->fit : nullptr;
}

// The results of one input in the machine-readable form the options ask for.
void FormattedResults(const CalcOptions& options, const InputRun& run, const FitEvidence* evidence,
                      const KnownRun* known, int& status, std::FILE* out, std::FILE* err,
                      ResultsSink& sink) {
    const std::string& input = options.inputs.front();
    if (options.evaluateFile) {
        if (known != nullptr && known->curve)
            status = EvaluateReadingsTo(
                options,
                BudgetColumns(*known->curve, options.uncertainty.reading.value_or(0),
                              options.extrapolate, RuleOf(options.coverage)),
                out, err);
        else if (known == nullptr && evidence != nullptr)
            status = EvaluateReadingsTo(
                options, PredictionColumns(*evidence, options.extrapolate, options.coverage), out,
                err);
        return;
    }
    switch (options.format) {
        case OutputFormat::Json: {
            FitJsonSource source{input, options.order, options.meOffset, status, &run, evidence};
            // Units the input or the options name show in every document.
            const QuantityUnits units = UnitsOf(run, options.rawUnit, options.refUnit);
            source.units = &units;
            if (known != nullptr) {
                source.weighted = known->fit ? &*known->fit : nullptr;
                source.readings = BudgetReadings(options, *known);
                for (const EvaluatedReading& reading : source.readings)
                    if (!reading.result.budget && status == kExitReport) status = kExitRefused;
                source.exitStatus = status;
            }
            WriteFitJson(source, sink.Writer());
            return;
        }
        case OutputFormat::Csv:
            // The weighted curve could not be made: its error is told, no table in its place.
            if (known != nullptr && !known->error.empty()) return;
            if (evidence != nullptr)
                sink.Write(PointTableCsv(run.result, evidence, KnownFitOf(known)));
            return;
        case OutputFormat::C:
        case OutputFormat::Report:
            break;
    }
    if (evidence == nullptr || (known != nullptr && !known->error.empty())) return;
    if (const std::string refusal = CHeaderRefusal(run.result, evidence, KnownFitOf(known));
        !refusal.empty()) {
        status = kExitRefused;
        WriteText(err, "no C header: " + refusal + "\n");
        return;
    }
    sink.Write(CHeaderOf(run.result, evidence, input, KnownFitOf(known)));
}

}  // namespace

int RunCalcCommand(const std::vector<std::string_view>& args, std::FILE* out, std::FILE* err) {
    const ParsedArguments parsed = ParseArguments(args);
    const CalcOptions& options = parsed.options;
    if (options.help) {
        WriteText(out, kUsageText);
        return kExitReport;
    }
    if (options.version) {
        WriteText(out, "vemtra-calc " VEMTRA_VERSION "\n");
        return kExitReport;
    }
    if (!parsed.error.empty()) {
        WriteText(err, "vemtra-calc: " + parsed.error +
                           "\nTry 'vemtra-calc --help' for more information.\n");
        return kExitUsage;
    }

    if (options.selfTest) {
        const SelfTestResult result = RunSelfTest();
        if (!WriteResults(options, SelfTestText(result), out, err)) return kExitPlatformError;
        return result.passed ? kExitReport : kExitSelfTestFailed;
    }
    if (options.outputDir) {
        return RunBatch(
            {options.inputs, *options.outputDir, options.order, options.meOffset, options.force,
             options.tolerance, options.jobs, options.format == OutputFormat::Json,
             options.uncertainty, options.rawUnit, options.refUnit},
            out, err);
    }

    // Message boxes go to standard error as they come; JSON keeps them all too.
    const bool formatted = options.format != OutputFormat::Report || options.evaluateFile;
    const std::size_t keep = options.format == OutputFormat::Json ? SIZE_MAX : 0;
    // The other forms never show the report: the run need not write its text.
    const InputRun run = RunInput(options.inputs.front(), options.order, options.meOffset, err,
                                  keep, InputKind::Any, !formatted);
    // An input that cannot be loaded gives nothing but its error (and a JSON document saying so).
    if (run.outcome == Outcome::Unreadable && options.format != OutputFormat::Json)
        return ReportPlatformError(err, run.error);
    int status = StatusOf(run.outcome);
    std::string stopMessage = run.error;

    // The additions come only after a report, computed from the points the run used; without
    // them the output is the report's bytes as they are.
    std::optional<FitEvidence> evidence;
    std::optional<KnownRun> known;
    ResultsSink sink(options);
    bool made = false;  // the results were made to the end: only then are they written
    try {
        if (status == kExitReport && NeedsEvidence(options)) {
            try {
                evidence = ComputeEvidence(run.result);
            } catch (const PlatformError& error) {
                // The report still stands; only what needed the evidence is missing.
                status = kExitPlatformError;
                stopMessage = error.what();
            }
        }
        if (status == kExitReport && NeedsKnownRun(options)) {
            known = MakeKnownRun(options.uncertainty, options.inputs.front(), run,
                                 NeedsReadingCurve(options), false);
            known->units = UnitsOf(run, options.rawUnit, options.refUnit);
            if (!known->error.empty()) {
                // The report still stands; what the uncertainties were to add is missing.
                status = StatusOf(known->fault);
                stopMessage = known->error;
            }
        }
        const FitEvidence* given = evidence ? &*evidence : nullptr;
        const KnownRun* knownGiven = known ? &*known : nullptr;
        if (formatted)
            FormattedResults(options, run, given, knownGiven, status, out, err, sink);
        else
            ReportResults(options, run, given, knownGiven, status, stopMessage, sink);
        made = true;
    } catch (const PlatformError& error) {
        status = kExitPlatformError;
        stopMessage = error.what();
    } catch (const std::bad_alloc&) {
        status = kExitPlatformError;
        stopMessage = kOutOfMemory;
    }
    if (!stopMessage.empty()) ReportPlatformError(err, stopMessage);
    if (made && !sink.Finish(out, err)) return kExitPlatformError;
    return status;
}

}  // namespace vemtra::cli
