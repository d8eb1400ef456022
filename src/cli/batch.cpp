// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/batch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/csv_text.h"
#include "core/document_file.h"
#include "core/exit_status.h"
#include "core/input_document.h"
#include "core/input_run.h"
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

}  // namespace

BatchLine RunBatchInput(const BatchSettings& settings, const std::string& input) {
    BatchLine line;
    line.file = input;
    // Only the first message box is shown in the summary.
    InputRun run = RunInput(input, settings.order, settings.offset, nullptr, 1);
    line.outcome = OutcomeName(run.outcome);
    if (run.outcome == Outcome::Report && run.result.points.empty()) {
        // A report of no points calibrates nothing: it never passes.
        line.outcome = "no-data-points";
        line.message = "no data points";
    } else if (run.outcome == Outcome::Report) {
        const ReportFigures figures = FiguresOfReport(run.result);
        line.n = figures.n;
        line.order = figures.order;
        line.standardDeviation = figures.standardDeviation;
        line.maxAbsDifference = figures.maxAbsDifference;
        if (settings.tolerance) line.pass = figures.maxAbsDifference <= *settings.tolerance;
    } else {
        line.message = Reason(run);
        if (settings.tolerance) line.pass = false;
    }
    // The results file holds what Write to file would store, whatever the outcome, as a
    // single run with --output would write it; an unreadable input has none.
    if (run.outcome != Outcome::Unreadable && !run.paneBytes.empty()) {
        const std::string path = ResultsPath(settings, input);
        try {
            if (WriteFileSafely(path, run.paneBytes, ManyFilesWrite{settings.force}) ==
                WriteOutcome::Exists) {
                // The kept file is not this run's report: none of its figures, no verdict.
                if (run.outcome == Outcome::Report) line.outcome = "exists";
                line.n = line.order = -1;
                line.pass.reset();
                line.message += (line.message.empty() ? "" : "; ") + path +
                                " exists and is kept (--force replaces it)";
            }
        } catch (const PlatformError& error) {
            line.outcome = "unwritable";
            line.message = error.what();
        }
    }
    line.status = StatusOf(line);
    return line;
}

std::string SummaryHeader(bool jsonLines) {
    if (jsonLines) return "";
    return CsvRecord({"file", "outcome", "n", "order", "standard_deviation", "max_abs_difference",
                      "pass", "message"});
}

std::string SummaryLine(const BatchLine& line, bool jsonLines) {
    const bool figures = line.n >= 0;
    const char* pass = !line.pass ? "" : *line.pass ? "pass" : "fail";
    if (jsonLines) {
        using Json = nlohmann::ordered_json;
        auto number = [&](long double value) {
            const double nearest = static_cast<double>(value);
            return figures && std::isfinite(nearest) ? Json(nearest) : Json(nullptr);
        };
        const Json object{{"file", line.file},
                          {"outcome", line.outcome},
                          {"n", figures ? Json(line.n) : Json(nullptr)},
                          {"order", figures ? Json(line.order) : Json(nullptr)},
                          {"standard_deviation", number(line.standardDeviation)},
                          {"max_abs_difference", number(line.maxAbsDifference)},
                          {"pass", line.pass ? Json(*line.pass) : Json(nullptr)},
                          {"message", line.message}};
        return object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    }
    return CsvRecord({line.file, line.outcome, figures ? std::to_string(line.n) : "",
                      figures ? std::to_string(line.order) : "",
                      figures ? RoundTripText(line.standardDeviation) : "",
                      figures ? RoundTripText(line.maxAbsDifference) : "", pass, line.message});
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
        std::fprintf(err, "vemtra-calc: %s\n", problem.c_str());
        return kExitPlatformError;
    }

    // Two inputs of one name in different folders would share a results file: the later one
    // is refused rather than replacing the earlier one's.
    std::vector<std::optional<BatchLine>> lines(total);
    // Kept apart from lines, which the printer empties: a late worker must still see that an
    // input was refused, or it would run it and write over the first one's file.
    std::vector<char> refused(total, 0);
    std::map<std::string, std::size_t> firstWithName;
    for (std::size_t i = 0; i < total; ++i) {
        const std::string path = ResultsPath(settings, settings.inputs[i]);
        const auto [at, fresh] = firstWithName.emplace(path, i);
        if (fresh) continue;
        BatchLine line;
        line.file = settings.inputs[i];
        line.outcome = "unwritable";
        line.message = path + " is already the results file of " + settings.inputs[at->second];
        if (settings.tolerance) line.pass = false;
        line.status = StatusOf(line);
        lines[i] = std::move(line);
        refused[i] = 1;
    }

    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<std::size_t> next{0};
    std::size_t completed = 0;
    auto work = [&] {
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= total) return;
            if (refused[i]) continue;
            BatchLine line;
            try {
                line = RunBatchInput(settings, settings.inputs[i]);
            } catch (const std::bad_alloc&) {
                line.file = settings.inputs[i];
                line.outcome = "stopped";
                line.message = kOutOfMemory;
                line.status = kExitInputError;
            }
            std::lock_guard lock(mutex);
            lines[i] = std::move(line);
            ++completed;
            finished.notify_one();
        }
    };
    const unsigned threads =
        std::min<unsigned>(settings.jobs > 0 ? static_cast<unsigned>(settings.jobs) : Cores(),
                           static_cast<unsigned>(std::max<std::size_t>(total, 1)));
    std::vector<std::jthread> workers;
    workers.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work);

    // Lines go out in input order as soon as every earlier one is known.
    const std::string header = SummaryHeader(settings.jsonLines);
    std::fwrite(header.data(), 1, header.size(), out);
    Progress progress(err, total);
    int status = kExitReport;
    bool outputFailed = false;
    for (std::size_t printed = 0; printed < total;) {
        std::vector<BatchLine> ready;
        std::size_t done = 0;
        {
            std::unique_lock lock(mutex);
            finished.wait_for(lock, Progress::kInterval,
                              [&] { return lines[printed].has_value(); });
            while (printed + ready.size() < total && lines[printed + ready.size()]) {
                ready.push_back(std::move(*lines[printed + ready.size()]));
            }
            for (std::size_t k = 0; k < ready.size(); ++k) lines[printed + k].reset();
            done = completed;
        }
        for (const BatchLine& line : ready) {
            status = std::max(status, line.status);
            const std::string text = SummaryLine(line, settings.jsonLines);
            outputFailed |= std::fwrite(text.data(), 1, text.size(), out) != text.size();
        }
        printed += ready.size();
        if (!ready.empty()) outputFailed |= std::fflush(out) != 0;
        progress.Update(done);
    }
    for (std::jthread& worker : workers) worker.join();
    progress.Finish();

    if (!FlushFileSystem(settings.outputDir)) {
        status = kExitPlatformError;
        std::fprintf(err, "%s\n", kStreamWriteError);
    }
    errno = 0;
    if (outputFailed || std::fflush(out) != 0) {
        // A reader that stopped early (| head) wants no more, and no complaint either.
        if (errno != EPIPE) std::fprintf(err, "%s\n", kStreamWriteError);
        return kExitPlatformError;
    }
    return status;
}

}  // namespace vemtra::cli
