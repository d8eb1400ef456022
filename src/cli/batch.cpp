// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/batch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "cli/known_run.h"
#include "core/csv_text.h"
#include "core/document_file.h"
#include "core/escaped_text.h"
#include "core/exit_status.h"
#include "core/input_document.h"
#include "core/input_run.h"
#include "core/known_uncertainty_text.h"
#include "core/number_format.h"
#include "core/platform_error.h"
#include "core/report_figures.h"

namespace vemtra::cli {
namespace {

using Clock = std::chrono::steady_clock;

std::string ResultsPath(const BatchSettings& settings, const std::string& input) {
    const std::string_view name = std::string_view(input).substr(input.rfind('/') + 1);
    std::string path = settings.outputDir;
    if (!path.ends_with('/')) path += '/';
    return path + ResultsFileName(name);
}

// Why a run gave no report, in one line: its first message box, or the error that stopped it.
std::string Reason(const InputRun& run) {
    if (!run.error.empty()) return run.error;
    if (run.messages.empty()) return "";
    std::string reason = Latin1ToUtf8(run.messages.front());
    if (run.messageCount > 1)
        reason += " (and " + std::to_string(run.messageCount - 1) + " more messages)";
    return reason;
}

int StatusOf(const BatchLine& line) {
    if (line.outcome == "unreadable" || line.outcome == "unwritable") return kExitPlatformError;
    if (line.outcome != "report" || line.pass == false) return kExitInputError;
    return kExitReport;
}

unsigned Cores() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

// The progress line, rewritten in place on a terminal.
class Progress {
  public:
    Progress(std::FILE* err, std::size_t total)
        : err_(err), total_(total), shown_(::isatty(::fileno(err)) != 0), start_(Clock::now()) {}
    void Update(std::size_t done) {
        // Only a batch that takes a while earns a progress line.
        const auto now = Clock::now();
        if (!shown_ || now - start_ < std::chrono::seconds(1) || now - last_ < kInterval) return;
        last_ = now;
        std::fprintf(err_, "\rvemtra-calc: %zu of %zu inputs", done, total_);
        std::fflush(err_);
        written_ = true;
    }
    void Finish() {
        if (!written_) return;
        std::fprintf(err_, "\r%*s\r", 60, "");
        std::fflush(err_);
    }
    static constexpr auto kInterval = std::chrono::milliseconds(250);

  private:
    std::FILE* err_;
    std::size_t total_;
    bool shown_;
    bool written_ = false;
    Clock::time_point start_, last_{};
};

// The figures of a run, or why it gave no report.
void Describe(const BatchSettings& settings, const InputRun& run, BatchLine& line) {
    line.outcome = OutcomeName(run.outcome);
    if (run.outcome != Outcome::Report) {
        line.message = Reason(run);
        if (settings.tolerance) line.pass = false;
        return;
    }
    if (run.result.points.empty()) {
        // A report of no points calibrates nothing: it never passes.
        line.outcome = "no-data-points";
        line.message = "no data points";
        return;
    }
    const ReportFigures figures = FiguresOfReport(run.result);
    line.n = figures.n;
    line.order = figures.order;
    line.standardDeviation = figures.standardDeviation;
    line.maxAbsDifference = figures.maxAbsDifference;
    if (settings.tolerance) line.pass = figures.maxAbsDifference <= *settings.tolerance;
}

// The weighted fit of a run that gave its report: its block after the report (in bytes), its
// check in the summary line; or the input's error. False when the input is in error.
bool AddWeightedFit(const BatchSettings& settings, const std::string& input, const InputRun& run,
                    std::string& bytes, BatchLine& line) {
    KnownRun known;
    std::string outcome;
    try {
        known = MakeKnownRun(settings.uncertainty, input, run, false, true);
        outcome = known.fault == KnownRun::Unreadable ? "unreadable" : "input-error";
    } catch (const PlatformError& error) {
        // As an error that stops a run: floating point, memory.
        known.error = error.what();
        outcome = "stopped";
    }
    if (!known.error.empty()) {
        line.outcome = outcome;
        line.message = known.error;
        line.n = line.order = -1;
        if (settings.tolerance) line.pass = false;
        return false;
    }
    const KnownUncertaintyFit& fit = *known.fit;
    line.chiSquared = fit.chiSquared;
    line.pValue = fit.pValue;
    line.nu = fit.nu;
    line.consistent = fit.consistent;
    const std::vector<std::string> lines =
        KnownUncertaintyLines(fit, UnitsOf(run, settings.rawUnit, settings.refUnit));
    bytes += "\r\n";
    for (const std::string& text : lines) bytes += text + "\r\n";
    return true;
}

// DIR/<name>.TXT: never over an existing file unless forced, never through a link at the name
// (the link itself is replaced), never over an input.
void WriteResultsFile(const BatchSettings& settings, const std::string& input,
                      std::string_view bytes, const InputRun& run, const BatchContext& context,
                      BatchLine& line) {
    const std::string path = ResultsPath(settings, input);
    WriteRules rules;
    rules.atLink = AtLink::Replace;
    rules.replace = settings.force;
    rules.flushNew = false;
    rules.inputs = context.inputs;
    try {
        if (WriteFileSafely(path, bytes, rules) == WriteOutcome::Exists) {
            // The kept file is not this run's report: none of its figures, no verdict.
            if (run.outcome == Outcome::Report) line.outcome = "exists";
            line.n = line.order = line.nu = -1;
            line.chiSquared.reset();
            line.pValue.reset();
            line.consistent.reset();
            line.pass.reset();
            line.message += (line.message.empty() ? "" : "; ") + path +
                            " exists and is kept (--force replaces it)";
        }
    } catch (const PlatformError& error) {
        line.outcome = "unwritable";
        line.message = error.what();
    }
}

// The name check: two inputs of one name in different folders would share a results file, so
// the later one is refused rather than replacing the earlier one's. For each input, the index
// of the first input with its results name (itself when none came before).
std::vector<std::size_t> FirstWithResultsName(const BatchSettings& settings) {
    const std::size_t total = settings.inputs.size();
    std::vector<std::size_t> order(total);
    for (std::size_t i = 0; i < total; ++i) order[i] = i;
    std::vector<std::string> paths(total);
    for (std::size_t i = 0; i < total; ++i) paths[i] = ResultsPath(settings, settings.inputs[i]);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return paths[a] < paths[b]; });
    std::vector<std::size_t> first(total);
    for (std::size_t k = 0; k < total; ++k) {
        const std::size_t i = order[k];
        first[i] = k > 0 && paths[order[k - 1]] == paths[i] ? first[order[k - 1]] : i;
    }
    return first;
}

// Every input's identity, so that no results file replaces any of them.
std::vector<FileId> InputIds(const BatchSettings& settings) {
    std::vector<FileId> ids;
    for (const std::string& input : settings.inputs)
        if (const std::optional<FileId> id = IdOfFile(input)) ids.push_back(*id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

unsigned ThreadCount(const BatchSettings& settings) {
    const std::size_t total = std::max<std::size_t>(settings.inputs.size(), 1);
    const unsigned asked = settings.jobs > 0 ? static_cast<unsigned>(settings.jobs) : Cores();
    return static_cast<unsigned>(std::min<std::size_t>(asked, total));
}

// The summary lines between the workers and the printer: a worker may run only so far ahead
// of the line printed next, so the lines held stay few however many inputs there are.
class SummaryWindow {
  public:
    SummaryWindow(std::size_t total, unsigned threads)
        : total_(total), slots_(std::max<std::size_t>(std::size_t{4} * threads, 16)) {}

    // The next input to run, once it is near enough to the printer; nullopt when none is left.
    std::optional<std::size_t> Take() {
        std::unique_lock lock(mutex_);
        if (next_ >= total_) return std::nullopt;
        const std::size_t i = next_++;
        room_.wait(lock, [&] { return i < printed_ + slots_.size(); });
        return i;
    }
    void Put(std::size_t i, BatchLine line) {
        std::lock_guard lock(mutex_);
        slots_[i % slots_.size()] = std::move(line);
        ++completed_;
        ready_.notify_one();
    }
    // The lines ready in input order from the next one to print, waiting at most a while;
    // done: the inputs completed so far.
    std::vector<BatchLine> TakeReady(std::chrono::milliseconds wait, std::size_t& done) {
        std::vector<BatchLine> lines;
        std::unique_lock lock(mutex_);
        ready_.wait_for(lock, wait, [&] { return Slot(printed_).has_value(); });
        while (printed_ < total_ && Slot(printed_)) {
            lines.push_back(std::move(*Slot(printed_)));
            Slot(printed_).reset();
            ++printed_;
        }
        done = completed_;
        if (!lines.empty()) room_.notify_all();
        return lines;
    }

  private:
    std::optional<BatchLine>& Slot(std::size_t i) { return slots_[i % slots_.size()]; }
    std::size_t total_;
    std::vector<std::optional<BatchLine>> slots_;
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::size_t next_ = 0, printed_ = 0, completed_ = 0;
};

// Prints the lines in input order as they become ready; returns the worst status, and tells
// in outputFailed whether standard output failed (and in outputErrno why, first).
int PrintSummary(const BatchSettings& settings, SummaryWindow& window, std::FILE* out,
                 std::FILE* err, bool& outputFailed, int& outputErrno) {
    const std::size_t total = settings.inputs.size();
    const std::string header = SummaryHeader(settings.jsonLines, settings.Weighted());
    outputFailed = false;
    auto check = [&](bool failed) {
        if (failed && !outputFailed) outputErrno = errno;
        outputFailed |= failed;
    };
    check(std::fwrite(header.data(), 1, header.size(), out) != header.size());
    Progress progress(err, total);
    int status = kExitReport;
    for (std::size_t printed = 0; printed < total;) {
        std::size_t done = 0;
        const std::vector<BatchLine> ready = window.TakeReady(Progress::kInterval, done);
        for (const BatchLine& line : ready) {
            status = std::max(status, line.status);
            const std::string text = SummaryLine(line, settings.jsonLines, settings.Weighted());
            check(std::fwrite(text.data(), 1, text.size(), out) != text.size());
        }
        printed += ready.size();
        if (!ready.empty()) check(std::fflush(out) != 0);
        progress.Update(done);
    }
    progress.Finish();
    return status;
}

}  // namespace

BatchLine RunBatchInput(const BatchSettings& settings, const std::string& input,
                        const BatchContext& context) {
    BatchLine line;
    line.file = input;
    // Only the first message box is shown in the summary.
    InputRun run =
        RunInput(input, settings.order, settings.offset, nullptr, 1, InputKind::RegularFile);
    if (run.outcome != Outcome::Unreadable && !context.clash.empty()) {
        line.outcome = "unwritable";
        line.message = context.clash;
        if (settings.tolerance) line.pass = false;
    } else {
        Describe(settings, run, line);
        // The results file holds what Write to file would store, whatever the outcome, as a
        // single run with --output would write it; an unreadable input has none. A weighted
        // fit adds its block, and an input whose uncertainties fail gets no file.
        std::string bytes = run.paneBytes;
        const bool weighted = settings.Weighted() && line.outcome == "report";
        if (run.outcome != Outcome::Unreadable && !bytes.empty() &&
            (!weighted || AddWeightedFit(settings, input, run, bytes, line)))
            WriteResultsFile(settings, input, bytes, run, context, line);
    }
    line.file = EscapeControls(line.file);
    line.message = EscapeControls(line.message);
    line.status = StatusOf(line);
    return line;
}

BatchLine RunBatchInput(const BatchSettings& settings, const std::string& input) {
    const std::vector<FileId> inputs = InputIds(settings);
    return RunBatchInput(settings, input, BatchContext{&inputs, ""});
}

std::string SummaryHeader(bool jsonLines, bool weighted) {
    if (jsonLines) return "";
    std::vector<std::string> names = {
        "file", "outcome", "n", "order", "standard_deviation", "max_abs_difference",
        "pass", "message"};
    if (weighted) names.insert(names.end(), {"chi_squared", "nu", "p_value", "consistent"});
    return CsvRecord(names);
}

std::string SummaryLine(const BatchLine& line, bool jsonLines, bool weighted) {
    const bool figures = line.n >= 0;
    const char* pass = !line.pass ? "" : *line.pass ? "pass" : "fail";
    if (jsonLines) {
        using Json = nlohmann::ordered_json;
        auto number = [&](long double value) {
            const double nearest = static_cast<double>(value);
            return figures && std::isfinite(nearest) ? Json(nearest) : Json(nullptr);
        };
        Json object{{"file", line.file},
                    {"outcome", line.outcome},
                    {"n", figures ? Json(line.n) : Json(nullptr)},
                    {"order", figures ? Json(line.order) : Json(nullptr)},
                    {"standard_deviation", number(line.standardDeviation)},
                    {"max_abs_difference", number(line.maxAbsDifference)},
                    {"pass", line.pass ? Json(*line.pass) : Json(nullptr)},
                    {"message", line.message}};
        if (weighted) {
            auto optional = [](const std::optional<long double>& value) {
                return value && std::isfinite(static_cast<double>(*value))
                           ? Json(static_cast<double>(*value))
                           : Json(nullptr);
            };
            object["chi_squared"] = optional(line.chiSquared);
            object["nu"] = line.nu >= 0 ? Json(line.nu) : Json(nullptr);
            object["p_value"] = optional(line.pValue);
            object["consistent"] = line.consistent ? Json(*line.consistent) : Json(nullptr);
        }
        return object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    }
    std::vector<std::string> fields = {line.file,
                                       line.outcome,
                                       figures ? std::to_string(line.n) : "",
                                       figures ? std::to_string(line.order) : "",
                                       figures ? RoundTripText(line.standardDeviation) : "",
                                       figures ? RoundTripText(line.maxAbsDifference) : "",
                                       pass,
                                       line.message};
    if (weighted) {
        const char* consistent = !line.consistent ? "" : *line.consistent ? "yes" : "no";
        fields.insert(fields.end(), {line.chiSquared ? RoundTripText(*line.chiSquared) : "",
                                     line.nu >= 0 ? std::to_string(line.nu) : "",
                                     line.pValue ? RoundTripText(*line.pValue) : "", consistent});
    }
    return CsvRecord(fields);
}

std::string PrepareOutputFolder(const std::string& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode) ? "" : folder + " is not a folder";
    if (errno != ENOENT)
        return "cannot use the output folder " + folder + ": " + std::strerror(errno);
    // As mkdir would: the folder itself, never a missing path above it.
    if (::mkdir(folder.c_str(), 0777) == 0) return "";
    if (errno == ENOENT)
        return "cannot create the output folder " + folder + ": its parent folder does not exist";
    return "cannot create the output folder " + folder + ": " + std::strerror(errno);
}

int RunBatch(const BatchSettings& settings, std::FILE* out, std::FILE* err) {
    const std::size_t total = settings.inputs.size();
    if (const std::string problem = PrepareOutputFolder(settings.outputDir); !problem.empty()) {
        std::fprintf(err, "vemtra-calc: %s\n", EscapeControls(problem).c_str());
        return kExitPlatformError;
    }
    const std::vector<std::size_t> first = FirstWithResultsName(settings);
    const std::vector<FileId> inputs = InputIds(settings);
    const unsigned threads = ThreadCount(settings);
    SummaryWindow window(total, threads);

    auto work = [&] {
        while (const std::optional<std::size_t> i = window.Take()) {
            BatchContext context{&inputs, ""};
            if (first[*i] != *i)
                context.clash = ResultsPath(settings, settings.inputs[*i]) +
                                " is already the results file of " + settings.inputs[first[*i]];
            BatchLine line;
            try {
                line = RunBatchInput(settings, settings.inputs[*i], context);
            } catch (const std::bad_alloc&) {
                line.file = EscapeControls(settings.inputs[*i]);
                line.outcome = "stopped";
                line.message = kOutOfMemory;
                line.status = kExitInputError;
            }
            window.Put(*i, std::move(line));
        }
    };
    std::vector<std::jthread> workers;
    workers.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work);

    bool outputFailed = false;
    int outputErrno = 0;
    int status = PrintSummary(settings, window, out, err, outputFailed, outputErrno);
    for (std::jthread& worker : workers) worker.join();

    if (!FlushFileSystem(settings.outputDir)) {
        status = kExitPlatformError;
        std::fprintf(err, "%s\n", kStreamWriteError);
    }
    if (!outputFailed && std::fflush(out) != 0) {
        outputFailed = true;
        outputErrno = errno;
    }
    if (outputFailed) {
        // A reader that stopped early (| head) wants no more, and no complaint either.
        if (outputErrno != EPIPE) std::fprintf(err, "%s\n", kStreamWriteError);
        return kExitPlatformError;
    }
    return status;
}

}  // namespace vemtra::cli
